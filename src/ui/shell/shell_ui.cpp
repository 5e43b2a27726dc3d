/*
 * Implements the program's UI calls on top of a MainWindow: message dialogs, status notices,
 * window visibility, popping the navigator, the re-login and update dialogs, and opening web
 * links. Each method first checks for a window and, without one, returns a neutral result
 * (nullopt, false or nothing). The dialog methods are coroutines. They build the content, wire two
 * buttons to close the dialog with false or true, show it on the window's navigator and return the
 * awaited answer.
 */
#include "ui/shell/shell_ui.h"

#include <QBoxLayout>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QAbstractButton>

#include "common/app_log.h"
#include "ui/shell/main_window.h"
#include "ui/shell/shell_icons.h"
#include "ui/shell/status_manager.h"
#include "ui/widgets/dialog.h"
#include "ui/widgets/scaffold_navigator.h"
#include "ui/widgets/filled_button.h"
#include "ui/panel/purchase_widgets.h"
#include "ui/widgets/theme.h"
#include "l10n/app_localizations.h"

namespace ovra {

ShellUi::ShellUi(MainWindow *window)
    : m_window(window)
{}

ShellUi::~ShellUi()
{
    // Clears the registration only if it still points at this object, so destroying another
    // instance leaves the current one in place.
    if (appUi() == this)
        setAppUi(nullptr);
}

QCoro::Task<std::optional<bool>> ShellUi::showMessage(QString message, QString title,
                                                      QString confirmText, bool cancelable)
{
    if (!m_window)
        co_return std::nullopt;
    QWidget *context = m_window->navigator();
    auto dialog = ui::showMessageDialog(context, std::move(message), std::move(title),
                                        std::move(confirmText), cancelable);
    const ui::DialogResult<bool> result = co_await dialog;
    // The dialog's answer as an optional. Without a window the caller also gets nullopt.
    co_return result.optional();
}

void ShellUi::showNotifier(QString text)
{
    // Empty texts are dropped instead of showing a blank notice.
    if (m_window && !text.isEmpty())
        m_window->statusManager()->message(text);
}

bool ShellUi::hasNavigator() const
{
    return m_window != nullptr;
}

bool ShellUi::isResumed() const
{
    // "Resumed" means the application is the active one.
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void ShellUi::hideWindow()
{
    if (m_window)
        m_window->hideWindow();
}

void ShellUi::setWindowVisible(bool visible)
{
    if (!m_window)
        return;
    if (visible)
        m_window->showWindow();
    else
        m_window->hideWindow();
}

std::optional<bool> ShellUi::isWindowVisible() const
{
    if (!m_window)
        return std::nullopt;
    const bool visible = m_window->isVisible();
    // Each check is logged.
    appLog(QStringLiteral("window visible check: ") +
           (visible ? QStringLiteral("true") : QStringLiteral("false")));
    return visible;
}

void ShellUi::popToFirstRoute()
{
    if (!m_window)
        return;
    ui::Navigator *navigator = m_window->navigator();
    // Pops until nothing more can be popped, leaving the first route.
    while (navigator->canPop())
        navigator->pop();
}

namespace {

// Narrower windows stack the prompt's icon above its texts.
constexpr int kCompactWidth = 420;

} // namespace

QCoro::Task<bool> ShellUi::showReloginPrompt(QString message)
{
    if (!m_window)
        co_return false;
    // Below 420 px the layout is vertical with a centred 32 px lock. Otherwise it is horizontal
    // with a 40 px lock aligned to the top.
    const bool compact = m_window->width() < kCompactWidth;
    auto *content = new QWidget;
    auto *layout =
        new QBoxLayout(compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    QWidget *lock = promptIcon(ui::MaterialIcon::lock, compact ? 32 : 40, content);
    lock->setObjectName(QStringLiteral("reloginLock"));
    layout->addWidget(lock, 0, compact ? Qt::AlignHCenter : Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(8);
    auto *heading = ui::plainLabel(&AppLocalizations::appReloginRequired,
                                   ui::theme().titleMedium().toBold(), content);
    heading->setObjectName(QStringLiteral("reloginHeading"));
    heading->setWordWrap(true);
    auto *text = ui::plainLabel(message, ui::theme().bodyMedium(), content);
    text->setObjectName(QStringLiteral("reloginMessage"));
    text->setWordWrap(true);
    texts->addWidget(heading);
    texts->addWidget(text);
    // A stretch factor of 1 lets the texts take the width the lock leaves.
    layout->addLayout(texts, 1);

    auto *later = new ui::TextButton(&AppLocalizations::appMaybeLater);
    auto *signIn =
        new ui::FilledButton(&AppLocalizations::appSignInAgain, ui::FilledButton::Style::filled);
    signIn->setMinimumHeight(40);
    if (!compact)
        signIn->setMinimumWidth(120);
    auto *dialog =
        new ui::CommonDialog(&AppLocalizations::appLoginReminderTitle, content, {later, signIn});
    // The button lambdas check this guard and skip the close once the dialog is gone. The dialog
    // is also the connection context, so its destruction drops the connections.
    QPointer<ui::CommonDialog> guard(dialog);
    QObject::connect(later, &QAbstractButton::clicked, dialog, [guard] {
        if (guard)
            guard->close(ui::RouteResult::of(false));
    });
    QObject::connect(signIn, &QAbstractButton::clicked, dialog, [guard] {
        if (guard)
            guard->close(ui::RouteResult::of(true));
    });
    auto shown = ui::showCommonDialogAsync(m_window->navigator(), dialog, false);
    const ui::RouteResult result = co_await shown;
    // A result that holds no bool gives false, the same as "maybe later".
    co_return ui::resultAs<bool>(result).optional().value_or(false);
}

QCoro::Task<bool> ShellUi::showUpdateDialog(QString title, QString versionLine,
                                            QString releaseNotes, QString confirmText)
{
    if (!m_window)
        co_return false;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto *version =
        ui::plainLabel(versionLine, ui::theme().text(ui::TextRole::headlineSmall), content);
    version->setObjectName(QStringLiteral("updateVersion"));
    auto *notes = ui::plainLabel(releaseNotes, ui::theme().bodyMedium(), content);
    notes->setObjectName(QStringLiteral("updateNotes"));
    notes->setWordWrap(true);
    // The release notes can be selected with the mouse, for example to copy them.
    notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(version);
    column->addWidget(notes);
    auto *cancel = new ui::TextButton(&AppLocalizations::cancel);
    auto *download = new ui::FilledButton(confirmText, ui::FilledButton::Style::filled);
    download->setMinimumHeight(40);
    auto *dialog = new ui::CommonDialog(title, content, {cancel, download});
    QPointer<ui::CommonDialog> guard(dialog);
    QObject::connect(cancel, &QAbstractButton::clicked, dialog, [guard] {
        if (guard)
            guard->close(ui::RouteResult::of(false));
    });
    QObject::connect(download, &QAbstractButton::clicked, dialog, [guard] {
        if (guard)
            guard->close(ui::RouteResult::of(true));
    });
    auto shown = ui::showCommonDialogAsync(m_window->navigator(), dialog, false);
    const ui::RouteResult result = co_await shown;
    // A result that holds no bool gives false, the same as cancel.
    co_return ui::resultAs<bool>(result).optional().value_or(false);
}

void ShellUi::openUrl(QUrl url)
{
    // Only web addresses leave the program.
    const QString scheme = url.scheme().toLower();
    // The scheme is compared in lower case, so "HTTPS" passes. Any other scheme is ignored without
    // notice.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return;
    QDesktopServices::openUrl(url);
}

} // namespace ovra
