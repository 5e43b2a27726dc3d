/*
 * Stands in for a payment gateway page that is shown in a separate web view window. The
 * constructor builds a hint, the gateway's host and a reopen button, then opens the window at
 * once. The web view's result, close and failure signals all lead to leave(), which closes the
 * window and pops this route with a dismissed result. The m_leaving flag makes leave() run only
 * once and keeps the destructor's close from popping a route that is already going away.
 */
#include "ui/panel/payment_web_view_page.h"

#include <QDesktopServices>
#include <QLabel>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "services/web_view.h"
#include "ui/panel/purchase_widgets.h"
#include "ui/widgets/filled_button.h"
#include "ui/widgets/scaffold.h"
#include "ui/widgets/scaffold_navigator.h"

namespace ovra {

using namespace ui;

namespace {

// Function-local static shared by every page; setHelperPath() writes it and each constructor reads
// it, so a change only affects pages built afterwards.
QString &paymentHelperPath()
{
    static QString path;
    return path;
}

} // namespace

void PaymentWebViewPage::setHelperPath(const QString &path)
{
    paymentHelperPath() = path;
}

PaymentWebViewPage::PaymentWebViewPage(QUrl url, QList<QUrl> resultUrls, QWidget *parent)
    : QWidget(parent)
    , m_url(std::move(url))
    , m_resultUrls(std::move(resultUrls))
    , m_webView(new WebView([](const QUrl &link) { QDesktopServices::openUrl(link); }, this))
{
    Theme &theme = Theme::instance();
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addStretch(1);
    auto *icon = new GlyphView(MaterialIcon::payment, &SchemeColors::primary, 56);
    icon->setObjectName(QStringLiteral("gatewayIcon"));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto *hint = plainLabel(&AppLocalizations::paymentAutoActivateHint, theme.bodyLarge());
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignHCenter);
    column->addWidget(hint);
    // The host only: the gateway's address may carry the order in its query.
    auto *host = plainLabel(m_url.host(), theme.bodyMedium().toLight());
    host->setAlignment(Qt::AlignHCenter);
    column->addWidget(host);
    auto *reopen = new FilledButton(&AppLocalizations::paymentWebViewTitle,
                                    FilledButton::Style::tonal);
    reopen->setObjectName(QStringLiteral("reopenGateway"));
    connect(reopen, &QAbstractButton::clicked, this, &PaymentWebViewPage::open);
    column->addWidget(reopen, 0, Qt::AlignHCenter);
    column->addStretch(2);

    auto *scaffold = new BaseScaffold(&AppLocalizations::paymentWebViewTitle, body);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);

    // An empty path leaves the web view's own default helper in place.
    if (!paymentHelperPath().isEmpty())
        m_webView->setHelperPath(paymentHelperPath());
    connect(m_webView, &WebView::resultReached, this, &PaymentWebViewPage::leave);
    connect(m_webView, &WebView::closed, this, &PaymentWebViewPage::leave);
    connect(m_webView, &WebView::failed, this, &PaymentWebViewPage::leave);
    open();
}

PaymentWebViewPage::~PaymentWebViewPage()
{
    // Raised before close() so that if closing emits closed, the leave() slot returns at once and
    // no second pop is attempted during destruction.
    m_leaving = true;
    m_webView->close();
}

void PaymentWebViewPage::open()
{
    // The reopen button also lands here; while the window is still running there is nothing to
    // open.
    if (m_webView->isRunning())
        return;
    // When the window cannot be opened, the route is popped at once rather than left waiting.
    if (!m_webView->open(WebPage{m_url, appLocalizations.paymentWebViewTitle(), m_resultUrls}))
        leave();
}

void PaymentWebViewPage::leave()
{
    // Result, closed and failed can arrive one after another; only the first one closes and pops.
    if (m_leaving)
        return;
    m_leaving = true;
    m_webView->close();
    Navigator::popOf(this, RouteResult::dismissed());
}

} // namespace ovra
