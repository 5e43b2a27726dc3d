/*
 * Shows the account's orders as a column of widget cards in one scroll area, with each order's
 * card built out of labels, pills and buttons. Each change of the view model clears the column and
 * fills it again, with either a centred message (signed out, loading, failed, empty) or one card
 * per order. Pull-to-refresh and the refresh action exist only when the page starts signed in. The
 * card's Cancel and Pay buttons call into the view model, and a payment request opens the payment
 * page through the registry.
 */
#include "ui/panel/orders_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "panel/orders_view_model.h"
#include "ui/panel/purchase_pages.h"
#include "ui/panel/purchase_widgets.h"
#include "ui/widgets/filled_button.h"
#include "ui/widgets/loading.h"
#include "ui/widgets/null_status.h"
#include "ui/widgets/pull_to_refresh.h"
#include "ui/widgets/scaffold.h"
#include "ui/widgets/snack_bar.h"

namespace ovra {

using namespace ui;

namespace {

// Maps a status role to a theme colour. Outline, and any value not listed, fall through to the
// outline colour.
QColor statusColor(OrderStatusRole role)
{
    // Read on each call, so a card takes the theme colours current at the time it is built.
    const SchemeColors &colors = Theme::instance().colors();
    switch (role) {
    case OrderStatusRole::tertiary:
        return colors.tertiary;
    case OrderStatusRole::primary:
        return colors.primary;
    case OrderStatusRole::error:
        return colors.error;
    case OrderStatusRole::secondary:
        return colors.secondary;
    case OrderStatusRole::outline:
        break;
    }
    return colors.outline;
}

} // namespace

// Every widget lives in m_column inside m_scroll; rebuild is the only thing that changes its
// content.
OrdersPage::OrdersPage(PageRegistry &registry, PurchaseContext context, QWidget *parent)
    : QWidget(parent)
    , m_registry(registry)
    , m_model(new OrdersViewModel(std::move(context), this))
{
    auto *content = new QWidget;
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(16, 8, 16, 16);
    m_column->setSpacing(12);
    m_scroll = scrollColumn(content);
    m_scroll->setObjectName(QStringLiteral("ordersList"));

    QList<QWidget *> actions;
    if (!m_model->isSignedOut()) {
        // The QPointer makes a refresh that outlives the model do nothing.
        m_pull = new PullToRefresh(m_scroll, [model = QPointer<OrdersViewModel>(m_model)]()
                                                 -> QCoro::Task<void> {
            if (model)
                co_await model->refresh();
        });
        auto *refresh = new FilledButton(MaterialIcon::refresh, FilledButton::Style::text);
        refresh->setObjectName(QStringLiteral("ordersRefresh"));
        refresh->setAccessibleName(appLocalizations.orderRetry());
        // m_model is the context, so the connection ends with the model.
        connect(refresh, &QAbstractButton::clicked, m_model, [this] { m_model->refresh(); });
        actions << refresh;
    }
    // The title is passed as a string read here, once.
    auto *scaffold = new BaseScaffold(appLocalizations.orderTitle(), m_scroll, actions);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);

    // Every model change rebuilds the whole column.
    connect(m_model, &OrdersViewModel::changed, this, &OrdersPage::rebuild);
    connect(m_model, &OrdersViewModel::snackBar, this,
            [this](const QString &text) { SnackBar::show(this, text); });
    connect(m_model, &OrdersViewModel::paymentRequested, this,
            [this](const PaymentRequest &request) { openPayment(this, m_registry, request); });
    // Builds the first content before the page is shown.
    rebuild();
}

// Wraps content in a box at least max(360, viewport height − 24) tall, with stretches above and
// below that centre it vertically. For example, a 500 viewport gives 476.
QWidget *OrdersPage::centred(QWidget *content)
{
    auto *box = new QWidget;
    box->setMinimumHeight(std::max(360, m_scroll->viewport()->height() - 24));
    auto *column = new QVBoxLayout(box);
    column->addStretch(1);
    column->addWidget(content, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

// Clears the column, then adds exactly one centred message, or the order cards followed by a
// stretch.
void OrdersPage::rebuild()
{
    while (QLayoutItem *item = m_column->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    Theme &theme = Theme::instance();
    // Taken once here; the message lambda and the cards built in this pass share these colours.
    const SchemeColors &colors = theme.colors();
    auto message = [&](MaterialIcon icon, const QString &title, const QString &line,
                       QWidget *button) {
        auto *box = new QWidget;
        auto *column = new QVBoxLayout(box);
        column->setSpacing(8);
        column->addWidget(new GlyphView(icon, colors.outline, 56), 0, Qt::AlignHCenter);
        auto *titleLabel = plainLabel(title, theme.titleMedium().toBold());
        titleLabel->setObjectName(QStringLiteral("ordersMessage"));
        column->addWidget(titleLabel, 0, Qt::AlignHCenter);
        column->addWidget(plainLabel(line, theme.bodyMedium().toLight()), 0, Qt::AlignHCenter);
        if (button)
            column->addWidget(button, 0, Qt::AlignHCenter);
        // Each message comes back already centred, ready to be added to the column.
        return centred(box);
    };
    switch (m_model->view()) {
    case OrdersViewModel::View::signedOut:
        m_column->addWidget(message(purchase_icons::personOff, appLocalizations.orderNotLoggedIn(),
                                    appLocalizations.orderLoginToView(), nullptr));
        return;
    case OrdersViewModel::View::loading:
        m_column->addWidget(centred(new CommonCircleLoading));
        return;
    case OrdersViewModel::View::failed: {
        auto *retry = new FilledButton(appLocalizations.orderRetry(), FilledButton::Style::tonal);
        retry->setObjectName(QStringLiteral("ordersRetry"));
        // A new retry button comes with each build; its connection dies with it on the next
        // rebuild.
        connect(retry, &QAbstractButton::clicked, m_model, [this] { m_model->refresh(); });
        m_column->addWidget(message(purchase_icons::cloudOff, m_model->failedTitle(),
                                    appLocalizations.orderPullToRetry(), retry));
        return;
    }
    case OrdersViewModel::View::empty: {
        auto *empty = new NullStatus(appLocalizations.orderEmpty(), dataEmptyIllustration());
        empty->setObjectName(QStringLiteral("ordersEmpty"));
        m_column->addWidget(centred(empty));
        return;
    }
    case OrdersViewModel::View::list:
        break;
    }
    for (const Order &order : m_model->orders())
        m_column->addWidget(orderCard(order));
    // The trailing stretch keeps the cards packed at the top when they don't fill the viewport.
    m_column->addStretch(1);
}

// Builds one card: a tinted band with plan, number, amount and status; a creation-time row; and,
// for orders with actions, a divider and the Cancel and Pay buttons.
QWidget *OrdersPage::orderCard(const Order &order)
{
    Theme &theme = Theme::instance();
    const SchemeColors &colors = theme.colors();
    auto *card = new RoundedPanel;
    card->setObjectName(QStringLiteral("orderCard"));
    card->setFill(colors.surfaceContainerLow);
    card->column()->setContentsMargins(0, 0, 0, 12);
    card->column()->setSpacing(10);

    auto *band = new RoundedPanel;
    band->setFill(colors.surfaceContainerHigh);
    auto *bandRow = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *label = plainLabel(OrdersViewModel::planLabel(order), theme.titleMedium().toBold());
    label->setObjectName(QStringLiteral("orderPlan"));
    left->addWidget(label);
    left->addWidget(plainLabel(
        appLocalizations.orderNumber(order.tradeNo.value_or(QStringLiteral("--"))),
        theme.bodySmall().toLight()));
    bandRow->addLayout(left, 1);
    auto *right = new QVBoxLayout;
    auto *amount = plainLabel(OrdersViewModel::amountText(order.totalAmount),
                              theme.titleMedium().toBold().withColor(colors.primary));
    amount->setAlignment(Qt::AlignRight);
    right->addWidget(amount, 0, Qt::AlignRight);
    // The status colour is used for the pill's text and outline; a copy at 12 % opacity fills it.
    const QColor tone = statusColor(OrdersViewModel::statusRole(order.status));
    QColor faint = tone;
    faint.setAlphaF(0.12);
    auto *status = new Pill(OrdersViewModel::statusText(order.status), std::nullopt, tone, faint,
                            tone);
    status->setObjectName(QStringLiteral("orderStatus"));
    right->addWidget(status, 0, Qt::AlignRight);
    bandRow->addLayout(right);
    band->column()->addLayout(bandRow);
    card->column()->addWidget(band);

    auto *created = new QHBoxLayout;
    created->setContentsMargins(16, 0, 16, 0);
    created->addWidget(new GlyphView(MaterialIcon::schedule, colors.onSurfaceVariant, 16));
    created->addWidget(plainLabel(
        appLocalizations.orderCreatedAt(OrdersViewModel::formatTimestamp(order.createdAt)),
        theme.bodySmall().toLight()));
    created->addStretch(1);
    card->column()->addLayout(created);

    // The divider and buttons are added only for orders the view model says have actions.
    if (OrdersViewModel::hasActions(order)) {
        auto *divider = new QFrame;
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(QStringLiteral("color: %1").arg(colors.outlineVariant.name()));
        card->column()->addWidget(divider);
        auto *buttons = new QHBoxLayout;
        buttons->setContentsMargins(16, 0, 16, 0);
        buttons->addStretch(1);
        // One flag enables or disables both buttons together.
        const bool enabled = OrdersViewModel::actionsEnabled(order);
        auto *cancel = new FilledButton(appLocalizations.orderCancel(), FilledButton::Style::text);
        cancel->setObjectName(QStringLiteral("orderCancel"));
        cancel->setForeground(colors.error);
        cancel->setEnabled(enabled);
        // A missing trade number cancels with an empty string.
        const QString tradeNo = order.tradeNo.value_or(QString());
        connect(cancel, &QAbstractButton::clicked, m_model,
                [this, tradeNo] { m_model->cancelOrder(tradeNo); });
        buttons->addWidget(cancel);
        auto *pay = new FilledButton(appLocalizations.orderPay(), FilledButton::Style::filled);
        pay->setObjectName(QStringLiteral("orderPay"));
        pay->setEnabled(enabled);
        // The lambda keeps its own copy of the order, so Pay doesn't depend on the card's source
        // list staying alive.
        connect(pay, &QAbstractButton::clicked, m_model, [this, order] { m_model->pay(order); });
        buttons->addWidget(pay);
        card->column()->addLayout(buttons);
    }
    return card;
}

} // namespace ovra
