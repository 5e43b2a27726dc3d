/*
 * Builds the proxies page: a view model made from the page context, a body that stacks the tab
 * view over the list view, the app bar with search, the adjust button and a popup menu, and a
 * floating test button. The model's type picks which view and which actions are shown, both at
 * construction and on each type change. The search text goes straight to the model's query. Card
 * text heights are measured from the theme and handed to the model, again on each theme change.
 * The model is marked active while the page is shown and inactive while it is hidden.
 */
#include "ui/proxies/proxies_view.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include "common/async.h"
#include "l10n/app_localizations.h"
#include "ui/proxies/providers_view.h"
#include "ui/proxies/proxies_items_view.h"
#include "ui/proxies/proxies_list_view.h"
#include "ui/proxies/proxies_setting.h"
#include "ui/proxies/proxies_tab_view.h"
#include "ui/proxies/proxy_card_delegate.h"
#include "ui/shell/page_registry.h"
#include "ui/widgets/localized_page.h"
#include "ui/widgets/null_status.h"
#include "ui/widgets/popup.h"
#include "ui/widgets/scaffold.h"
#include "ui/widgets/sheet.h"
#include "ui/widgets/theme.h"
#include "viewmodel/proxies/proxies_view_model.h"
#include "ui/widgets/kit_style.h"

namespace ovra::ui {

ProxiesIconButton::ProxiesIconButton(MaterialIcon icon, LocalText name, QWidget *parent)
    : RoundIconButton(icon, 20, 10, parent)
{
    // The name is moved into the lambda so it can be read again in the new language; apply runs
    // once now and then on each language change.
    const auto apply = [this, name = std::move(name)] {
        setAccessibleName(name.text());
        setToolTip(name.text());
    };
    apply();
    followLanguageChanges(this, apply);
    // Focus from the keyboard only, so the ring never lingers after a click.
    setFocusPolicy(Qt::TabFocus);
}

DelayTestButton::DelayTestButton(std::function<QCoro::Task<>()> onClick, QWidget *parent)
    : KitButton(parent)
    , m_onClick(std::move(onClick))
    , m_animation(new QVariantAnimation(this))
{
    const auto name = [this] { setAccessibleName(appLocalizations.delay()); };
    name();
    followLanguageChanges(this, name);
    // Forward runs the scale from 1 to 0, shrinking the button away; Backward brings it back from
    // wherever it stands to 1.
    m_animation->setDuration(400);
    m_animation->setStartValue(1.0);
    m_animation->setEndValue(0.0);
    m_animation->setEasingCurve(QEasingCurve::InOutBack);
    // InOutBack overshoots past both ends, so the value is clamped to 0..1.2: the button can swell
    // slightly above full size but never takes a negative scale.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_scale = std::clamp(value.toDouble(), 0.0, 1.2);
        update();
    });
    // The click does not wait for the test; the coroutine runs on its own under the name
    // "delayTest".
    connect(this, &QAbstractButton::clicked, this,
            [this] { runDetached(healthcheck(), QStringLiteral("delayTest")); });
}

QSize DelayTestButton::sizeHint() const
{
    return QSize(56, 56);
}

QCoro::Task<> DelayTestButton::healthcheck()
{
    // A click while a test is in flight, or while the button is still shrinking or growing back,
    // starts nothing, so only one test runs at a time.
    if (m_running || m_animation->state() == QAbstractAnimation::Running)
        co_return;
    m_running = true;
    // The button may be destroyed while onClick is suspended; after the await, members are touched
    // only if it still exists.
    QPointer<DelayTestButton> self(this);
    m_animation->setDirection(QAbstractAnimation::Forward);
    m_animation->start();
    setEnabled(false);
    co_await m_onClick();
    if (!self)
        co_return;
    m_running = false;
    setEnabled(true);
    m_animation->setDirection(QAbstractAnimation::Backward);
    // If the test ends within the 400 ms shrink, reversing the direction turns the running
    // animation around in place, so start is called only when nothing is running.
    if (m_animation->state() != QAbstractAnimation::Running)
        m_animation->start();
}

void DelayTestButton::paintEvent(QPaintEvent *)
{
    // At this scale the button is fully shrunk away and nothing is painted.
    if (m_scale <= 0.01)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Opacity follows the scale but is capped at 1, so the overshoot above 1 enlarges the button
    // without changing its opacity.
    painter.setOpacity(std::min(1.0, m_scale));
    const SchemeColors &c = theme().colors();
    // Drawing happens around the widget's centre, so the 56×56 box matches sizeHint and scaling
    // shrinks it towards the middle.
    painter.translate(rect().center());
    painter.scale(m_scale, m_scale);
    const QRectF box(-28, -28, 56, 56);
    painter.setPen(Qt::NoPen);
    // A shadow: the same shape moved 2 px down in translucent black, painted before the fill
    // covers all of it except the lower edge.
    painter.setBrush(withAlpha(Qt::black, 40));
    painter.drawRoundedRect(box.translated(0, 2), 16, 16);
    QPainterPath shape;
    shape.addRoundedRect(box, 16, 16);
    painter.fillPath(shape, c.primaryContainer);
    paintStateLayer(painter, shape, c.onPrimaryContainer);
    QPainterPath ring;
    ring.addRoundedRect(box.adjusted(1, 1, -1, -1), 15, 15);
    paintFocusRing(painter, ring);
    material_icons::paint(painter, MaterialIcon::networkPing, QRectF(-12, -12, 24, 24),
                          c.onPrimaryContainer);
}

ProxiesView::ProxiesView(const PageContext &context, QWidget *parent)
    : QWidget(parent)
    , m_vm(new ProxiesViewModel(context.state, this))
{
    // Heights are handed to the model before any child view is created.
    applyHeights();
    auto *body = new QWidget;
    m_stack = new QStackedLayout(body);
    m_tabView = new ProxiesTabView(m_vm);
    m_listView = new ProxiesListView(m_vm);
    // The tab view is the stack's first page and the list view its second; applyType chooses
    // between them.
    m_stack->addWidget(m_tabView);
    m_stack->addWidget(m_listView);

    m_adjust = new ProxiesIconButton(MaterialIcon::adjust, &AppLocalizations::proxyGroup);
    connect(m_adjust, &QAbstractButton::clicked, this,
            [this] { m_tabView->scrollToGroupSelected(); });
    // The first factory makes the trigger button, which opens the menu 20 px below its origin; the
    // second builds the menu and checks hasProviders whenever it runs, so the providers entry
    // appears only when the model has providers at that time.
    m_menu = new CommonPopupBox(
        [this](CommonPopupBox::Open open) -> QWidget * {
            auto *button = new ProxiesIconButton(MaterialIcon::moreVert, &AppLocalizations::more);
            button->setObjectName(QStringLiteral("proxiesMoreButton"));
            connect(button, &QAbstractButton::clicked, button, [open] { open(QPointF(0, 20)); });
            return button;
        },
        [this]() -> QWidget * {
            const SchemeColors &c = theme().colors();
            QList<PopupMenuItemData> items;
            items.append({&AppLocalizations::settings,
                          [this] { openSettings(); },
                          material_icons::icon(MaterialIcon::tune, c.onSurface),
                          {}});
            if (m_vm->hasProviders())
                items.append({&AppLocalizations::providers,
                              [this] { openProviders(); },
                              material_icons::icon(MaterialIcon::poll, c.onSurface),
                              {}});
            return new CommonPopupMenu(items);
        });
    m_fab = new DelayTestButton([this]() -> QCoro::Task<> {
        // The tab view is held by a QPointer: if it no longer exists nothing is awaited and the
        // button comes back at once.
        QPointer<ProxiesTabView> tabs = m_tabView;
        if (tabs)
            co_await tabs->delayTestCurrentGroup();
    });

    CommonScaffold::Props props;
    props.body = body;
    props.title = appLocalizations.proxies();
    props.floatingActionButton = m_fab;
    props.searchState = AppBarSearchState{
        ViewCallback<const QString &>(this, &ProxiesView::onSearch), true, std::nullopt};
    props.avoidBottomInset = false;
    m_scaffold = new CommonScaffold(props, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scaffold);

    // applyType runs on every type change and once below, so the first state matches the model
    // before any signal arrives.
    connect(m_vm, &ProxiesViewModel::typeChanged, this, &ProxiesView::applyType);
    connect(m_vm, &ProxiesViewModel::pageLeft, this, [this] { m_scaffold->handleExitSearching(); });
    connect(&theme(), &Theme::changed, this, &ProxiesView::applyHeights);
    followLanguageChanges(this, [this] {
        m_scaffold->setTitle(appLocalizations.proxies());
    });
    applyType();
}

ProxiesView::~ProxiesView() = default;

void ProxiesView::applyHeights()
{
    m_vm->setTextHeights(ProxyCardDelegate::measure());
}

void ProxiesView::applyType()
{
    // Tabs show the adjust button and the menu; the list shows only the menu, and the adjust and
    // test buttons are hidden.
    const bool tab = m_vm->type() == ProxiesType::tab;
    m_stack->setCurrentWidget(tab ? static_cast<QWidget *>(m_tabView) : m_listView);
    m_scaffold->setActions(tab ? QList<QWidget *>{m_adjust, m_menu} : QList<QWidget *>{m_menu});
    m_adjust->setVisible(tab);
    m_fab->setVisible(tab);
}

void ProxiesView::onSearch(const QString &text)
{
    m_vm->setQuery(text);
}

// Follows the same hasProviders condition as the popup menu, so the texts listed here match its
// items.
QStringList ProxiesView::menuEntries() const
{
    QStringList entries{appLocalizations.settings()};
    if (m_vm->hasProviders())
        entries << appLocalizations.providers();
    return entries;
}

void ProxiesView::openSettings()
{
    // The sheet factory captures a guarded pointer to the model rather than this page.
    QPointer<ProxiesViewModel> vm = m_vm;
    showSheet(
        this,
        [vm](QWidget *, SheetType type) -> QWidget * {
            return new AdaptiveSheetScaffold(type, new ProxiesSetting(vm),
                                             &AppLocalizations::settings);
        },
        SheetProps{true});
}

void ProxiesView::openProviders()
{
    // The context is copied by value into the factory, so the providers view keeps its own copy.
    const ViewModelContext context = m_vm->context();
    showExtend(this, [context](QWidget *, SheetType type) -> QWidget * {
        return new ProvidersView(context, type);
    });
}

void ProxiesView::showEvent(QShowEvent *event)
{
    m_vm->setActive(true);
    QWidget::showEvent(event);
}

void ProxiesView::hideEvent(QHideEvent *event)
{
    m_vm->setActive(false);
    QWidget::hideEvent(event);
}

} // namespace ovra::ui
