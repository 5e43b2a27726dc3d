/*
 * Builds the plans page: a header card with the account's plan, one card per plan on sale, and an
 * orders button in the scaffold. A stacked widget switches between a loading pane and a scrolled
 * column, and rebuild() empties and refills that column from the PlansViewModel each time the
 * model or the theme changes. Pull-to-refresh asks the model to fetch plans from the network, and
 * the model's changed signal then triggers the rebuild. Each plan card, and each of its two
 * buttons, opens the plan's detail page through the page registry.
 */
#include "ui/panel/plans_page.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "panel/plans_view_model.h"
#include "ui/panel/purchase_pages.h"
#include "ui/panel/purchase_widgets.h"
#include "ui/shell/page_registry.h"
#include "ui/widgets/filled_button.h"
#include "ui/widgets/null_status.h"
#include "ui/widgets/pull_to_refresh.h"
#include "ui/widgets/scaffold.h"
#include "ui/widgets/scaffold_navigator.h"
#include "ui/widgets/snack_bar.h"

namespace ovra {

using namespace ui;

namespace {

// A plan card: the whole card opens the plan; its two buttons too. Focus also shows as a border.
class PlanCardFrame : public SelectablePanel
{
public:
    using SelectablePanel::SelectablePanel;

protected:
    // Draws a 2-pixel border in the theme's primary colour while the card has keyboard focus, then
    // lets the base class do its own focus handling.
    void focusInEvent(QFocusEvent *event) override
    {
        setBorder(Theme::instance().colors().primary, 2);
        SelectablePanel::focusInEvent(event);
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        // Clears the focus border so that only the focused card shows one.
        setBorder(std::nullopt);
        SelectablePanel::focusOutEvent(event);
    }
};

} // namespace

PlansPage::PlansPage(PageRegistry &registry, PurchaseContext context, QWidget *parent)
    : QWidget(parent)
    , m_registry(registry)
    , m_model(new PlansViewModel(std::move(context), this))
{
    auto *orders = new FilledButton(appLocalizations.purchaseOrderRecord(),
                                    FilledButton::Style::tonal);
    orders->setObjectName(QStringLiteral("ordersButton"));
    connect(orders, &QAbstractButton::clicked, this, [this] {
        // The orders page is pushed onto the navigator that holds this page, looked up at click
        // time.
        m_registry.pushSubPage(Navigator::of(this), QStringLiteral("orders"));
    });

    m_stack = new QStackedWidget;
    // Index 0 is the loading pane and index 1 the scroll area; rebuild() relies on this order.
    m_stack->addWidget(loadingPane());

    m_content = new QWidget;
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(16, 8, 16, 16);
    m_column->setSpacing(12);
    m_scroll = scrollColumn(m_content);
    m_scroll->setObjectName(QStringLiteral("plansList"));
    m_stack->addWidget(m_scroll);
    // The refresh callback holds a QPointer to the model, so if the model is gone by the time of a
    // refresh it finishes without fetching.
    m_pull = new PullToRefresh(m_scroll, [model = QPointer<PlansViewModel>(m_model)]()
                                             -> QCoro::Task<void> {
        if (model)
            co_await model->fetchPlansFromNetwork();
    });

    CommonScaffold::Props props;
    props.title = appLocalizations.purchaseTitle();
    props.actions = {orders};
    props.body = m_stack;
    auto *scaffold = new CommonScaffold(props, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);

    connect(m_model, &PlansViewModel::changed, this, &PlansPage::rebuild);
    connect(m_model, &PlansViewModel::snackBar, this,
            [this](const QString &text) { SnackBar::show(this, text); });
    // Colours and fonts are read while the widgets are built, so a theme change has to rebuild
    // everything to show the new values.
    connect(&Theme::instance(), &Theme::changed, this, &PlansPage::rebuild);
    rebuild();
}

void PlansPage::rebuild()
{
    // The pane is switched before the early returns, so loading always shows the loading pane and
    // every other state shows the list.
    m_stack->setCurrentIndex(m_model->isLoading() ? 0 : 1);
    // The column is cleared even while loading, so stale cards never stay behind the loading pane.
    clearRebuiltLayout(m_column);
    if (m_model->isLoading())
        return;
    // An expired session replaces the whole list, header included, with a sign-in prompt that
    // stretches to fill the column.
    if (m_model->isSessionExpired()) {
        m_column->addWidget(sessionExpiredBlock(), 1);
        return;
    }
    m_column->addWidget(headerCard());
    const auto &plans = m_model->plans();
    // The plan list is optional: a missing list and an empty list both show the empty-state
    // illustration.
    if (plans && !plans->empty()) {
        for (const shop::Plan &plan : *plans)
            m_column->addWidget(planCard(plan));
    } else {
        auto *empty =
            new NullStatus(appLocalizations.purchaseNoPlanData(), dataEmptyIllustration());
        empty->setObjectName(QStringLiteral("plansEmpty"));
        empty->setMinimumHeight(320);
        m_column->addWidget(empty);
    }
    // The trailing stretch keeps short lists pinned to the top of the scroll area.
    m_column->addStretch(1);
}

QWidget *PlansPage::sessionExpiredBlock()
{
    Theme &theme = Theme::instance();
    const SchemeColors &colors = theme.colors();
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("plansSessionExpired"));
    auto *column = new QVBoxLayout(box);
    column->setSpacing(16);
    column->addStretch(1);
    column->addWidget(new GlyphView(MaterialIcon::lock, colors.onSurfaceVariant, 56), 0,
                      Qt::AlignHCenter);
    auto *text = plainLabel(appLocalizations.sessionExpiredNotice(), theme.bodyLarge());
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    auto *signIn = new FilledButton(appLocalizations.appSignInNow(), FilledButton::Style::filled);
    signIn->setObjectName(QStringLiteral("plansSignInAgain"));
    // The button calls straight into the model; the page only redraws when the model reports a
    // change.
    connect(signIn, &QAbstractButton::clicked, m_model, &PlansViewModel::signInAgain);
    column->addWidget(signIn, 0, Qt::AlignHCenter);
    column->addStretch(2);
    box->setMinimumHeight(320);
    return box;
}

QWidget *PlansPage::headerCard()
{
    Theme &theme = Theme::instance();
    const SchemeColors &colors = theme.colors();
    auto *card = new RoundedPanel;
    card->setObjectName(QStringLiteral("plansHeader"));
    card->setFill(colors.primaryContainer);
    QVBoxLayout *column = card->column();
    // Signed-out users see just a lock, a prompt and a sign-in button; the plan name, traffic and
    // expiry chips are built only for signed-in users.
    if (!m_model->isSignedIn()) {
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(new GlyphView(MaterialIcon::lock, colors.onPrimaryContainer, 28));
        auto *prompt = plainLabel(appLocalizations.purchaseLoginPrompt(),
                                  theme.bodyLarge().withColor(colors.onPrimaryContainer));
        prompt->setWordWrap(true);
        row->addWidget(prompt, 1);
        auto *signIn = new FilledButton(appLocalizations.purchaseGoLogin(),
                                        FilledButton::Style::text);
        signIn->setObjectName(QStringLiteral("plansSignIn"));
        connect(signIn, &QAbstractButton::clicked, m_model, &PlansViewModel::pleaseSignIn);
        row->addWidget(signIn);
        column->addLayout(row);
        return card;
    }
    column->addWidget(plainLabel(appLocalizations.purchaseCurrentPlan(),
                                 theme.labelLarge().withColor(colors.onPrimaryContainer)));
    auto *name = plainLabel(m_model->currentPlanName(),
                            theme.titleLarge().toBold().withColor(colors.onPrimaryContainer));
    name->setObjectName(QStringLiteral("currentPlanName"));
    column->addWidget(name);
    auto *chips = new FlowBox(8);
    const QColor chipFill = colors.surface;
    chips->addWidget(new Pill(appLocalizations.purchaseTrafficInfo(m_model->trafficText()),
                              MaterialIcon::dataUsage, colors.onSurface, chipFill));
    chips->addWidget(new Pill(m_model->expiryText(), MaterialIcon::calendarToday,
                              colors.onSurface, chipFill));
    column->addWidget(chips);
    return card;
}

QWidget *PlansPage::planCard(const shop::Plan &plan)
{
    Theme &theme = Theme::instance();
    const SchemeColors &colors = theme.colors();
    // The plan is captured by value, so the card's callback still has its data after the model's
    // list is replaced.
    auto *card = new PlanCardFrame([this, plan] { openPlan(plan); });
    card->setObjectName(QStringLiteral("planCard"));
    card->setAccessibleName(plan.name);
    card->setFill(colors.surfaceContainerLow);
    QVBoxLayout *column = card->column();

    auto *top = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(plainLabel(plan.name, theme.titleMedium().toBold()));
    // The recommendation badge is shown only for the plans that the model's rule selects.
    if (PlansViewModel::isYearlyRecommended(plan)) {
        auto *badge = new Pill(appLocalizations.purchaseYearlyRecommended(), std::nullopt,
                               colors.onTertiaryContainer, colors.tertiaryContainer);
        titles->addWidget(badge, 0, Qt::AlignLeft);
    }
    if (plan.content && !plan.content->isEmpty()) {
        auto *description = plainLabel(*plan.content, theme.bodyMedium().toLight());
        description->setWordWrap(true);
        // Caps the description at two lines plus 2 pixels of slack, so long texts are cut off
        // instead of making the card taller.
        description->setMaximumHeight(description->fontMetrics().lineSpacing() * 2 + 2);
        titles->addWidget(description);
    }
    top->addLayout(titles, 1);
    // The price column appears only when the model can name a lowest price; a plan without one
    // shows no price block.
    if (const std::optional<QString> lowest = PlansViewModel::lowestPriceText(plan)) {
        auto *priceBox = new QVBoxLayout;
        priceBox->setSpacing(0);
        auto *price = plainLabel(*lowest, theme.titleLarge().toBold().withColor(colors.primary));
        price->setAlignment(Qt::AlignRight);
        priceBox->addWidget(price);
        auto *from = plainLabel(appLocalizations.purchaseFrom(), theme.labelSmall().toLight());
        from->setAlignment(Qt::AlignRight);
        priceBox->addWidget(from);
        top->addLayout(priceBox);
    }
    column->addLayout(top);

    auto *facts = new FlowBox(8);
    const QColor factFill = colors.secondaryContainer;
    facts->addWidget(new Pill(PlansViewModel::trafficChip(plan), MaterialIcon::dataUsage,
                              colors.onSecondaryContainer, factFill));
    facts->addWidget(new Pill(PlansViewModel::speedChip(plan), MaterialIcon::speed,
                              colors.onSecondaryContainer, factFill));
    facts->addWidget(new Pill(PlansViewModel::deviceChip(plan), MaterialIcon::lan,
                              colors.onSecondaryContainer, factFill));
    column->addWidget(facts);

    // The row of per-period price chips is added only when the plan has at least one such price.
    const QStringList prices = PlansViewModel::priceChips(plan);
    if (!prices.isEmpty()) {
        auto *priceRow = new FlowBox(8);
        for (const QString &text : prices)
            priceRow->addWidget(
                new Pill(text, std::nullopt, colors.onSurface, colors.surface, colors.outlineVariant));
        column->addWidget(priceRow);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *details = new FilledButton(appLocalizations.purchaseViewDetail(),
                                     FilledButton::Style::text);
    // The details button, the choose button and the card itself all call openPlan() with the same
    // plan.
    connect(details, &QAbstractButton::clicked, this, [this, plan] { openPlan(plan); });
    buttons->addWidget(details);
    auto *choose = new FilledButton(appLocalizations.purchaseSelectPlan(),
                                    FilledButton::Style::filled);
    choose->setObjectName(QStringLiteral("choosePlan"));
    connect(choose, &QAbstractButton::clicked, this, [this, plan] { openPlan(plan); });
    buttons->addWidget(choose);
    column->addLayout(buttons);
    return card;
}

void PlansPage::openPlan(const shop::Plan &plan)
{
    openPlanDetail(this, m_registry, plan);
}

} // namespace ovra
