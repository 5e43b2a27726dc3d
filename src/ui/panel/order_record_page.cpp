/*
 * Shows the account's orders as a list of painted cards, or a centred message when there is
 * nothing to list: signed out, loading, failed or empty. A stack holds two panes, the message
 * column in a scroll area and the list view, and rebuild picks one from the view model's current
 * view each time the model changes. For rows awaiting payment, the list carries real button
 * widgets laid over the painted card. They are rebuilt with the rows and chained into the tab
 * order. Language and theme changes only lay the list out again while it is showing, but rebuild a
 * message so it uses the new language.
 */
#include "ui/panel/order_record_page.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "viewmodel/account/order_list_model.h"
#include "viewmodel/account/orders_view_model.h"
#include "ui/panel/order_card_delegate.h"
#include "ui/panel/purchase_pages.h"
#include "ui/panel/purchase_widgets.h"
#include "ui/widgets/filled_button.h"
#include "ui/widgets/loading.h"
#include "ui/widgets/null_status.h"
#include "ui/widgets/pull_to_refresh.h"
#include "ui/widgets/scaffold.h"
#include "ui/widgets/scroll.h"
#include "ui/widgets/snack_bar.h"

namespace ovra {

using namespace ui;

namespace {

// The buttons of a row awaiting payment, laid over the bottom of its painted card. Tabbing onto
// one brings its row into view.
class OrderActionsBox : public QWidget
{
public:
    // The index is held as a persistent index, so it follows its row if rows move and turns
    // invalid if the row goes.
    OrderActionsBox(QListView *list, const QModelIndex &index)
        : m_list(list)
        , m_index(index)
    {
        // No background of its own, so the card painted by the delegate underneath stays visible
        // between the buttons.
        setAttribute(Qt::WA_NoSystemBackground);
        setAutoFillBackground(false);
    }

    // Every watched button reports its focus events here; the filter never consumes them.
    void watch(QWidget *button) { button->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Scrolls only while both the list and the row still exist; a destroyed list leaves the
        // QPointer null.
        if (event->type() == QEvent::FocusIn && m_list && m_index.isValid())
            m_list->scrollTo(m_index);
        // Falls through to the base filter, so the button still receives its own focus event.
        return QWidget::eventFilter(watched, event);
    }

private:
    QPointer<QListView> m_list;
    QPersistentModelIndex m_index;
};

} // namespace

// The stack gets the message scroll area first (index 0) and the list second (index 1); everything
// later switches between them with setCurrentWidget.
OrderRecordPage::OrderRecordPage(PageRegistry &registry, PurchaseContext context, QWidget *parent)
    : QWidget(parent)
    , m_registry(registry)
    , m_model(new OrdersViewModel(std::move(context), this))
    , m_rows(new OrderListModel(this))
{
    auto *content = new QWidget;
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(16, 8, 16, 16);
    m_column->setSpacing(12);
    // m_column is the message pane's only layout; showMessage empties it and refills it.
    m_scroll = scrollColumn(content);
    m_scroll->setObjectName(QStringLiteral("ordersMessages"));

    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("ordersList"));
    m_list->setAccessibleName(appLocalizations.orderTitle());
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Spacing around every card: 12 between two, 6 (plus the cards' inset) at the edges.
    m_list->setSpacing(6);
    m_list->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);
    // The delegate is parented to the list and deleted with it.
    m_list->setItemDelegate(new OrderCardDelegate(m_list));
    m_list->setModel(m_rows);
    CommonScrollBar::install(m_list);

    m_stack = new QStackedWidget;
    m_stack->addWidget(m_scroll);
    m_stack->addWidget(m_list);

    QList<QWidget *> actions;
    // A signed-out page gets no pull-to-refresh and no refresh action, so its first message can
    // only change through the model.
    if (!m_model->isSignedOut()) {
        // Both panes get pull-to-refresh, so a failed or empty message can be pulled just like the
        // list.
        for (QAbstractScrollArea *area : {static_cast<QAbstractScrollArea *>(m_scroll),
                                          static_cast<QAbstractScrollArea *>(m_list)})
            new PullToRefresh(area, [model = QPointer<OrdersViewModel>(m_model)]()
                                        -> QCoro::Task<void> {
                // The guard makes a gesture that outlives the model do nothing.
                if (model)
                    co_await model->refresh();
            });
        auto *refresh = new FilledButton(MaterialIcon::refresh, FilledButton::Style::text);
        refresh->setObjectName(QStringLiteral("ordersRefresh"));
        refresh->setAccessibleName(appLocalizations.orderRetry());
        // The refresh icon has no visible text, so its accessible name is the only thing that
        // needs retranslating.
        followLanguageChanges(
            refresh, [refresh] { refresh->setAccessibleName(appLocalizations.orderRetry()); });
        // Uses m_model as the connection context, so the connection ends if the model is
        // destroyed.
        connect(refresh, &QAbstractButton::clicked, m_model, [this] { m_model->refresh(); });
        actions << refresh;
    }
    auto *scaffold = new BaseScaffold(&AppLocalizations::orderTitle, m_stack, actions);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);

    // Every model change replaces the shown pane as a whole.
    connect(m_model, &OrdersViewModel::changed, this, &OrderRecordPage::rebuild);
    // The rows read their texts from the model when painted and their buttons follow the
    // language themselves: the list only lays its rows out again (their heights change with
    // the texts), keeping its buttons and the focus. A message is built in the new language.
    followLanguageChanges(this, [this] {
        m_list->setAccessibleName(appLocalizations.orderTitle());
        if (m_stack->currentWidget() == m_list) {
            m_list->doItemsLayout();
            m_list->viewport()->update();
        } else {
            // Messages hold texts fixed when they were built, so they are built again.
            rebuild();
        }
    });
    connect(m_model, &OrdersViewModel::snackBar, this,
            [this](const QString &text) { SnackBar::show(this, text); });
    connect(m_model, &OrdersViewModel::paymentRequested, this,
            [this](const PaymentRequest &request) { openPayment(this, m_registry, request); });
    // Cards are painted in the theme's colours and sizes; the buttons over them follow the
    // theme themselves and are only placed again (an animated change signals every step).
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        // While a message shows there are no cards to lay out.
        if (m_stack->currentWidget() != m_list)
            return;
        m_list->doItemsLayout();
        m_list->viewport()->update();
    });
    // Builds the first pane before the page is shown, from whatever view the model starts in.
    rebuild();
}

// Wraps a message so stretches centre it vertically in a box at least as tall as the viewport
// minus 24, but never under 360. For example, a 600 viewport gives 576, and a 300 viewport gives
// 360.
QWidget *OrderRecordPage::centred(QWidget *content)
{
    auto *box = new QWidget;
    // The viewport height is read when the message is built; a later resize doesn't grow an
    // existing box.
    box->setMinimumHeight(std::max(360, m_scroll->viewport()->height() - 24));
    auto *column = new QVBoxLayout(box);
    column->addStretch(1);
    column->addWidget(content, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

// Replaces the message pane's content with `content`, or with nothing when it is null, and
// switches to that pane.
void OrderRecordPage::showMessage(QWidget *content)
{
    while (QLayoutItem *item = m_column->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // Empties the rows, so the list behind a message holds no orders.
    m_rows->setOrders({});
    if (content)
        m_column->addWidget(centred(content));
    m_stack->setCurrentWidget(m_scroll);
}

// Maps the model's view to a pane. Each message view builds fresh widgets and returns; only the
// list view reaches showOrders.
void OrderRecordPage::rebuild()
{
    Theme &theme = Theme::instance();
    // Builds a message box: a 56-pixel glyph in the outline colour, a bold title, a light line,
    // and an optional button, all centred horizontally.
    auto message = [&](MaterialIcon icon, const QString &title, const QString &line,
                       QWidget *button) {
        auto *box = new QWidget;
        auto *column = new QVBoxLayout(box);
        column->setSpacing(8);
        column->addWidget(new GlyphView(icon, &SchemeColors::outline, 56), 0, Qt::AlignHCenter);
        auto *titleLabel = plainLabel(title, theme.titleMedium().toBold());
        titleLabel->setObjectName(QStringLiteral("ordersMessage"));
        column->addWidget(titleLabel, 0, Qt::AlignHCenter);
        column->addWidget(plainLabel(line, theme.bodyMedium().toLight()), 0, Qt::AlignHCenter);
        if (button)
            column->addWidget(button, 0, Qt::AlignHCenter);
        return box;
    };
    switch (m_model->view()) {
    case OrdersViewModel::View::signedOut:
        showMessage(message(MaterialIcon::personOff, appLocalizations.orderNotLoggedIn(),
                            appLocalizations.orderLoginToView(), nullptr));
        return;
    case OrdersViewModel::View::loading:
        showMessage(new CommonCircleLoading);
        return;
    case OrdersViewModel::View::failed: {
        auto *retry = new FilledButton(&AppLocalizations::orderRetry, FilledButton::Style::tonal);
        retry->setObjectName(QStringLiteral("ordersRetry"));
        // A new button comes with each build, so its connection goes when showMessage deletes it.
        connect(retry, &QAbstractButton::clicked, m_model, [this] { m_model->refresh(); });
        showMessage(message(MaterialIcon::cloudOff, m_model->failedTitle(),
                            appLocalizations.orderPullToRetry(), retry));
        return;
    }
    case OrdersViewModel::View::empty: {
        auto *empty = new NullStatus(appLocalizations.orderEmpty(), dataEmptyIllustration());
        empty->setObjectName(QStringLiteral("ordersEmpty"));
        showMessage(empty);
        return;
    }
    case OrdersViewModel::View::list:
        break;
    }
    // Reached only for View::list.
    showOrders();
}

void OrderRecordPage::showOrders()
{
    // The rows are replaced as a whole: keep the place in the list and the keyboard in it.
    const QWidget *focused = QApplication::focusWidget();
    // A focused row button counts as inside the list, because index widgets are children of the
    // list.
    const bool focusInList = focused && (focused == m_list || m_list->isAncestorOf(focused));
    const int scrolled = m_list->verticalScrollBar()->value();
    // This is -1 when no row is current; in that case no row is restored below.
    const int current = m_list->currentIndex().row();
    // Called with no content, so it only clears the message pane and the rows before they are
    // refilled.
    showMessage(nullptr);
    m_rows->setOrders(m_model->orders());
    m_stack->setCurrentWidget(m_list);
    // Must follow setOrders, because the button boxes attach to indexes of the new rows.
    addActions();
    // Lays the new rows out first, so the scroll range is up to date; otherwise the saved value
    // would be clamped to the old range.
    m_list->doItemsLayout();
    m_list->verticalScrollBar()->setValue(scrolled);
    if (current >= 0 && m_rows->rowCount() > 0)
        m_list->setCurrentIndex(m_rows->index(std::min(current, m_rows->rowCount() - 1)));
    if (focusInList)
        m_list->setFocus(Qt::OtherFocusReason);
}

// Gives each row whose hasActionsRole is true its own button box as an index widget. Rows without
// it get nothing.
void OrderRecordPage::addActions()
{
    // Tab goes from the list through the buttons in the order of the rows.
    QWidget *before = m_list;
    for (int row = 0; row < m_rows->rowCount(); ++row) {
        const QModelIndex index = m_rows->index(row);
        if (!index.data(OrderListModel::hasActionsRole).toBool())
            continue;
        QWidget *box = orderActions(index);
        m_list->setIndexWidget(index, box);
        // Links each button after the previous one, starting from the list. This gives list, then
        // each box's buttons in the order findChildren returns them, row by row.
        for (QWidget *button : box->findChildren<QAbstractButton *>()) {
            setTabOrder(before, button);
            before = button;
        }
    }
}

// Builds the Cancel and Pay box for one row. It uses the delegate's action margins and a leading
// stretch, so the buttons sit at the bottom right of the painted card.
QWidget *OrderRecordPage::orderActions(const QModelIndex &index)
{
    const Order &order = m_rows->order(index.row());
    auto *box = new OrderActionsBox(m_list, index);
    box->setObjectName(QStringLiteral("orderActions"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(OrderCardDelegate::actionMargins());
    column->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    // The same flag enables or disables both buttons.
    const bool enabled = OrdersViewModel::actionsEnabled(order);
    // Read out with the order they act on.
    const QString which = index.data(OrderListModel::numberRole).toString();
    auto *cancel = new FilledButton(&AppLocalizations::orderCancel, FilledButton::Style::text);
    cancel->setObjectName(QStringLiteral("orderCancel"));
    cancel->setAccessibleDescription(which);
    // The cancel colour is reapplied on every theme change, so it stays in the current error
    // colour.
    followTheme(cancel, [cancel] { cancel->setForeground(Theme::instance().colors().error); });
    cancel->setEnabled(enabled);
    // An order without a trade number cancels with an empty string.
    const QString tradeNo = order.tradeNo.value_or(QString());
    connect(cancel, &QAbstractButton::clicked, m_model,
            [this, tradeNo] { m_model->cancelOrder(tradeNo); });
    buttons->addWidget(cancel);
    auto *pay = new FilledButton(&AppLocalizations::orderPay, FilledButton::Style::filled);
    pay->setObjectName(QStringLiteral("orderPay"));
    pay->setAccessibleDescription(which);
    pay->setEnabled(enabled);
    // Captures a copy of the order, so Pay still acts on it after the rows are replaced.
    connect(pay, &QAbstractButton::clicked, m_model, [this, order] { m_model->pay(order); });
    buttons->addWidget(pay);
    column->addLayout(buttons);
    // Both buttons are watched, so tabbing onto either one scrolls its row into view.
    box->watch(cancel);
    box->watch(pay);
    return box;
}

} // namespace ovra
