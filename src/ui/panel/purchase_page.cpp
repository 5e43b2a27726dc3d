/*
 * Builds the plans page as a two-pane stack: pane 0 is a loading pane and pane 1 is a scrollable
 * column with pull-to-refresh. Every change signal from the plans view model calls refresh(), and
 * a language change calls refresh(true). refresh() chooses between loading, session-expired and
 * plans. It rebuilds the column only when that choice changes, then passes keys to three keyed
 * card groups (header, plan cards, empty note), which sit in that order before a trailing stretch.
 * Each plan card, and each of its two buttons, opens the plan detail sub-page through openPlan.
 */
#include "ui/panel/purchase_page.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "viewmodel/account/plans_view_model.h"
#include "ui/panel/purchase_pages.h"
#include "ui/panel/purchase_widgets.h"
#include "ui/shell/page_registry.h"
#include "ui/widgets/filled_button.h"
#include "ui/widgets/localized_page.h"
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
    // Gaining focus draws a 2 px primary border before the base class handles the event, so
    // keyboard focus can be seen on the card.
    void focusInEvent(QFocusEvent *event) override
    {
        setBorder(&SchemeColors::primary, 2);
        SelectablePanel::focusInEvent(event);
    }
    // Losing focus removes the border, which returns the card to its unfocused look.
    void focusOutEvent(QFocusEvent *event) override
    {
        setBorder(std::nullopt);
        SelectablePanel::focusOutEvent(event);
    }
};

} // namespace

// The view model gets the moved purchase context; its changed and snackBar signals are connected
// at the end of the constructor.
PurchasePage::PurchasePage(PageRegistry &registry, PurchaseContext context, QWidget *parent)
    : QWidget(parent)
    , m_registry(registry)
    , m_model(new PlansViewModel(std::move(context), this))
{
    // The orders button goes into the scaffold's actions and pushes the "orders" sub-page on this
    // page's navigator.
    auto *orders =
        new FilledButton(&AppLocalizations::purchaseOrderRecord, FilledButton::Style::tonal);
    orders->setObjectName(QStringLiteral("ordersButton"));
    connect(orders, &QAbstractButton::clicked, this,
            [this] { m_registry.pushSubPage(Navigator::of(this), QStringLiteral("orders")); });

    // Pane order matters: refresh() shows index 0 only while loading and index 1 for both the
    // session-expired block and the plans.
    m_stack = new QStackedWidget;
    m_stack->addWidget(loadingPane());

    m_content = new QWidget;
    // Every body widget is added to this column, which sits inside the scroll area and is cleared
    // and refilled by refresh().
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(16, 8, 16, 16);
    m_column->setSpacing(12);
    m_scroll = scrollColumn(m_content);
    m_scroll->setObjectName(QStringLiteral("plansList"));
    // The header, the plans (or the empty note), then the stretch.
    m_header = std::make_unique<KeyedCards<HeaderKey>>(m_column, [] { return 0; });
    // Each group is given a lambda that returns where its first card goes. Cards come after
    // however many header cards there are, and the empty note comes after header plus cards.
    // Example: 1 header card and 3 plan cards put the empty note at index 4.
    m_cards =
        std::make_unique<KeyedCards<shop::Plan>>(m_column, [this] { return m_header->size(); });
    m_empty = std::make_unique<KeyedCards<bool>>(
        m_column, [this] { return m_header->size() + m_cards->size(); });
    m_stack->addWidget(m_scroll);
    // The task captures a QPointer, so a pull that finishes after the model is gone skips the
    // fetch rather than calling into a destroyed object.
    m_pull = new PullToRefresh(m_scroll,
                               [model = QPointer<PlansViewModel>(m_model)]() -> QCoro::Task<void> {
                                   if (model)
                                       co_await model->fetchPlansFromNetwork();
                               });

    CommonScaffold::Props props;
    props.title = appLocalizations.purchaseTitle();
    props.actions = {orders};
    props.body = m_stack;
    // Only the scaffold goes into the page's own zero-margin layout, and the stack becomes its
    // body.
    auto *scaffold = new CommonScaffold(props, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);

    // A plain refresh rebuilds only what changed; the keyed groups compare keys against what they
    // last showed.
    connect(m_model, &PlansViewModel::changed, this, [this] { refresh(); });
    connect(m_model, &PlansViewModel::snackBar, this,
            [this](const QString &text) { SnackBar::show(this, text); });
    // Title and orders label are set again by hand, and refresh(true) rebuilds every card, because
    // the cards hold text that was translated when they were built.
    followLanguageChanges(this, [this, scaffold, orders] {
        scaffold->setTitle(appLocalizations.purchaseTitle());
        orders->setText(appLocalizations.purchaseOrderRecord());
        refresh(true);
    });
    // m_body starts as none, so this first call always counts as a body change and builds the
    // column.
    refresh();
}

PurchasePage::~PurchasePage() = default;

// Signed out gives a default key, so all signed-out states compare equal and the header is not
// rebuilt between them. Signed in, a change in plan name, traffic or expiry text makes a new key
// and a new header card.
PurchasePage::HeaderKey PurchasePage::headerKey() const
{
    if (!m_model->isSignedIn())
        return {};
    return {true, m_model->currentPlanName(), m_model->trafficText(), m_model->expiryText()};
}

// Loading wins over session-expired, which wins over plans. Example: a model that is loading and
// also has an expired session shows pane 0.
void PurchasePage::refresh(bool all)
{
    const Body body = m_model->isLoading()          ? Body::loading
                      : m_model->isSessionExpired() ? Body::sessionExpired
                                                    : Body::plans;
    m_stack->setCurrentIndex(body == Body::loading ? 0 : 1);
    // A body switch, or all, drops every keyed card and whatever else the column holds before it
    // is laid out again. Session-expired fills the column with one block given stretch 1. Plans
    // adds only the trailing stretch, and the keyed groups insert in front of it. Loading leaves
    // the column empty.
    if (all || body != m_body) {
        m_header->clear();
        m_cards->clear();
        m_empty->clear();
        clearRebuiltLayout(m_column);
        m_body = body;
        if (body == Body::sessionExpired)
            m_column->addWidget(sessionExpiredBlock(), 1);
        else if (body == Body::plans)
            m_column->addStretch(1);
    }
    // Header, cards and empty note exist only in the plans body; the other bodies are complete
    // after the rebuild above.
    if (body != Body::plans)
        return;
    // The header always has exactly one key here. The builder ignores the key and reads the model
    // directly, which matches because the key was made from the same model state.
    m_header->show(std::optional<HeaderKey>(headerKey()),
                   [this](const HeaderKey &) { return headerCard(); });
    const auto &plans = m_model->plans();
    // An absent list and an empty list both count as no plans. They pass an empty vector to the
    // cards and the key true to the empty note.
    const bool any = plans && !plans->empty();
    m_cards->show(any ? *plans : std::vector<shop::Plan>(),
                  [this](const shop::Plan &plan) { return planCard(plan); });
    // The empty note gets a key only when there are no plans, so it appears and disappears as the
    // list empties or fills.
    m_empty->show(any ? std::nullopt : std::optional<bool>(true), [](const bool &) -> QWidget * {
        auto *empty =
            new NullStatus(appLocalizations.purchaseNoPlanData(), dataEmptyIllustration());
        empty->setObjectName(QStringLiteral("plansEmpty"));
        empty->setMinimumHeight(320);
        return empty;
    });
}

// A stretch of 1 above and 2 below sets the lock, notice and button above the vertical centre. The
// 320 px minimum height keeps the block tall enough on a short list.
QWidget *PurchasePage::sessionExpiredBlock()
{
    Theme &theme = Theme::instance();
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("plansSessionExpired"));
    auto *column = new QVBoxLayout(box);
    column->setSpacing(16);
    column->addStretch(1);
    column->addWidget(new GlyphView(MaterialIcon::lock, &SchemeColors::onSurfaceVariant, 56), 0,
                      Qt::AlignHCenter);
    auto *text = plainLabel(&AppLocalizations::sessionExpiredNotice, theme.bodyLarge());
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    auto *signIn = new FilledButton(&AppLocalizations::appSignInNow, FilledButton::Style::filled);
    signIn->setObjectName(QStringLiteral("plansSignInAgain"));
    // Sign-in goes straight to the model's signInAgain slot; the page only reacts to the state
    // change that follows.
    connect(signIn, &QAbstractButton::clicked, m_model, &PlansViewModel::signInAgain);
    column->addWidget(signIn, 0, Qt::AlignHCenter);
    column->addStretch(2);
    box->setMinimumHeight(320);
    return box;
}

// Built on the primary-container fill. Signed out, it returns early with a lock, a prompt and a
// go-to-sign-in button that calls the model's pleaseSignIn. Signed in, it shows a caption, the
// current plan name and two chips with traffic and expiry.
QWidget *PurchasePage::headerCard()
{
    Theme &theme = Theme::instance();
    auto *card = new RoundedPanel;
    card->setObjectName(QStringLiteral("plansHeader"));
    card->setFill(&SchemeColors::primaryContainer);
    QVBoxLayout *column = card->column();
    if (!m_model->isSignedIn()) {
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(new GlyphView(MaterialIcon::lock, &SchemeColors::onPrimaryContainer, 28));
        auto *prompt = plainLabel(&AppLocalizations::purchaseLoginPrompt,
                                  theme.bodyLarge().withColor(&SchemeColors::onPrimaryContainer));
        prompt->setWordWrap(true);
        row->addWidget(prompt, 1);
        auto *signIn =
            new FilledButton(&AppLocalizations::purchaseGoLogin, FilledButton::Style::text);
        signIn->setObjectName(QStringLiteral("plansSignIn"));
        // On the tinted card the text takes the colour made for that tint.
        followTheme(signIn, [signIn] {
            signIn->setForeground(Theme::instance().colors().onPrimaryContainer);
        });
        connect(signIn, &QAbstractButton::clicked, m_model, &PlansViewModel::pleaseSignIn);
        row->addWidget(signIn);
        column->addLayout(row);
        return card;
    }
    column->addWidget(plainLabel(&AppLocalizations::purchaseCurrentPlan,
                                 theme.labelLarge().withColor(&SchemeColors::onPrimaryContainer)));
    auto *name =
        plainLabel(m_model->currentPlanName(),
                   theme.titleLarge().toBold().withColor(&SchemeColors::onPrimaryContainer));
    name->setObjectName(QStringLiteral("currentPlanName"));
    column->addWidget(name);
    // The chips wrap in a flow box with an 8 px gap, and their surface fill stands out against the
    // tinted card.
    auto *chips = new FlowBox(8);
    const SchemeRole chipFill = &SchemeColors::surface;
    chips->addWidget(new Pill(appLocalizations.purchaseTrafficInfo(m_model->trafficText()),
                              MaterialIcon::dataUsage, &SchemeColors::onSurface, chipFill));
    chips->addWidget(new Pill(m_model->expiryText(), MaterialIcon::calendarToday,
                              &SchemeColors::onSurface, chipFill));
    column->addWidget(chips);
    return card;
}

// The plan is captured by value, so the card, the details button and the choose button all open
// the plan the card was built for, even after the model's list has changed.
QWidget *PurchasePage::planCard(const shop::Plan &plan)
{
    Theme &theme = Theme::instance();
    auto *card = new PlanCardFrame([this, plan] { openPlan(plan); });
    card->setObjectName(QStringLiteral("planCard"));
    card->setAccessibleName(plan.shownName());
    card->setFill(&SchemeColors::surfaceContainerLow);
    QVBoxLayout *column = card->column();

    auto *top = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(plainLabel(plan.shownName(), theme.titleMedium().toBold()));
    // The badge is added only for plans that the view model marks as yearly recommended.
    if (PlansViewModel::isYearlyRecommended(plan)) {
        auto *badge =
            new Pill(appLocalizations.purchaseYearlyRecommended(), std::nullopt,
                     &SchemeColors::onTertiaryContainer, &SchemeColors::tertiaryContainer);
        titles->addWidget(badge, 0, Qt::AlignLeft);
    }
    // The description is shown only for present, non-empty content, and its height is capped at
    // two lines plus 2 px. Example: with a line spacing of 18 px the cap is 38 px.
    if (plan.content && !plan.content->isEmpty()) {
        auto *description = plainLabel(*plan.content, theme.bodyMedium().toLight());
        description->setWordWrap(true);
        description->setMaximumHeight(description->fontMetrics().lineSpacing() * 2 + 2);
        titles->addWidget(description);
    }
    top->addLayout(titles, 1);
    // The price column is added only when the view model can give a lowest price; without one the
    // titles take the whole row.
    if (const std::optional<QString> lowest = PlansViewModel::lowestPriceText(plan)) {
        auto *priceBox = new QVBoxLayout;
        priceBox->setSpacing(0);
        auto *price =
            plainLabel(*lowest, theme.titleLarge().toBold().withColor(&SchemeColors::primary));
        price->setAlignment(Qt::AlignRight);
        priceBox->addWidget(price);
        auto *from = plainLabel(&AppLocalizations::purchaseFrom, theme.labelSmall().toLight());
        from->setAlignment(Qt::AlignRight);
        priceBox->addWidget(from);
        top->addLayout(priceBox);
    }
    column->addLayout(top);

    // The traffic, speed and device facts always appear, as text from the view model's chip
    // helpers.
    auto *facts = new FlowBox(8);
    const SchemeRole factFill = &SchemeColors::secondaryContainer;
    facts->addWidget(new Pill(PlansViewModel::trafficChip(plan), MaterialIcon::dataUsage,
                              &SchemeColors::onSecondaryContainer, factFill));
    facts->addWidget(new Pill(PlansViewModel::speedChip(plan), MaterialIcon::speed,
                              &SchemeColors::onSecondaryContainer, factFill));
    facts->addWidget(new Pill(PlansViewModel::deviceChip(plan), MaterialIcon::lan,
                              &SchemeColors::onSecondaryContainer, factFill));
    column->addWidget(facts);

    // The per-period price row is skipped when the view model returns no price texts.
    const QStringList prices = PlansViewModel::priceChips(plan);
    if (!prices.isEmpty()) {
        auto *priceRow = new FlowBox(8);
        for (const QString &text : prices)
            priceRow->addWidget(new Pill(text, std::nullopt, &SchemeColors::onSurface,
                                         &SchemeColors::surface, &SchemeColors::outlineVariant));
        column->addWidget(priceRow);
    }

    // The leading stretch pushes both buttons to the right; they do the same thing as a click on
    // the card.
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *details =
        new FilledButton(&AppLocalizations::purchaseViewDetail, FilledButton::Style::text);
    connect(details, &QAbstractButton::clicked, this, [this, plan] { openPlan(plan); });
    buttons->addWidget(details);
    auto *choose =
        new FilledButton(&AppLocalizations::purchaseSelectPlan, FilledButton::Style::filled);
    choose->setObjectName(QStringLiteral("choosePlan"));
    connect(choose, &QAbstractButton::clicked, this, [this, plan] { openPlan(plan); });
    buttons->addWidget(choose);
    column->addLayout(buttons);
    return card;
}

// Delegates to openPlanDetail, which pushes the "planDetail" sub-page with this plan onto the
// page's navigator.
void PurchasePage::openPlan(const shop::Plan &plan)
{
    openPlanDetail(this, m_registry, plan);
}

} // namespace ovra
