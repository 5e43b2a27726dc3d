/*
 * Shows the detail page for one plan: the plan's name and summary line, a grid of billing periods
 * to pick from, a collapsible coupon section, a payment summary and a bottom bar with the amount
 * and a buy button. The constructor builds the fixed parts once with theme- and language-following
 * labels. The changeable parts are rebuilt by refresh() whenever PlanDetailViewModel reports a
 * change or the language changes. Selecting a period, editing or verifying a coupon and buying all
 * go to the model, and its paymentRequested signal opens the payment page.
 */
#include "ui/panel/purchase_detail_page.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include "common/num_ext.h"
#include "l10n/app_localizations.h"
#include "viewmodel/account/plan_detail_view_model.h"
#include "ui/panel/account_parts.h"
#include "ui/panel/purchase_pages.h"
#include "ui/panel/purchase_widgets.h"
#include "ui/widgets/filled_button.h"
#include "ui/widgets/list_header.h"
#include "ui/widgets/scaffold.h"
#include "ui/widgets/snack_bar.h"
#include "ui/widgets/wrap_row.h"

namespace ovra {

using namespace ui;

namespace {

// Adds a yuan sign in front of the text that cenToYuanStr() makes from an amount given in cents.
QString yuanText(double cents)
{
    return QStringLiteral("¥") + cenToYuanStr(cents);
}

} // namespace

PurchaseDetailPage::PurchaseDetailPage(PageRegistry &registry, PurchaseContext context,
                                       shop::Plan plan, QWidget *parent)
    : QWidget(parent)
    , m_registry(registry)
    , m_model(new PlanDetailViewModel(std::move(context), std::move(plan), this))
{
    const shop::Plan &shown = m_model->plan();
    // Reads the current scheme on every call, so the callbacks below get the colours that are
    // active at that moment.
    auto colors = [] { return Theme::instance().colors(); };

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(12);

    // The parts built once take their colours from the theme again at every change; the parts
    // rebuilt by refresh() read them as they are built.
    auto *planCard = new RoundedPanel;
    planCard->setObjectName(QStringLiteral("planDetailPlanCard"));
    // Called again on each theme change, so the card's fill follows the active colour scheme.
    followTheme(planCard, [planCard, colors] { planCard->setFill(colors().primaryContainer); });
    auto *planName = themedLabel(QString(), [colors] {
        return Theme::instance().titleLarge().toBold().withColor(&SchemeColors::onPrimaryContainer);
    });
    planName->setObjectName(QStringLiteral("planDetailName"));
    // Works on a copy of the plan, so the name can be produced again on a language change without
    // touching the model.
    localizeText(planName, LocalText([plan = shown] { return plan.shownName(); }));
    planCard->column()->addWidget(planName);
    auto *planLine = themedLabel(QString(), [] {
        return Theme::instance().bodyMedium().withColor(&SchemeColors::onPrimaryContainer);
    });
    planLine->setObjectName(QStringLiteral("planDetailLine"));
    // The summary line comes from the model each time the language changes.
    localizeText(planLine, [model = m_model] { return model->planLine(); });
    planCard->column()->addWidget(planLine);
    column->addWidget(planCard);

    auto *periodCard = new RoundedPanel;
    periodCard->column()->addWidget(themedLabel(&AppLocalizations::planDetailSelectPeriod, [] {
        return Theme::instance().titleMedium().toBold();
    }));
    m_periodsBox = new QVBoxLayout;
    m_periodsBox->setSpacing(12);
    periodCard->column()->addLayout(m_periodsBox);
    column->addWidget(periodCard);

    auto *couponCard = new RoundedPanel;
    // Clicking flips the coupon section between shown and hidden and points the arrow to match;
    // the section starts hidden.
    auto *toggle = new Activatable<QWidget>([this] {
        m_couponSection->setVisible(!m_couponSection->isVisible());
        m_couponArrow->setIcon(m_couponSection->isVisible() ? MaterialIcon::expandLess
                                                            : MaterialIcon::expandMore);
    });
    toggle->setObjectName(QStringLiteral("couponToggle"));
    toggle->setAccessibleName(appLocalizations.planDetailUseCoupon());
    auto *toggleRow = new QHBoxLayout(toggle);
    toggleRow->setContentsMargins(0, 0, 0, 0);
    toggleRow->addWidget(themedLabel(&AppLocalizations::planDetailUseCoupon,
                                     [] { return Theme::instance().titleMedium(); }));
    toggleRow->addStretch(1);
    m_couponArrow = new GlyphView(MaterialIcon::expandMore, 24);
    toggleRow->addWidget(m_couponArrow);
    couponCard->column()->addWidget(toggle);
    m_couponSection = new QWidget;
    auto *sectionColumn = new QVBoxLayout(m_couponSection);
    sectionColumn->setContentsMargins(0, 0, 0, 0);
    auto *fieldRow = new QHBoxLayout;
    m_couponField = account_parts::textField(&AppLocalizations::planDetailCouponHint);
    m_couponField->setObjectName(QStringLiteral("couponField"));
    // Every keystroke is passed to the model; checking happens only on the verify button or on
    // Enter.
    connect(m_couponField, &QLineEdit::textChanged, m_model, &PlanDetailViewModel::setCouponText);
    fieldRow->addWidget(m_couponField, 1);
    m_verify = new FilledButton(&AppLocalizations::planDetailVerify, FilledButton::Style::tonal);
    m_verify->setObjectName(QStringLiteral("couponVerify"));
    connect(m_verify, &QAbstractButton::clicked, m_model, [this] { m_model->verifyCoupon(); });
    connect(m_couponField, &QLineEdit::returnPressed, m_model, [this] { m_model->verifyCoupon(); });
    fieldRow->addWidget(m_verify);
    sectionColumn->addLayout(fieldRow);
    m_couponApplied = themedLabel(QString(), [colors] {
        return Theme::instance().bodyMedium().withColor(&SchemeColors::primary);
    });
    m_couponApplied->setObjectName(QStringLiteral("couponApplied"));
    sectionColumn->addWidget(m_couponApplied);
    m_couponSection->hide();
    couponCard->column()->addWidget(m_couponSection);
    column->addWidget(couponCard);

    auto *summaryCard = new RoundedPanel;
    summaryCard->column()->addWidget(themedLabel(&AppLocalizations::planDetailPaymentSummary, [] {
        return Theme::instance().titleMedium().toBold();
    }));
    m_summaryBox = new QVBoxLayout;
    summaryCard->column()->addLayout(m_summaryBox);
    column->addWidget(summaryCard);
    column->addStretch(1);

    m_buy = new FilledButton(&AppLocalizations::planDetailBuyNow, FilledButton::Style::filled);
    m_buy->setObjectName(QStringLiteral("buyNow"));
    m_buy->setMinimumSize(120, 44);
    connect(m_buy, &QAbstractButton::clicked, m_model, [this] { m_model->purchase(); });
    // The bottom bar's text column is kept so rebuildBottom() can replace what it shows.
    const PageFootBar bottom = pageFootBar(m_buy);
    bottom.panel->setObjectName(QStringLiteral("planDetailBottom"));
    m_bottomText = bottom.texts;

    auto *body = new QWidget;
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    bodyColumn->addWidget(scrollColumn(content), 1);
    bodyColumn->addWidget(bottom.panel);

    auto *scaffold = new BaseScaffold(&AppLocalizations::planDetailTitle, body);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);

    connect(m_model, &PlanDetailViewModel::changed, this, &PurchaseDetailPage::refresh);
    // Besides the full refresh, the toggle's accessible name is updated here because it was set
    // once, as plain text.
    followLanguageChanges(this, [this, toggle] {
        toggle->setAccessibleName(appLocalizations.planDetailUseCoupon());
        refresh();
    });
    connect(m_model, &PlanDetailViewModel::snackBar, this,
            [this](const QString &text) { SnackBar::show(this, text); });
    connect(m_model, &PlanDetailViewModel::paymentRequested, this,
            [this](const PaymentRequest &request) { openPayment(this, m_registry, request); });
    // The first refresh fills the period grid, the coupon state, the summary and the bottom bar
    // before the page is shown.
    refresh();
}

void PurchaseDetailPage::refresh()
{
    rebuildPeriods();
    rebuildCoupon();
    rebuildSummary();
    rebuildBottom();
}

void PurchaseDetailPage::rebuildPeriods()
{
    // Rebuilding destroys the focused tile, so its object name is saved here and focus is restored
    // to the tile of the same name afterwards.
    const QString focused = focusedChildName(this);
    clearRebuiltLayout(m_periodsBox);
    Theme &theme = Theme::instance();
    const std::vector<PlanPeriod> periods = m_model->periods();
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // Tiles fill a two-column grid by index: row i / 2, column i % 2; for example, the fourth
    // period (i = 3) goes to row 1, column 1.
    for (size_t i = 0; i < periods.size(); ++i) {
        const PlanPeriod &period = periods[i];
        // The selected tile gets the primary-container fill and a 2-pixel primary border; the
        // others get a 1-pixel outline.
        const bool selected = m_model->selectedPeriod() == period.key;
        auto *tile = new SelectablePanel([this, key = period.key] { m_model->selectPeriod(key); });
        tile->setObjectName(QStringLiteral("period_") + period.key);
        tile->setAccessibleName(period.labelText());
        tile->setFill(selected ? &SchemeColors::primaryContainer
                               : &SchemeColors::surfaceContainerLow);
        tile->setBorder(selected ? &SchemeColors::primary : &SchemeColors::outlineVariant,
                        selected ? 2 : 1);
        const SchemeRole text =
            selected ? &SchemeColors::onPrimaryContainer : &SchemeColors::onSurface;
        // The badge beside the label where both fit, else under it.
        auto *label = new WrapRow(6);
        label->addWidget(plainLabel(period.labelText(), theme.titleSmall().withColor(text)));
        // Only the period with key "year_price" gets the recommendation badge.
        if (period.key == QLatin1String("year_price"))
            label->addWidget(new Pill(appLocalizations.planDetailRecommended(), std::nullopt,
                                      &SchemeColors::onTertiaryContainer,
                                      &SchemeColors::tertiaryContainer));
        auto *labelRow = new QHBoxLayout;
        labelRow->addWidget(label);
        labelRow->addStretch(1);
        tile->column()->addLayout(labelRow);
        // A period that has no price in the plan is shown with a price of 0.
        const double price = periodPrice(m_model->plan(), period.key).value_or(0);
        tile->column()->addWidget(plainLabel(periodPriceText(period.key, price),
                                             theme.titleMedium().toBold().withColor(text)));
        grid->addWidget(tile, int(i / 2), int(i % 2));
    }
    m_periodsBox->addLayout(grid);
    refocusChild(this, focused);
}

void PurchaseDetailPage::rebuildCoupon()
{
    const QString name = m_model->appliedCouponName();
    const bool applied = m_model->appliedCoupon().has_value();
    // The label's text is set even while it is hidden, so it is already right when a coupon gets
    // applied.
    m_couponApplied->setVisible(applied);
    m_couponApplied->setText(QStringLiteral("✓ ") + appLocalizations.planDetailCouponApplied(name));
    // While a coupon check is running the button is disabled and shows the verifying text, which
    // blocks a second request.
    m_verify->setEnabled(!m_model->isCheckingCoupon());
    m_verify->setText(m_model->isCheckingCoupon() ? appLocalizations.planDetailVerifying()
                                                  : appLocalizations.planDetailVerify());
}

void PurchaseDetailPage::rebuildSummary()
{
    clearRebuiltLayout(m_summaryBox);
    Theme &theme = Theme::instance();
    // Until a period has been chosen, every amount in the summary shows "--" instead of a number.
    const bool chosen = m_model->selectedPeriod().has_value();
    const PaymentSummary summary = m_model->summary();
    auto line = [&](const QString &label, const QString &value, bool strong) {
        auto *row = new QHBoxLayout;
        const TextStyle style = strong ? theme.titleMedium().toBold() : theme.bodyMedium();
        row->addWidget(plainLabel(label, style));
        row->addStretch(1);
        auto *shown = plainLabel(value, style);
        // Only the payable row gets an object name; the other value labels get an empty one.
        shown->setObjectName(strong ? QStringLiteral("summaryPayable") : QString());
        row->addWidget(shown);
        m_summaryBox->addLayout(row);
    };
    const QString none = QStringLiteral("--");
    // The order amount and the discount are given in cents and shown with yuanText(), while the
    // payable amount below is given in yuan and shown with priceFormat().
    line(appLocalizations.planDetailOrderAmount(), chosen ? yuanText(summary.originalCents) : none,
         false);
    line(appLocalizations.planDetailDiscount(), chosen ? yuanText(summary.discountCents) : none,
         false);
    auto *divider = listDivider();
    divider->setObjectName(QStringLiteral("summaryDivider"));
    m_summaryBox->addWidget(divider);
    line(appLocalizations.amountPayable(),
         chosen ? QStringLiteral("¥") + priceFormat(summary.finalPriceYuan) : none, true);
}

void PurchaseDetailPage::rebuildBottom()
{
    clearRebuiltLayout(m_bottomText);
    Theme &theme = Theme::instance();
    const bool chosen = m_model->selectedPeriod().has_value();
    const PaymentSummary summary = m_model->summary();
    m_bottomText->addWidget(plainLabel(chosen ? appLocalizations.amountPayable()
                                              : appLocalizations.planDetailSelectPeriodHint(),
                                       theme.labelMedium().toLight()));
    auto *amount = plainLabel(chosen ? QStringLiteral("¥") + priceFormat(summary.finalPriceYuan)
                                     : QStringLiteral("--"),
                              theme.titleLarge().toBold().withColor(&SchemeColors::primary));
    amount->setObjectName(QStringLiteral("bottomAmount"));
    m_bottomText->addWidget(amount);
    // The "saved" line is added only once a period is chosen and the discount is above zero.
    if (chosen && summary.discountCents > 0)
        m_bottomText->addWidget(
            plainLabel(appLocalizations.planDetailSaved(cenToYuanStr(summary.discountCents)),
                       theme.labelSmall().withColor(&SchemeColors::tertiary)));
    // Whether the button is enabled is left to the model; while a purchase is running the button
    // shows an ellipsis in place of its label.
    m_buy->setEnabled(m_model->canBuy());
    m_buy->setText(m_model->isBuying() ? QStringLiteral("…") : appLocalizations.planDetailBuyNow());
}

} // namespace ovra
