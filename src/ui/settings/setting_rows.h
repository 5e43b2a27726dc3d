#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QVariant>

#include "ui/widgets/list.h"

// The rows of the configuration pages, each bound to one field of a settings view model: it
// shows the field's value, follows its changes, and writes a change through the model.

namespace ovra {
class SettingFieldsModel;
}

namespace ovra::ui {

struct RowTexts
{
    QString title;
    // A fixed subtitle; rows whose subtitle shows the value compute it instead.
    std::optional<QString> subtitle;
    QWidget *leading = nullptr;
    QMargins padding{16, 0, 16, 0};
};

// A switch over a boolean field. `write` replaces the plain write (the guarded network rows).
ListItem *settingSwitchRow(SettingFieldsModel *model, const QString &id, RowTexts texts,
                           std::function<void(ListItem *row, bool value)> write = {});

// A choice among options; the subtitle is the current value's label. A dismissed dialog, and
// toggling off the option already chosen, write nothing.
struct OptionsRowSpec
{
    QString dialogTitle;
    QVariantList options;
    std::function<QString(const QVariant &)> label;
};
ListItem *settingOptionsRow(SettingFieldsModel *model, const QString &id, RowTexts texts,
                            OptionsRowSpec spec);
// The options of an enumeration field, labelled with their member names.
OptionsRowSpec enumOptionsSpec(const QString &id, const QString &dialogTitle);

// A text input; the subtitle shows the value as `subtitle` writes it (the text by default).
struct InputRowSpec
{
    QString dialogTitle;
    std::function<QString(const QVariant &)> text;
    std::function<QString(const QVariant &)> subtitle;
    std::optional<QString> suffix;
    Validator validator;
    std::optional<QString> resetValue;
    // The accepted text as the value to store; an invalid QVariant writes nothing.
    std::function<QVariant(const QString &)> parse;
};
ListItem *settingInputRow(SettingFieldsModel *model, const QString &id, RowTexts texts,
                          InputRowSpec spec);

// Opens the list editor (a QStringList field) or the map editor (a field of key-value pairs);
// the list or map the page returns replaces the field. A page left without a result writes
// nothing.
ListItem *settingListRow(SettingFieldsModel *model, const QString &id, RowTexts texts,
                         const QString &pageTitle);
ListItem *settingMapRow(SettingFieldsModel *model, const QString &id, RowTexts texts,
                        const QString &pageTitle);

// The editor pages the editor rows open: `items` for a list, a QVariantList of [key, value]
// QStringLists for a map. The page pops itself with its result (a QStringList, or a list of
// pairs as given).
using EditorPageBuilder = std::function<QWidget *(const QString &title, const QVariant &items)>;
void setEditorPageBuilders(EditorPageBuilder listPage, EditorPageBuilder mapPage);

// The rows with zero-height dividers between them.
QList<QWidget *> separatedRows(const QList<QWidget *> &rows);

} // namespace ovra::ui
