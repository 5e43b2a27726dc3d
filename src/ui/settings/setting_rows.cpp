/*
 * Builds the settings list rows that each show one field of a SettingFieldsModel and write edits
 * back through it. Every public builder makes a `make` function that turns the field's current
 * value into a RowAction: a switch, an options dialog, a text input or an editor page. The builder
 * calls `make` once for the initial row, then hands it to bindRow, which re-runs it whenever the
 * model reports a change of that field id. Rows that show the value in their subtitle also pass
 * their label function, so the subtitle is rewritten along with the action. The list and map
 * editor pages come from two replaceable builder slots held in function-local statics, which
 * setEditorPageBuilders overwrites.
 */
#include "ui/settings/setting_rows.h"

#include <QLabel>

#include "ui/widgets/list_input_page.h"
#include "ui/widgets/map_input_page.h"
#include "viewmodel/settings/setting_fields.h"

namespace ovra::ui {
namespace {

QWidget *listEditor(const QString &title, const QVariant &items)
{
    // The value is read through QVariant::toStringList, so the page starts from the field's
    // current list.
    return new ListInputPage(title, items.toStringList());
}

// The map travels as a list of [key, value] pairs, as the map editor hands it back.
QWidget *mapEditor(const QString &title, const QVariant &items)
{
    return new MapInputPage(title, MapInputPage::entriesOf(items));
}

EditorPageBuilder &listPageBuilder()
{
    // The function-local static starts as the default builder on first use and lives for the whole
    // program, so setEditorPageBuilders can replace it in place.
    static EditorPageBuilder builder = listEditor;
    return builder;
}

EditorPageBuilder &mapPageBuilder()
{
    static EditorPageBuilder builder = mapEditor;
    return builder;
}

// Rebuilds the row's delegate, and its subtitle when it shows the value, on each change of the
// field.
void bindRow(ListItem *row, SettingFieldsModel *model, const QString &id,
          std::function<RowAction(const QVariant &)> make, QLabel *subtitle = nullptr,
          std::function<QString(const QVariant &)> subtitleOf = {})
{
    // The row is the connection's context, so the connection ends when the row is destroyed; every
    // field change arrives here and is filtered by id.
    QObject::connect(model, &SettingFieldsModel::valueChanged, row,
                     [row, model, id, make, subtitle, subtitleOf](const QString &changed) {
                         if (changed != id)
                             return;
                         // The value is read back from the model, because the signal carries only
                         // the id.
                         const QVariant value = model->value(id);
                         row->setAction(make(value));
                         // Both the subtitle label and the label function must be given; rows
                         // without a value subtitle pass neither and keep their fixed subtitle.
                         if (subtitle && subtitleOf)
                             subtitle->setText(subtitleOf(value));
                     });
}

ListItemOptions optionsOf(const RowTexts &texts, QLabel *subtitle)
{
    // A subtitle widget built by the caller wins over the fixed subtitle text; with neither, the
    // row has no subtitle.
    ListItemOptions options;
    options.leading = texts.leading;
    options.title = listTitle(texts.title);
    options.subtitle = subtitle ? subtitle
                                : (texts.subtitle ? listSubtitle(*texts.subtitle) : nullptr);
    options.padding = texts.padding;
    return options;
}

ListItem *editorRow(SettingFieldsModel *model, const QString &id, RowTexts texts,
                    const QString &pageTitle, bool map)
{
    // The value is captured when the action is made, so the page opens with the field as of the
    // last rebuild; bindRow rebuilds the action on each change.
    auto make = [model, id, pageTitle, map](const QVariant &value) -> RowAction {
        OpenAction d;
        d.page = [pageTitle, value, map] {
            // The builder slot is looked up when the page opens, not when the row is made, so a
            // builder installed later also applies to rows already built.
            return (map ? mapPageBuilder() : listPageBuilder())(pageTitle, value);
        };
        // The model is held through a QPointer, so a result that arrives after the model is gone
        // is dropped.
        d.onChanged = [model = QPointer<SettingFieldsModel>(model), id,
                       map](const RouteResult &result) {
            if (!model || !result.hasValue())
                return;
            const QVariant value = result.value();
            // A map is stored as the QVariantList of [key, value] pairs the page returns; a list
            // is stored as a QStringList.
            if (map)
                model->setValue(id, value.toList());
            else
                model->setValue(id, value.toStringList());
        };
        return d;
    };
    auto *row = new ListItem(optionsOf(texts, nullptr), make(model->value(id)));
    bindRow(row, model, id, make);
    return row;
}

} // namespace

ListItem *settingSwitchRow(SettingFieldsModel *model, const QString &id, RowTexts texts,
                           std::function<void(ListItem *, bool)> write)
{
    // The switch callback is built before the row exists, so it captures this shared holder, and
    // the row is stored into it after construction; the QPointer turns null once the row is
    // deleted.
    auto row = std::make_shared<QPointer<ListItem>>();
    auto make = [model, id, write, row](const QVariant &value) -> RowAction {
        return SwitchAction{value.toBool(), [model, id, write, row](bool next) {
                                  // A custom write receives the row and the new state, and takes
                                  // the place of the model write entirely.
                                  if (write)
                                      write(row->data(), next);
                                  else
                                      model->setValue(id, next);
                              }};
    };
    auto *item = new ListItem(optionsOf(texts, nullptr), make(model->value(id)));
    *row = item;
    bindRow(item, model, id, make);
    return item;
}

OptionsRowSpec enumOptionsSpec(const QString &id, const QString &dialogTitle)
{
    OptionsRowSpec spec;
    spec.dialogTitle = dialogTitle;
    // Each member name becomes an option holding the string, so the stored value and its label
    // (see below) are the same name.
    for (const QString &name : SettingFieldsModel::enumOptions(id))
        spec.options.push_back(name);
    spec.label = [](const QVariant &value) { return value.toString(); };
    return spec;
}

ListItem *settingOptionsRow(SettingFieldsModel *model, const QString &id, RowTexts texts,
                            OptionsRowSpec spec)
{
    auto make = [model = QPointer<SettingFieldsModel>(model), id, spec](const QVariant &value) -> RowAction {
        OptionsAction d;
        d.options = spec.options;
        d.title = spec.dialogTitle;
        d.value = value;
        d.textBuilder = spec.label;
        d.onChanged = [model, id](const DialogResult<QVariant> &result) {
            // Dismissed, or the chosen option toggled off: nothing changes.
            if (model && result.hasValue())
                model->setValue(id, result.value());
        };
        return d;
    };
    // The subtitle label is built from the current value before the row exists; bindRow later
    // updates it with the same label function.
    auto *subtitle = listSubtitle(spec.label(model->value(id)));
    auto *row = new ListItem(optionsOf(texts, subtitle), make(model->value(id)));
    bindRow(row, model, id, make, subtitle, spec.label);
    return row;
}

ListItem *settingInputRow(SettingFieldsModel *model, const QString &id, RowTexts texts,
                          InputRowSpec spec)
{
    // Missing functions get defaults: text uses QVariant::toString, subtitle reuses text, and
    // parse wraps the text unchanged, so a spec with only a dialog title edits a plain string
    // field.
    if (!spec.text)
        spec.text = [](const QVariant &value) { return value.toString(); };
    if (!spec.subtitle)
        spec.subtitle = spec.text;
    if (!spec.parse)
        spec.parse = [](const QString &text) { return QVariant(text); };
    auto make = [model = QPointer<SettingFieldsModel>(model), id, spec](const QVariant &value) -> RowAction {
        InputAction d;
        d.title = spec.dialogTitle;
        d.value = spec.text(value);
        d.suffixText = spec.suffix;
        d.validator = spec.validator;
        d.resetValue = spec.resetValue;
        d.onChanged = [model, id, parse = spec.parse](const DialogResult<QString> &result) {
            if (!model || !result.hasValue())
                return;
            const QVariant value = parse(result.value());
            // parse rejects text by returning an invalid QVariant; for example, a number parser
            // given "abc" writes nothing.
            if (value.isValid())
                model->setValue(id, value);
        };
        return d;
    };
    auto *subtitle = listSubtitle(spec.subtitle(model->value(id)));
    auto *row = new ListItem(optionsOf(texts, subtitle), make(model->value(id)));
    bindRow(row, model, id, make, subtitle, spec.subtitle);
    return row;
}

ListItem *settingListRow(SettingFieldsModel *model, const QString &id, RowTexts texts,
                         const QString &pageTitle)
{
    return editorRow(model, id, std::move(texts), pageTitle, false);
}

ListItem *settingMapRow(SettingFieldsModel *model, const QString &id, RowTexts texts,
                        const QString &pageTitle)
{
    return editorRow(model, id, std::move(texts), pageTitle, true);
}

void setEditorPageBuilders(EditorPageBuilder listPage, EditorPageBuilder mapPage)
{
    // An empty function restores the default builder, so passing {} undoes an earlier replacement.
    listPageBuilder() = listPage ? std::move(listPage) : listEditor;
    mapPageBuilder() = mapPage ? std::move(mapPage) : mapEditor;
}

QList<QWidget *> separatedRows(const QList<QWidget *> &rows)
{
    return generateSection(rows);
}

} // namespace ovra::ui
