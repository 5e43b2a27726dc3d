/*
 * Implements the text-list editor. The strings sit in a ListEditorModel shown as one-line rows,
 * and addOrEdit asks for each value through an add dialog whose field checks uniqueness against
 * the model. open() pushes the page and turns the route's result back into a QStringList.
 */
#include "ui/widgets/list_input_page.h"

#include <QPointer>

#include "l10n/app_localizations.h"
#include "ui/widgets/dialog.h"
#include "ui/widgets/input.h"
#include "ui/widgets/list_editor_model.h"
#include "ui/widgets/scaffold_navigator.h"

namespace ovra::ui {

ListInputPage::ListInputPage(const QString &title, const QStringList &items, QWidget *parent)
    : ListEditorModelPage(title, new ListEditorModel(items), false, parent)
{
}

QStringList ListInputPage::items() const
{
    return model()->items();
}

QCoro::Task<void> ListInputPage::addOrEdit(std::optional<int> row)
{
    // Editing prefills the row's display text; a new row starts empty.
    const QString current = row ? model()->data(model()->index(*row), Qt::DisplayRole).toString()
                                : QString();
    // The validator holds the model weakly and gives no message once the model is gone; it passes
    // the edited row so that row's own text is not counted as a duplicate.
    QPointer<ListEditorModel> rows(model());
    Field value{appLocalizations.value(), current, [rows, row](const QString &text) {
                    return rows ? rows->uniqueText(text, row) : std::nullopt;
                }};
    auto *dialog = new AddDialog(row ? appLocalizations.edit() : appLocalizations.add(),
                                 std::nullopt, value);
    QPointer<ListInputPage> self(this);
    const RouteResult result = co_await showCommonDialogAsync(this, dialog);
    // A dialog closed without a value changes nothing, and a page destroyed during the await must
    // not be touched.
    if (!self || !result.hasValue())
        co_return;
    const QString text = result.value().toString();
    if (row)
        model()->edit(*row, text);
    else
        model()->add(text);
}

QCoro::Task<std::optional<QStringList>> ListInputPage::open(QWidget *context, QString title,
                                                            QStringList items)
{
    Navigator *navigator = Navigator::of(context);
    // Without a navigator, nothing is pushed and there is no result.
    if (!navigator)
        co_return std::nullopt;
    // The result comes from handlePop(), which pops with result(), here items().
    const RouteResult result = co_await navigator->pushPage(new ListInputPage(title, items));
    if (!result.hasValue())
        co_return std::nullopt;
    co_return result.value().toStringList();
}

} // namespace ovra::ui

#include "moc_list_input_page.cpp"
