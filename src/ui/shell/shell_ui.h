#pragma once

#include <QPointer>

#include "app/app_ui.h"

namespace ovra {

class MainWindow;

// What the application core asks of the user interface, answered by the main window: message
// dialogs on its navigator, status messages on its status layer, showing and hiding it.
class ShellUi : public AppUi
{
public:
    explicit ShellUi(MainWindow *window = nullptr);
    ~ShellUi() override;

    void setWindow(MainWindow *window) { m_window = window; }
    MainWindow *window() const { return m_window; }

    QCoro::Task<std::optional<bool>> showMessage(QString message, QString title,
                                                 QString confirmText, bool cancelable) override;
    void showNotifier(QString text) override;
    bool hasNavigator() const override;
    bool isResumed() const override;
    void hideWindow() override;
    void setWindowVisible(bool visible) override;
    std::optional<bool> isWindowVisible() const override;
    void popToFirstRoute() override;
    QCoro::Task<bool> showReloginPrompt(QString message) override;
    QCoro::Task<bool> showUpdateDialog(QString title, QString versionLine, QString releaseNotes,
                                       QString confirmText) override;
    void openUrl(QUrl url) override;

private:
    QPointer<MainWindow> m_window;
};

} // namespace ovra
