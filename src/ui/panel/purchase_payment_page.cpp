/*
 * Builds the payment page for one order: the order panel and step pills, then optional funds and
 * gateway cards, a hint, and a foot bar showing the amount due beside a pay button. A stack shows
 * a loading pane while methods load, and the content otherwise. Each model change calls refresh().
 * It builds the fixed parts on the first call or after a language change, then updates three keyed
 * card groups inserted after the order and steps. Other model signals push or pop the gateway web
 * view, open and close the sync dialog, update its attempt text, and return to the navigator's
 * first route. Method pictures come from one cache shared by the whole process.
 */
#include "ui/panel/purchase_payment_page.h"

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
#include "viewmodel/account/payment_view_model.h"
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

// The route name is used both to push the web view and, in dismissGateway, to recognise those
// routes on top of the stack.
const QString kPaymentWebViewRoute = QStringLiteral("payment-webview");

// A payment method's own picture (the panel gives an image address), drawn once it has been
// fetched; the generic payment icon while it loads, when it fails and when there is none.
class MethodIcon : public QWidget
{
public:
    // A missing source becomes an empty string after trimming. The icon repaints on every change
    // signal from the shared cache, so a picture that finishes loading shows up without a refresh.
    MethodIcon(std::optional<QString> source, int side, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_source(source.value_or(QString()).trimmed())
    {
        setObjectName(QStringLiteral("methodIcon"));
        setFixedSize(side, side);
        connect(&PurchasePaymentPage::methodIcons(), &TargetIconCache::changed, this,
                qOverload<>(&QWidget::update));
    }

    // True only when the cache already holds a non-null picture for this source at the widget's
    // width and device pixel ratio.
    bool showsPicture() const
    {
        return !PurchasePaymentPage::methodIcons()
                    .picture(m_source, width(), devicePixelRatioF())
                    .isNull();
    }

protected:
    // Draws the generic payment glyph in the primary colour while there is no picture. Otherwise
    // it centres the picture using its logical size, its pixel size divided by its pixel ratio.
    // Example: an 80×80 picture at ratio 2 is 40×40 logical, so in a 40 px icon its offset is 0.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPixmap picture =
            PurchasePaymentPage::methodIcons().picture(m_source, width(), devicePixelRatioF());
        if (picture.isNull()) {
            material_icons::paint(painter, MaterialIcon::payment, QRectF(rect()),
                                  Theme::instance().colors().primary);
            return;
        }
        const QSizeF size = QSizeF(picture.size()) / picture.devicePixelRatio();
        painter.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2),
                           picture);
    }

private:
    QString m_source;
};

// The cents are converted through cenToYuanStr and prefixed with the yuan sign; this is used for
// the balance and remainder texts.
QString centsText(qint64 cents)
{
    return QStringLiteral("¥") + cenToYuanStr(double(cents));
}

} // namespace

// The view model is given the moved context, the moved request and an empty third argument.
PurchasePaymentPage::PurchasePaymentPage(PurchaseContext context, PaymentRequest request,
                                         QWidget *parent)
    : QWidget(parent)
    , m_model(new PaymentViewModel(std::move(context), std::move(request), {}, this))
{
    // Pane 0 is the loading pane and pane 1 is the scroll column with the foot bar; refresh()
    // picks between them from isLoadingMethods().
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
    // The QPointer capture means a pull that ends after the model is destroyed does not fetch.
    m_pull = new PullToRefresh(scroll, [model = QPointer<PaymentViewModel>(m_model)]()
                                           -> QCoro::Task<void> {
        if (model)
            co_await model->fetchPaymentMethods();
    });

    // Clicks go to the model's pay(); the button's enabled state and its text are set on each
    // refresh().
    m_pay = new FilledButton(&AppLocalizations::paymentPayNow, FilledButton::Style::filled);
    m_pay->setObjectName(QStringLiteral("payNow"));
    m_pay->setMinimumSize(120, 48);
    connect(m_pay, &QAbstractButton::clicked, m_model, [this] { m_model->pay(); });
    // The foot bar's text column is kept so that buildFixedParts can put the due caption and
    // amount into it.
    const PageFootBar bottom = pageFootBar(m_pay);
    bottom.panel->setObjectName(QStringLiteral("paymentBar"));
    m_bottomText = bottom.texts;
    shownColumn->addWidget(bottom.panel);
    m_stack->addWidget(shown);

    auto *scaffold = new BaseScaffold(&AppLocalizations::paymentTitle, m_stack);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);

    // The order and the steps, then the funds, the gateways' title and the gateways, then the
    // hint and the stretch.
    m_funds = std::make_unique<KeyedCards<FundsKey>>(m_column, [] { return 2; });
    // Offset 2 skips the order panel and the steps row at the top of the column. Example: a funds
    // card shifts the methods title to index 3 and the first method to 4; with no funds card the
    // title is at 2.
    m_methodsHead = std::make_unique<KeyedCards<bool>>(m_column,
                                                       [this] { return 2 + m_funds->size(); });
    m_methods = std::make_unique<KeyedCards<MethodKey>>(
        m_column, [this] { return 2 + m_funds->size() + m_methodsHead->size(); });
    // Model changes update incrementally, while a language change rebuilds everything because the
    // fixed parts hold translated text.
    connect(m_model, &PaymentViewModel::changed, this, [this] { refresh(); });
    followLanguageChanges(this, [this] { refresh(true); });
    connect(m_model, &PaymentViewModel::openGateway, this, &PurchasePaymentPage::openGateway);
    connect(m_model, &PaymentViewModel::dismissGateway, this, &PurchasePaymentPage::dismissGateway);
    connect(m_model, &PaymentViewModel::syncDialogOpened, this,
            &PurchasePaymentPage::openSyncDialog);
    connect(m_model, &PaymentViewModel::syncDialogClosed, this,
            &PurchasePaymentPage::closeSyncDialog);
    // The attempt count updates the label only once the sync dialog has been opened at least once.
    connect(m_model, &PaymentViewModel::syncAttemptChanged, this, [this](int attempt) {
        if (m_syncText)
            m_syncText->setText(appLocalizations.paymentSyncing(attempt));
    });
    connect(m_model, &PaymentViewModel::returnHome, this, &PurchasePaymentPage::returnHome);
    // Builds the fixed parts and the first cards straight away, before any change signal.
    refresh(true);
}

PurchasePaymentPage::~PurchasePaymentPage() = default;

// Allocated once and never freed, so it lives for the whole run and every MethodIcon on every
// payment page shares the same pictures and change signal.
TargetIconCache &PurchasePaymentPage::methodIcons()
{
    // Kept for the run: each picture is fetched once, whichever payment page shows it.
    static TargetIconCache *icons = new TargetIconCache;
    return *icons;
}

QString PurchasePaymentPage::webViewRouteName()
{
    return kPaymentWebViewRoute;
}

// Adds, in order, the order panel, the steps row, the hint and a trailing stretch to the column,
// and the due caption and amount to the foot bar. It must run only after both layouts have been
// cleared, because the keyed groups count on the order panel and steps being items 0 and 1.
void PurchasePaymentPage::buildFixedParts()
{
    Theme &theme = Theme::instance();
    const PaymentRequest &request = m_model->request();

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
    // The trade number is captured by value; copying it also tells the model, which can react, for
    // example with a notice.
    connect(copy, &QAbstractButton::clicked, this, [this, trade = request.tradeNo] {
        QGuiApplication::clipboard()->setText(trade);
        m_model->tradeNoCopied();
    });
    numberRow->addWidget(copy);
    numberRow->addStretch(1);
    order->column()->addLayout(numberRow);
    auto *description = plainLabel(QString(), theme.titleMedium().toBold());
    // The title is read through localizeText, so it follows language changes without a rebuild.
    localizeText(description, [title = request.title] { return title.text(); });
    description->setWordWrap(true);
    order->column()->addWidget(description);
    // The amount shown here is the request's yuan amount, formatted once; the due amount in the
    // foot bar is updated separately on refresh.
    order->column()->addWidget(plainLabel(QStringLiteral("¥") + priceFormat(request.amountYuan),
                                          theme.titleLarge().toBold().adjustSize(6).withColor(
                                              &SchemeColors::primary)));
    m_column->addWidget(order);

    // The steps.
    auto *steps = new QHBoxLayout;
    steps->setSpacing(8);
    // The three pills mark the plan step as done, the method step as current with an extra primary
    // border, and the last step as pending.
    steps->addWidget(new Pill(appLocalizations.paymentStepPlan(), MaterialIcon::checkCircle,
                              &SchemeColors::onPrimary, &SchemeColors::primary));
    steps->addWidget(new Pill(appLocalizations.paymentStepMethod(), MaterialIcon::payment,
                              &SchemeColors::onPrimaryContainer, &SchemeColors::primaryContainer,
                              &SchemeColors::primary));
    steps->addWidget(new Pill(appLocalizations.paymentStepDone(), MaterialIcon::radioButtonUnchecked,
                              &SchemeColors::onSurfaceVariant, &SchemeColors::surfaceContainerHighest));
    steps->addStretch(1);
    m_column->addLayout(steps);

    // The funds and the gateways come between (refresh).

    auto *hint = new RoundedPanel;
    hint->setFill(&SchemeColors::surfaceContainerLow);
    auto *hintLine = new QHBoxLayout;
    hintLine->addWidget(new GlyphView(MaterialIcon::verifiedUser, &SchemeColors::secondary, 20));
    auto *hintText = plainLabel(&AppLocalizations::paymentAutoActivateHint, theme.bodySmall());
    hintText->setWordWrap(true);
    hintLine->addWidget(hintText, 1);
    hint->column()->addLayout(hintLine);
    m_column->addWidget(hint);
    m_column->addStretch(1);

    m_dueCaption = plainLabel(QString(), theme.labelMedium().toLight());
    m_bottomText->addWidget(m_dueCaption);
    m_due = plainLabel(QString(), theme.titleLarge().toBold().withColor(&SchemeColors::primary));
    m_due->setObjectName(QStringLiteral("amountDue"));
    m_bottomText->addWidget(m_due);
}

// Three outcomes. When balance can be used, the key carries the switch state and the amounts, so a
// toggle or an amount change builds a new card. Otherwise a default key, with switchRow false,
// asks for the below-minimum note, and nullopt removes the funds card entirely.
std::optional<PurchasePaymentPage::FundsKey> PurchasePaymentPage::fundsKey() const
{
    const BalancePayment payment = m_model->balance();
    if (payment.canUseBalance())
        return FundsKey{true, m_model->useBalance(), payment.availableFunds, payment.orderAmount,
                        payment.remainderCents()};
    if (m_model->showBelowMinimumNote())
        return FundsKey{};
    return std::nullopt;
}

// One builder serves both funds shapes: the note when switchRow is false, and the balance switch
// row otherwise.
QWidget *PurchasePaymentPage::fundsCard(const FundsKey &key)
{
    Theme &theme = Theme::instance();
    if (!key.switchRow) {
        auto *note = new RoundedPanel;
        note->setObjectName(QStringLiteral("belowMinimumNote"));
        note->setFill(&SchemeColors::tertiaryContainer);
        auto *line = new QHBoxLayout;
        line->addWidget(new GlyphView(MaterialIcon::info, &SchemeColors::onTertiaryContainer, 18));
        auto *text = plainLabel(&AppLocalizations::balanceBelowMinHint,
                                theme.bodySmall().withColor(&SchemeColors::onTertiaryContainer));
        text->setWordWrap(true);
        line->addWidget(text, 1);
        note->column()->addLayout(line);
        return note;
    }
    // A click on the row flips the current setting, while the switch sets the exact value it
    // reports; both go through setUseBalance.
    auto *row = new SelectablePanel([this] { m_model->setUseBalance(!m_model->useBalance()); });
    row->setObjectName(QStringLiteral("balanceRow"));
    row->setAccessibleName(appLocalizations.balanceUseBalance());
    const bool on = key.on;
    row->setFill(on ? &SchemeColors::primaryContainer : &SchemeColors::surfaceContainerLow);
    row->setBorder(on ? std::optional<ThemeColor>(&SchemeColors::primary) : std::nullopt, 2);
    // Text on the highlighted row takes the colour made for its fill.
    const SchemeRole inkRole = on ? &SchemeColors::onPrimaryContainer : &SchemeColors::onSurface;
    auto *line = new QHBoxLayout;
    line->addWidget(new GlyphView(MaterialIcon::accountBalanceWallet, on ? inkRole : &SchemeColors::primary, 28));
    auto *texts = new QVBoxLayout;
    texts->addWidget(
        plainLabel(&AppLocalizations::balanceUseBalance, theme.titleSmall().withColor(inkRole)));
    texts->addWidget(plainLabel(appLocalizations.balanceAvailableLabel() + QStringLiteral(" ") +
                                    centsText(key.availableFunds),
                                theme.bodySmall().withColor(inkRole).toLight()));
    line->addLayout(texts, 1);
    auto *toggle = new CommonSwitch(on, [this](bool value) { m_model->setUseBalance(value); });
    toggle->setObjectName(QStringLiteral("useBalance"));
    toggle->setAccessibleName(appLocalizations.balanceUseBalance());
    line->addWidget(toggle);
    row->column()->addLayout(line);
    if (on) {
        // Partial when the funds are less than the order amount; the remainder shown is the key's
        // remainderCents, not worked out here. Example: 3000 cents available for a 5000-cent order
        // gives the partial hint plus the remainder.
        const bool partial = key.availableFunds < key.orderAmount;
        auto *note = new QHBoxLayout;
        note->addWidget(new GlyphView(partial ? MaterialIcon::info : MaterialIcon::checkCircle,
                                      inkRole, 18));
        auto *text = plainLabel(partial ? appLocalizations.balancePartialHint() +
                                              QStringLiteral(" ") + centsText(key.remainder)
                                        : appLocalizations.balanceCoversAll(),
                                theme.bodySmall().withColor(inkRole));
        text->setWordWrap(true);
        note->addWidget(text, 1);
        row->column()->addLayout(note);
    }
    return row;
}

// Clicking the card selects the method by id. Selection changes the key, so the card is rebuilt
// with the secondary fill, a 2 px primary border and a check.
QWidget *PurchasePaymentPage::methodCard(const MethodKey &key)
{
    Theme &theme = Theme::instance();
    const PaymentMethod &method = key.method;
    const bool selected = key.selected;
    auto *card = new SelectablePanel([this, id = method.id] { m_model->selectMethod(id); });
    card->setObjectName(QStringLiteral("method_%1").arg(method.id));
    card->setAccessibleName(method.name);
    card->setFill(selected ? &SchemeColors::secondaryContainer : &SchemeColors::surfaceContainerLow);
    card->setBorder(selected ? &SchemeColors::primary : &SchemeColors::outlineVariant, selected ? 2 : 1);
    auto *line = new QHBoxLayout;
    line->addWidget(new MethodIcon(method.icon, 40));
    line->addWidget(plainLabel(method.name, theme.bodyLarge().withColor(
                                                selected ? &SchemeColors::onSecondaryContainer
                                                         : &SchemeColors::onSurface)),
                    1);
    line->addWidget(new GlyphView(selected ? MaterialIcon::checkCircle
                                           : MaterialIcon::radioButtonUnchecked,
                                  selected ? &SchemeColors::primary : &SchemeColors::outline, 24));
    card->column()->addLayout(line);
    return card;
}

// The focused child's name is saved first and restored last, because rebuilding cards can delete
// the widget that held focus.
void PurchasePaymentPage::refresh(bool all)
{
    m_stack->setCurrentIndex(m_model->isLoadingMethods() ? 0 : 1);
    const QString focused = focusedChildName(this);
    // A null m_due means the fixed parts were never built. Both that and a language change clear
    // everything and rebuild from scratch.
    if (all || !m_due) {
        m_funds->clear();
        m_methodsHead->clear();
        m_methods->clear();
        clearRebuiltLayout(m_column);
        clearRebuiltLayout(m_bottomText);
        buildFixedParts();
    }

    m_funds->show(fundsKey(), [this](const FundsKey &key) { return fundsCard(key); });

    // The gateways.
    const bool gateway = m_model->balance().gatewayRequired();
    std::vector<MethodKey> methods;
    if (gateway) {
        for (const PaymentMethod &method : m_model->methods())
            methods.push_back({method, m_model->selectedMethod() == method.id});
    }
    // The head's key is whether the list is empty, so an empty gateway list shows the title with a
    // no-methods note, and a non-empty one shows the title alone.
    m_methodsHead->show(gateway ? std::optional<bool>(methods.empty()) : std::nullopt,
                        [](const bool &none) -> QWidget * {
                            auto *head = new QWidget;
                            auto *column = new QVBoxLayout(head);
                            column->setContentsMargins(0, 0, 0, 0);
                            column->setSpacing(12);
                            column->addWidget(plainLabel(&AppLocalizations::paymentSelectMethod,
                                                         Theme::instance().titleMedium().toBold()));
                            if (none) {
                                auto *empty = new NullStatus(appLocalizations.paymentNoMethods(),
                                                             dataEmptyIllustration());
                                empty->setMinimumHeight(240);
                                column->addWidget(empty);
                            }
                            return head;
                        });
    m_methods->show(methods, [this](const MethodKey &key) { return methodCard(key); });

    m_dueCaption->setText(m_model->dueCaption());
    m_due->setText(m_model->dueText());
    m_pay->setEnabled(m_model->payEnabled());
    // While a submission is running the button shows an ellipsis in place of its label.
    m_pay->setText(m_model->isSubmitting() ? QStringLiteral("…") : appLocalizations.paymentPayNow());
    refocusChild(this, focused);
}

// Does nothing if the page is not inside a navigator. The web view page gets the result URLs along
// with the start URL, and is pushed under the shared route name.
void PurchasePaymentPage::openGateway(const QUrl &url, const QList<QUrl> &resultUrls)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    auto *page = new PaymentWebViewPage(url, resultUrls);
    page->setObjectName(kPaymentWebViewRoute);
    navigator->pushNamed(new PageRoute(page), kPaymentWebViewRoute);
}

void PurchasePaymentPage::dismissGateway()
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

// The label reads the model's attempt through a QPointer and shows attempt 0 if the model is gone.
// The syncAttemptChanged handler also updates it through m_syncText, and Cancel calls the model's
// cancelSync.
void PurchasePaymentPage::openSyncDialog()
{
    Theme &theme = Theme::instance();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setSpacing(16);
    column->addWidget(new CommonCircleLoading, 0, Qt::AlignHCenter);
    auto *text = plainLabel(QString(), theme.bodyMedium());
    localizeText(text, [model = QPointer<PaymentViewModel>(m_model)] {
        return appLocalizations.paymentSyncing(model ? model->syncAttempt() : 0);
    });
    text->setObjectName(QStringLiteral("syncProgress"));
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
    m_syncText = text;
    auto *cancel = new TextButton(&AppLocalizations::cancel);
    cancel->setObjectName(QStringLiteral("syncCancel"));
    connect(cancel, &QAbstractButton::clicked, m_model, &PaymentViewModel::cancelSync);
    // Neither a tap outside nor Escape closes it: only its own button.
    auto *guarded = CommonPopScope::withAnswer([] { return false; }, content);
    auto *dialog = new CommonDialog(&AppLocalizations::paymentSyncingTitle, guarded, {cancel});
    dialog->setObjectName(QStringLiteral("syncDialog"));
    m_syncDialog = showCommonDialog(this, dialog);
}

// Pops with a dismissed result only if the stored route is still active, then forgets it either
// way, so a second close does nothing.
void PurchasePaymentPage::closeSyncDialog()
{
    // Its own route, never whatever happens to be on top.
    if (m_syncDialog && m_syncDialog->isActive())
        m_syncDialog->pop(RouteResult::dismissed());
    m_syncDialog = nullptr;
}

// Pops back to the first route when the model signals returnHome; a page outside any navigator
// ignores it.
void PurchasePaymentPage::returnHome()
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->popToFirst();
}

} // namespace ovra
