#pragma once

#include <optional>

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

namespace ovra {

// What the application core needs from the user interface: dialogs, status messages and the
// window. The ui layer installs its implementation at start-up; tests install a recording fake.
// Without one, messages are dropped and questions answer nothing.
class AppUi
{
public:
    virtual ~AppUi() = default;

    // Message dialog: true for confirm, false for cancel, nothing when dismissed otherwise.
    // `title` empty: the "tip" text; `confirmText` empty: the "confirm" text.
    virtual QCoro::Task<std::optional<bool>> showMessage(QString message, QString title,
                                                         QString confirmText, bool cancelable) = 0;
    // Queues a transient status message; only called with a non-empty text.
    virtual void showNotifier(QString text) = 0;
    // Whether a navigator is there to show dialogs and messages on.
    virtual bool hasNavigator() const { return true; }
    // Whether the application is in the foreground (its lifecycle state is resumed).
    virtual bool isResumed() const { return true; }
    // Hides the window (the close button's minimise-to-tray).
    virtual void hideWindow() {}
    // Shows or hides the window at launch.
    virtual void setWindowVisible(bool visible) { Q_UNUSED(visible) }
    // Whether the window is visible; none when the window service cannot tell.
    virtual std::optional<bool> isWindowVisible() const { return std::nullopt; }
    // Pops every route above the first one of the navigator.
    virtual void popToFirstRoute() {}
    // The re-login prompt with its fixed texts and the message; true when the user chose to
    // sign in again. Completes when the prompt closes.
    virtual QCoro::Task<bool> showReloginPrompt(QString message)
    {
        Q_UNUSED(message)
        co_return false;
    }
    // The update dialog (title, version line, release notes, download button); true when the
    // user chose to download. Completes when the dialog closes.
    virtual QCoro::Task<bool> showUpdateDialog(QString title, QString versionLine,
                                                QString releaseNotes, QString confirmText)
    {
        Q_UNUSED(title) Q_UNUSED(versionLine) Q_UNUSED(releaseNotes) Q_UNUSED(confirmText)
        co_return false;
    }
    // Opens an http or https URL in the browser.
    virtual void openUrl(QUrl url) { Q_UNUSED(url) }
};

// The installed interface, none before the ui installs one.
AppUi *appUi();
void setAppUi(AppUi *ui);

// The dialogs and status messages a screen shows, with the texts filled in that a caller left
// empty.
class Messages
{
public:
    virtual ~Messages() = default;

    // Message dialog: true for confirm, false for cancel, nothing when dismissed otherwise or
    // when there is nothing to show it on. `title` empty: the "tip" text; `confirmText` empty:
    // the "confirm" text.
    virtual QCoro::Task<std::optional<bool>> showMessage(QString message, QString title = {},
                                                         QString confirmText = {},
                                                         bool cancelable = true) = 0;
    // Queues a transient status message; an empty text, or no navigator to show it on, shows
    // nothing.
    virtual void showNotifier(const QString &text) = 0;
};

// The messages over whatever AppUi is installed at the time of each call (none installed:
// dialogs answer nothing and status messages are dropped).
Messages &appMessages();

} // namespace ovra
