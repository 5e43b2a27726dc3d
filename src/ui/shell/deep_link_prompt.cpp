/*
 * Builds the title and text of the deep-link import question and asks it as a coroutine, yielding
 * true only on an explicit yes.
 */
#include "ui/shell/deep_link_prompt.h"

#include "app/app_ui.h"
#include "l10n/app_localizations.h"

namespace ovra {

QString deepLinkPromptTitle()
{
    return appLocalizations.importUrl();
}

QString deepLinkPromptText(const QUrl &address)
{
    return appLocalizations.deepLinkImportConfirm(address.host());
}

QCoro::Task<bool> confirmDeepLinkImport(QUrl address, AppUi *ui)
{
    if (!ui)
        ui = appUi();
    if (!ui)
        co_return false;
    const QString text = deepLinkPromptText(address);
    const QString title = deepLinkPromptTitle();
    const std::optional<bool> answer = co_await ui->showMessage(text, title, QString(), true);
    // A dismissed prompt (no answer) and a refusal both give false.
    co_return answer == true;
}

} // namespace ovra
