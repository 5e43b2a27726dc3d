/*
 * Runs a page that edits ordered key and value pairs held in a ListEditorModel. Adding and editing
 * go through a two-field dialog awaited as a coroutine. The page's result is a QVariantList of
 * two-text lists, which open() turns back into pairs for the caller once the navigator pops the
 * page with a value.
 */
#include "ui/widgets/map_input_page.h"

#include <QPointer>

#include "l10n/app_localizations.h"
#include "ui/widgets/dialog.h"
#include "ui/widgets/input.h"
#include "ui/widgets/list_editor_model.h"
#include "ui/widgets/scaffold_navigator.h"

namespace ovra::ui {

MapInputPage::MapInputPage(const QString &title, const QList<Entry> &entries, QWidget *parent)
    : ListEditorModelPage(title, new ListEditorModel(entries), true, parent)
{
}

QList<MapInputPage::Entry> MapInputPage::entries() const
{
    return model()->entries();
}

QVariant MapInputPage::result() const
{
    // Example: entries (a, 1) and (b, 2) become [["a", "1"], ["b", "2"]].
    QVariantList out;
    for (const Entry &entry : entries())
        out.push_back(QStringList{entry.first, entry.second});
    return out;
}

// Inverse of result(); items that are not exactly two texts are dropped, so [["a"], ["b", "2"]]
// yields only (b, 2).
QList<MapInputPage::Entry> MapInputPage::entriesOf(const QVariant &result)
{
    QList<Entry> out;
    for (const QVariant &item : result.toList()) {
        const QStringList pair = item.toStringList();
        if (pair.size() == 2)
            out.push_back({pair[0], pair[1]});
    }
    return out;
}

// No row means add a new entry; a row means edit that entry, prefilled with its key and value.
QCoro::Task<void> MapInputPage::addOrEdit(std::optional<int> row)
{
    QString key, value;
    if (row) {
        const QModelIndex index = model()->index(*row);
        key = index.data(ListEditorModel::KeyRole).toString();
        value = index.data(ListEditorModel::ValueRole).toString();
    }
    // The validator can run after the model is gone, so it holds a QPointer and reports no message
    // then.
    QPointer<ListEditorModel> rows(model());
    Field keyField{appLocalizations.key(), key, [rows, row](const QString &text) {
                       return rows ? rows->uniqueKey(text, row) : std::nullopt;
                   }};
    Field valueField{appLocalizations.value(), value, {}};
    auto *dialog = new AddDialog(row ? appLocalizations.edit() : appLocalizations.add(), keyField,
                                 valueField);
    // The page may be closed while the dialog is open; after the await, the model is only touched
    // if the page survives.
    QPointer<MapInputPage> self(this);
    const RouteResult result = co_await showCommonDialogAsync(this, dialog);
    // A dismissed dialog leaves the model unchanged.
    if (!self || !result.hasValue())
        co_return;
    const auto [newKey, newValue] = AddDialog::entryOf(result.value());
    if (row)
        model()->editEntry(*row, newKey, newValue);
    else
        model()->addEntry(newKey, newValue);
}

QCoro::Task<std::optional<QList<MapInputPage::Entry>>>
MapInputPage::open(QWidget *context, QString title, QList<Entry> entries)
{
    Navigator *navigator = Navigator::of(context);
    // Without a navigator there is nowhere to push the page, which counts as cancelled.
    if (!navigator)
        co_return std::nullopt;
    const RouteResult result = co_await navigator->pushPage(new MapInputPage(title, entries));
    if (!result.hasValue())
        co_return std::nullopt;
    co_return entriesOf(result.value());
}

} // namespace ovra::ui

#include "moc_map_input_page.cpp"
