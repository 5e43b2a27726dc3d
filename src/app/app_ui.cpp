/*
 * The installed AppUi is kept in a file-level pointer that setAppUi overwrites and never deletes.
 * appMessages returns one function-local static that reads the pointer again on every call. Before
 * delegating, it fills in an empty title or confirm text from the localized catalogue.
 */
#include "app/app_ui.h"

#include <utility>

#include "l10n/app_localizations.h"

namespace ovra {
namespace {
AppUi *g_appUi = nullptr;

class AppUiMessages final : public Messages
{
public:
    QCoro::Task<std::optional<bool>> showMessage(QString message, QString title,
                                                 QString confirmText, bool cancelable) override
    {
        AppUi *ui = appUi();
        // With no interface installed, the dialog answers nothing and the catalogue is never read.
        if (!ui)
            co_return std::nullopt;
        if (title.isEmpty())
            title = appLocalizations.tip();
        if (confirmText.isEmpty())
            confirmText = appLocalizations.confirm();
        co_return co_await ui->showMessage(std::move(message), std::move(title),
                                           std::move(confirmText), cancelable);
    }

    void showNotifier(const QString &text) override
    {
        AppUi *ui = appUi();
        // An empty text, a missing interface and a missing navigator are each dropped silently, so
        // AppUi::showNotifier only ever sees a non-empty text.
        if (text.isEmpty() || !ui || !ui->hasNavigator())
            return;
        ui->showNotifier(text);
    }
};
} // namespace

AppUi *appUi()
{
    return g_appUi;
}

void setAppUi(AppUi *ui)
{
    g_appUi = ui;
}

Messages &appMessages()
{
    static AppUiMessages messages;
    return messages;
}

} // namespace ovra
