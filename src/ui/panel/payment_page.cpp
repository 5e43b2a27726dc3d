/*
 * Shows the payment page for one request: the order, the progress steps, the balance option, the
 * choice of gateway, and a foot bar with the amount due and a Pay button. A stack switches between
 * a loading pane (index 0) and the content (index 1). Each model change or theme change empties
 * the content column and the bar's texts and builds them again, keeping focus by child name.
 * Further model signals push and pop the gateway web-view routes, open and close a modal sync
 * dialog whose text follows each attempt, and return the navigator to its first route.
 */
#include "ui/panel/payment_page.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "common/num_ext.h"
#include "l10n/app_localizations.h"
#include "panel/payment_view_model.h"
#include "ui/panel/payment_web_view_page.h"
#include "ui/panel/purchase_widgets.h"
#include "ui/widgets/common_switch.h"
#include "ui/widgets/dialog.h"
#include "ui/widgets/filled_button.h"
#include "ui/widgets/loading.h"
#include "ui/widgets/null_status.h"
#include "ui/widgets/pop_scope.h"
#include "ui/widgets/pull_to_refresh.h"
#include "ui/widgets/scaffold.h"
#include "ui/widgets/scaffold_navigator.h"
#include "ui/widgets/target_icon_cache.h"

namespace ovra {

using namespace ui;

namespace {

// One name serves as both the web-view page's object name and its route name; dismissGateway picks
// out the routes to pop by it.
const QString kPaymentWebViewRoute = QStringLiteral("payment-webview");

// A payment method's own picture (the panel gives an image address), drawn once it has been
// fetched; the generic payment icon while it loads, when it fails and when there is none.
class MethodIcon : public QWidget
{
public:
    // The source is trimmed, and a missing source becomes an empty string.
    MethodIcon(std::optional<QString> source, int side, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_source(source.value_or(QString()).trimmed())
    {
        setObjectName(QStringLiteral("methodIcon"));
        setFixedSize(side, side);
        // Every change in the shared cache repaints every method icon, so a picture appears once
        // its fetch completes.
        connect(&PaymentPage::methodIcons(), &TargetIconCache::changed, this,
                qOverload<>(&QWidget::update));
    }

    bool showsPicture() const
    {
        // Looks up the picture at this widget's width and pixel ratio, the same key paintEvent
        // uses.
        return !PaymentPage::methodIcons().picture(m_source, width(), devicePixelRatioF()).isNull();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPixmap picture =
            PaymentPage::methodIcons().picture(m_source, width(), devicePixelRatioF());
        // Without a fetched picture, the generic payment icon fills the whole widget in the
        // primary colour.
        if (picture.isNull()) {
            material_icons::paint(painter, MaterialIcon::payment, QRectF(rect()),
                                  Theme::instance().colors().primary);
            return;
        }
        // The pixmap's logical size is its pixel size divided by its ratio. For example, 80×80
        // pixels at ratio 2 is 40×40, which centres with no offset in a 40 side.
        const QSizeF size = QSizeF(picture.size()) / picture.devicePixelRatio();
        painter.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2),
                           picture);
    }

private:
    QString m_source;
};

// Prefixes "¥" to the amount in cents converted by cenToYuanStr.
QString centsText(qint64 cents)
{
    return QStringLiteral("¥") + cenToYuanStr(double(cents));
}

} // namespace

// The stack's loading pane is added first, so rebuild's index 0 means loading and 1 means content.
PaymentPage::PaymentPage(PurchaseContext context, PaymentRequest request, QWidget *parent)
    : QWidget(parent)
    , m_model(new PaymentViewModel(std::move(context), std::move(request), {}, this))
{
    Theme &theme = Theme::instance();
    m_stack = new QStackedWidget;
    m_stack->addWidget(loadingPane());

    auto *shown = new QWidget;
    auto *shownColumn = new QVBoxLayout(shown);
    shownColumn->setContentsMargins(0, 0, 0, 0);
    shownColumn->setSpacing(0);
    auto *content = new QWidget;
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(16, 8, 16, 16);
    m_column->setSpacing(12);
    QScrollArea *scroll = scrollColumn(content);
    scroll->setObjectName(QStringLiteral("paymentList"));
    shownColumn->addWidget(scroll, 1);
    // Pulling refetches only the payment methods; the QPointer turns a late gesture into nothing.
    m_pull = new PullToRefresh(scroll, [model = QPointer<PaymentViewModel>(m_model)]()
                                           -> QCoro::Task<void> {
        if (model)
            co_await model->fetchPaymentMethods();
    });

    m_pay = new FilledButton(appLocalizations.paymentPayNow(), FilledButton::Style::filled);
    m_pay->setObjectName(QStringLiteral("payNow"));
    m_pay->setMinimumSize(120, 48);
    // Pay is made and connected once; rebuild only changes its text and whether it is enabled.
    connect(m_pay, &QAbstractButton::clicked, m_model, [this] { m_model->pay(); });
    const PageFootBar bottom = pageFootBar(m_pay);
    bottom.panel->setObjectName(QStringLiteral("paymentBar"));
    // The bar's text layout is kept, so rebuild can empty and refill it beside the persistent Pay
    // button.
    m_bottomText = bottom.texts;
    shownColumn->addWidget(bottom.panel);
    m_stack->addWidget(shown);

    auto *scaffold = new BaseScaffold(appLocalizations.paymentTitle(), m_stack);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);

    connect(m_model, &PaymentViewModel::changed, this, &PaymentPage::rebuild);
    // Everything above the bar is built from the theme's colours: built again when they change.
    connect(&theme, &Theme::changed, this, &PaymentPage::rebuild);
    connect(m_model, &PaymentViewModel::openGateway, this, &PaymentPage::openGateway);
    connect(m_model, &PaymentViewModel::dismissGateway, this, &PaymentPage::dismissGateway);
    connect(m_model, &PaymentViewModel::syncDialogOpened, this, &PaymentPage::openSyncDialog);
    connect(m_model, &PaymentViewModel::syncDialogClosed, this, &PaymentPage::closeSyncDialog);
    // Updates the dialog text only while the dialog's label is still held.
    connect(m_model, &PaymentViewModel::syncAttemptChanged, this, [this](int attempt) {
        if (m_syncText)
            m_syncText->setText(appLocalizations.paymentSyncing(attempt));
    });
    connect(m_model, &PaymentViewModel::returnHome, this, &PaymentPage::returnHome);
    // Builds the first content before the page is shown.
    rebuild();
}

// Defined here, where the types its members point to are complete.
PaymentPage::~PaymentPage() = default;

TargetIconCache &PaymentPage::methodIcons()
{
    // Kept for the run: each picture is fetched once, whichever payment page shows it.
    static TargetIconCache *icons = new TargetIconCache;
    return *icons;
}

QString PaymentPage::webViewRouteName()
{
    return kPaymentWebViewRoute;
}

// Rebuilds the content pane and the bar's texts from the model. The focused child's object name is
// saved first and restored last, so focus survives even though every widget is replaced.
void PaymentPage::rebuild()
{
    // Switches the pane before building, so the loading pane shows while the methods are being
    // fetched.
    m_stack->setCurrentIndex(m_model->isLoadingMethods() ? 0 : 1);
    const QString focused = focusedChildName(this);
    clearRebuiltLayout(m_column);
    clearRebuiltLayout(m_bottomText);
    Theme &theme = Theme::instance();
    const SchemeColors &colors = theme.colors();
    const PaymentRequest &request = m_model->request();
    const BalancePayment payment = m_model->balance();

    // The order.
    auto *order = new RoundedPanel;
    order->setObjectName(QStringLiteral("paymentOrder"));
    auto *numberRow = new QHBoxLayout;
    numberRow->addWidget(plainLabel(appLocalizations.paymentOrderNo(request.tradeNo),
                                    theme.bodyMedium().toLight()));
    auto *copy = new FilledButton(MaterialIcon::contentCopy, FilledButton::Style::text);
    copy->setObjectName(QStringLiteral("copyOrderNo"));
    copy->setToolTip(appLocalizations.paymentCopyOrderNo());
    copy->setAccessibleName(appLocalizations.paymentCopyOrderNo());
    // Captures the trade number by value, so the button copies the number shown when it was built.
    connect(copy, &QAbstractButton::clicked, this, [this, trade = request.tradeNo] {
        QGuiApplication::clipboard()->setText(trade);
        m_model->tradeNoCopied();
    });
    numberRow->addWidget(copy);
    numberRow->addStretch(1);
    order->column()->addLayout(numberRow);
    auto *description = plainLabel(request.title, theme.titleMedium().toBold());
    description->setWordWrap(true);
    order->column()->addWidget(description);
    order->column()->addWidget(plainLabel(QStringLiteral("¥") + priceFormat(request.amountYuan),
                                          theme.titleLarge().toBold().adjustSize(6).withColor(
                                              colors.primary)));
    m_column->addWidget(order);

    // The steps.
    auto *steps = new QHBoxLayout;
    steps->setSpacing(8);
    // Plan is shown as done, Method as current and Done as pending; the page always marks the
    // method step as current.
    steps->addWidget(new Pill(appLocalizations.paymentStepPlan(), MaterialIcon::checkCircle,
                              colors.onPrimary, colors.primary));
    steps->addWidget(new Pill(appLocalizations.paymentStepMethod(), MaterialIcon::payment,
                              colors.onPrimaryContainer, colors.primaryContainer,
                              colors.primary));
    steps->addWidget(new Pill(appLocalizations.paymentStepDone(), MaterialIcon::radioButtonUnchecked,
                              colors.onSurfaceVariant, colors.surfaceContainerHighest));
    steps->addStretch(1);
    m_column->addLayout(steps);

    // The funds.
    if (payment.canUseBalance()) {
        // Tapping the row flips the model's flag; the following change rebuilds the row in its new
        // state.
        auto *row = new SelectablePanel([this] { m_model->setUseBalance(!m_model->useBalance()); });
        row->setObjectName(QStringLiteral("balanceRow"));
        row->setAccessibleName(appLocalizations.balanceUseBalance());
        const bool on = m_model->useBalance();
        row->setFill(on ? colors.primaryContainer : colors.surfaceContainerLow);
        row->setBorder(on ? std::optional<QColor>(colors.primary) : std::nullopt, 2);
        // Text on the highlighted row takes the colour made for its fill.
        const QColor ink = on ? colors.onPrimaryContainer : colors.onSurface;
        auto *line = new QHBoxLayout;
        line->addWidget(new GlyphView(MaterialIcon::accountBalanceWallet, on ? ink : colors.primary, 28));
        auto *texts = new QVBoxLayout;
        texts->addWidget(
            plainLabel(appLocalizations.balanceUseBalance(), theme.titleSmall().withColor(ink)));
        texts->addWidget(plainLabel(appLocalizations.balanceAvailableLabel() + QStringLiteral(" ") +
                                        centsText(payment.availableFunds),
                                    theme.bodySmall().withColor(ink).toLight()));
        line->addLayout(texts, 1);
        auto *toggle = new CommonSwitch(on, [this](bool value) { m_model->setUseBalance(value); });
        toggle->setObjectName(QStringLiteral("useBalance"));
        toggle->setAccessibleName(appLocalizations.balanceUseBalance());
        line->addWidget(toggle);
        row->column()->addLayout(line);
        if (on) {
            // The balance covers part of the order when the available funds are below the order
            // amount; the hint then shows the remainder still due.
            const bool partial = payment.availableFunds < payment.orderAmount;
            auto *note = new QHBoxLayout;
            note->addWidget(new GlyphView(partial ? MaterialIcon::info : MaterialIcon::checkCircle,
                                          ink, 18));
            auto *text = plainLabel(partial ? appLocalizations.balancePartialHint() +
                                                  QStringLiteral(" ") +
                                                  centsText(payment.remainderCents())
                                            : appLocalizations.balanceCoversAll(),
                                    theme.bodySmall().withColor(ink));
            text->setWordWrap(true);
            note->addWidget(text, 1);
            row->column()->addLayout(note);
        }
        m_column->addWidget(row);
    } else if (m_model->showBelowMinimumNote()) {
        auto *note = new RoundedPanel;
        note->setObjectName(QStringLiteral("belowMinimumNote"));
        note->setFill(colors.tertiaryContainer);
        auto *line = new QHBoxLayout;
        line->addWidget(new GlyphView(MaterialIcon::info, colors.onTertiaryContainer, 18));
        auto *text = plainLabel(appLocalizations.balanceBelowMinHint(),
                                theme.bodySmall().withColor(colors.onTertiaryContainer));
        text->setWordWrap(true);
        line->addWidget(text, 1);
        note->column()->addLayout(line);
        m_column->addWidget(note);
    }

    // The gateways.
    if (payment.gatewayRequired()) {
        m_column->addWidget(
            plainLabel(appLocalizations.paymentSelectMethod(), theme.titleMedium().toBold()));
        // With no methods, a placeholder at least 240 tall shows, and the loop below adds nothing.
        if (m_model->methods().empty()) {
            auto *empty =
                new NullStatus(appLocalizations.paymentNoMethods(), dataEmptyIllustration());
            empty->setMinimumHeight(240);
            m_column->addWidget(empty);
        }
        for (const PaymentMethod &method : m_model->methods()) {
            const bool selected = m_model->selectedMethod() == method.id;
            auto *card = new SelectablePanel([this, id = method.id] { m_model->selectMethod(id); });
            // The object name carries the method id, so refocusChild finds the same card again
            // after a rebuild.
            card->setObjectName(QStringLiteral("method_%1").arg(method.id));
            card->setAccessibleName(method.name);
            card->setFill(selected ? colors.secondaryContainer : colors.surfaceContainerLow);
            card->setBorder(selected ? colors.primary : colors.outlineVariant, selected ? 2 : 1);
            auto *line = new QHBoxLayout;
            line->addWidget(new MethodIcon(method.icon, 40));
            line->addWidget(plainLabel(method.name, theme.bodyLarge().withColor(
                                                        selected ? colors.onSecondaryContainer
                                                                 : colors.onSurface)),
                            1);
            line->addWidget(new GlyphView(selected ? MaterialIcon::checkCircle
                                                   : MaterialIcon::radioButtonUnchecked,
                                          selected ? colors.primary : colors.outline, 24));
            card->column()->addLayout(line);
            m_column->addWidget(card);
        }
    }

    auto *hint = new RoundedPanel;
    hint->setFill(colors.surfaceContainerLow);
    auto *hintLine = new QHBoxLayout;
    hintLine->addWidget(new GlyphView(MaterialIcon::verifiedUser, colors.secondary, 20));
    auto *hintText = plainLabel(appLocalizations.paymentAutoActivateHint(), theme.bodySmall());
    hintText->setWordWrap(true);
    hintLine->addWidget(hintText, 1);
    hint->column()->addLayout(hintLine);
    m_column->addWidget(hint);
    m_column->addStretch(1);

    m_bottomText->addWidget(plainLabel(m_model->dueCaption(), theme.labelMedium().toLight()));
    auto *due = plainLabel(m_model->dueText(), theme.titleLarge().toBold().withColor(colors.primary));
    due->setObjectName(QStringLiteral("amountDue"));
    m_bottomText->addWidget(due);
    m_pay->setEnabled(m_model->payEnabled());
    // "…" replaces the label while a payment is being submitted.
    m_pay->setText(m_model->isSubmitting() ? QStringLiteral("…") : appLocalizations.paymentPayNow());
    // Does nothing visible when the saved name no longer matches a child.
    refocusChild(this, focused);
}

// Pushes the gateway's web view as a named route. Without a navigator, the request is dropped.
void PaymentPage::openGateway(const QUrl &url, const QList<QUrl> &resultUrls)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    auto *page = new PaymentWebViewPage(url, resultUrls);
    page->setObjectName(kPaymentWebViewRoute);
    navigator->pushNamed(new PageRoute(page), kPaymentWebViewRoute);
}

void PaymentPage::dismissGateway()
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    // Only the gateway pages on top go; whatever else is there stays.
    while (Route *top = navigator->topRoute()) {
        if (top->name() != kPaymentWebViewRoute)
            break;
        top->pop();
    }
}

// Opens the modal sync dialog and keeps its label, so syncAttemptChanged can update the attempt
// count in place.
void PaymentPage::openSyncDialog()
{
    Theme &theme = Theme::instance();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setSpacing(16);
    column->addWidget(new CommonCircleLoading, 0, Qt::AlignHCenter);
    auto *text = plainLabel(appLocalizations.paymentSyncing(m_model->syncAttempt()),
                            theme.bodyMedium());
    text->setObjectName(QStringLiteral("syncProgress"));
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
    m_syncText = text;
    auto *cancel = new TextButton(appLocalizations.cancel());
    cancel->setObjectName(QStringLiteral("syncCancel"));
    // Cancelling asks the model to stop the sync; the dialog itself closes when the model signals
    // syncDialogClosed.
    connect(cancel, &QAbstractButton::clicked, m_model, &PaymentViewModel::cancelSync);
    // Neither a tap outside nor Escape closes it: only its own button.
    auto *guarded = CommonPopScope::withAnswer([] { return false; }, content);
    auto *dialog = new CommonDialog(appLocalizations.paymentSyncingTitle(), guarded, {cancel});
    dialog->setObjectName(QStringLiteral("syncDialog"));
    // The dialog's route is held, so closeSyncDialog pops that route and no other.
    m_syncDialog = showCommonDialog(this, dialog);
}

void PaymentPage::closeSyncDialog()
{
    // Its own route, never whatever happens to be on top.
    if (m_syncDialog && m_syncDialog->isActive())
        m_syncDialog->pop(RouteResult::dismissed());
    // Cleared after popping, so a second close does nothing.
    m_syncDialog = nullptr;
}

// Pops the navigator back to its first route; without a navigator, nothing happens.
void PaymentPage::returnHome()
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->popToFirst();
}

} // namespace ovra
