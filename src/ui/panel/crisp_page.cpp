/*
 * Builds the support chat page, with a spinner and the support title in a scaffold while the web
 * view opens the chat address for this locale. Links the web view asks to open go to the desktop's
 * default handler. A close pops the page, and a failure shows its reason.
 */
#include "ui/panel/crisp_page.h"

#include <QDesktopServices>
#include <QPointer>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "panel/support_pages.h"
#include "services/web_view.h"
#include "ui/panel/account_parts.h"
#include "ui/widgets/loading.h"
#include "ui/widgets/scaffold.h"
#include "ui/widgets/scaffold_navigator.h"

namespace ovra::ui {

using namespace account_parts;

CrispPage::CrispPage(const QString &localeName, QWidget *parent)
    : QWidget(parent)
    , m_view(new WebView([](const QUrl &url) { QDesktopServices::openUrl(url); }, this))
{
    setObjectName(QStringLiteral("chatPage"));
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    // Stretches of 1 above and 2 below put the spinner and title a third of the way down the free
    // space.
    column->addStretch(1);
    column->addWidget(new CommonCircleLoading(body), 0, Qt::AlignCenter);
    auto *title = roleLabel(&AppLocalizations::supportContact, TextRole::titleMedium, body);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    column->addStretch(2);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new BaseScaffold(&AppLocalizations::supportContact, body));

    // The chat shows in the web view's own window; closing it closes this page.
    const auto leave = [self = QPointer<CrispPage>(this)] {
        // The guard skips the pop if the page is already gone when the web view reports closing.
        if (self)
            Navigator::popOf(self, RouteResult::dismissed());
    };
    connect(m_view, &WebView::closed, this, leave);
    connect(m_view, &WebView::failed, this,
            [this](const QString &reason) { showPageMessage(this, reason); });
    // Both signals are connected before opening, so a close or failure emitted while opening still
    // reaches its handler.
    m_view->open(WebPage{supportChatUrl(localeName), appLocalizations.supportContact(), {}});
}

} // namespace ovra::ui
