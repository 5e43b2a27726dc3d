/*
 * Builds the dashboard page: a scaffold with the title, a scrolling body holding the card grid,
 * the floating start button and the app-bar actions. Cards come from cardFor and are cached in
 * m_cards by member. Outside edit mode they sit in a plain Grid; in edit mode the same widgets
 * move into a SuperGrid wrapped in a pop scope, and the plain grid is deleted. The model's signals
 * drive every rebuild: the widget list, the columns, the core status and the edit mode. Saving
 * goes through saveArrangement, which waits for the edit grid's transform to finish before reading
 * its order.
 */
#include "ui/dashboard/dashboard_view.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "common/async.h"
#include "l10n/app_localizations.h"
#include "state/derived_notifiers.h"
#include "ui/dashboard/add_cards_sheet.h"
#include "ui/dashboard/start_button.h"
#include "ui/shell/page_registry.h"
#include "ui/widgets/localized_page.h"
#include "ui/widgets/fade_box.h"
#include "ui/widgets/frame_driver.h"
#include "ui/widgets/kit_button.h"
#include "ui/widgets/filled_button.h"
#include "ui/widgets/grid.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/pop_scope.h"
#include "ui/widgets/scaffold.h"
#include "ui/widgets/scroll.h"
#include "ui/widgets/sheet.h"
#include "ui/widgets/super_grid.h"
#include "ui/widgets/theme.h"
#include "ui/widgets/kit_style.h"

namespace ovra::ui {

namespace {

// Room at the bottom so the start button never covers the last card.
const QMargins kBodyMargin(16, 16, 16, 88);

// The same value serves both axes of both grids. applyColumns reads it again, so a theme change
// reaches grids that already exist.
double gridSpacing()
{
    return NumExt::ap(14);
}

// The core-status control: a check on green while connected, a spinner with "Connecting..."
// while connecting, a restart icon with "Disconnected" in the error colours.
class CoreStatusChip : public KitButton
{
public:
    // A chip keeps one status for its whole life: refreshCoreStatus builds a new chip on every
    // change. The ticker runs only while connecting, and when the label is empty (connected) the
    // accessible name falls back to the core-status text.
    explicit CoreStatusChip(CoreStatus status)
        : m_status(status)
        , m_spin(new FrameTicker(this))
    {
        setToolTip(appLocalizations.coreStatus());
        setAccessibleName(label().isEmpty() ? appLocalizations.coreStatus() : label());
        setObjectName(QString::fromStdString(enumName(status)));
        connect(m_spin, &FrameTicker::tick, this, [this] {
            // m_step runs from 0 to 89, and paintEvent turns the arc 4 degrees per step, so 90
            // steps make exactly 360 degrees and the wrap back to 0 shows no jump.
            m_step = (m_step + 1) % 90;
            update();
        });
        if (status == CoreStatus::connecting)
            m_spin->start();
    }

    // Connected has no label; the chip then shows only the check icon.
    QString label() const
    {
        switch (m_status) {
        case CoreStatus::connecting:
            return appLocalizations.connecting();
        case CoreStatus::disconnected:
            return appLocalizations.disconnected();
        case CoreStatus::connected:
            break;
        }
        return {};
    }

    // Connected is a 32 by 32 circle. Any other status is as wide as the fixed spacing plus the
    // label's advance, rounded up: a label 60 px wide gives 12+18+8+60+16 = 114, so the size is
    // 114 by 32.
    QSize sizeHint() const override
    {
        if (m_status == CoreStatus::connected)
            return {32, 32};
        const QFontMetricsF metrics(theme().labelLarge().font);
        return {int(std::ceil(12 + 18 + 8 + metrics.horizontalAdvance(label()) + 16)), 32};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const SchemeColors &c = theme().colors();
        QColor background = c.primary;
        QColor foreground = c.onPrimary;
        if (m_status == CoreStatus::connected) {
            background = QColor(0x4C, 0xAF, 0x50);
            foreground = Qt::white;
        } else if (m_status == CoreStatus::disconnected) {
            background = c.error;
            foreground = c.onError;
        }
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset keeps the antialiased edge inside the widget, and a corner radius
        // of half the height turns the rectangle into a pill.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(box, box.height() / 2, box.height() / 2);
        p.fillPath(shape, background);
        paintStateLayer(p, shape, foreground);
        // The chip is filled with the primary colour itself, so its ring takes the text colour.
        paintFocusRing(p, shape, c.onSurface);
        if (m_status == CoreStatus::connected) {
            // Insetting by 7 on every side leaves the check about 17 px square inside the 32 px
            // chip.
            material_icons::paint(p, MaterialIcon::check, box.adjusted(7, 7, -7, -7),
                                  foreground);
            return;
        }
        // The icon box sits 12 px from the left and is centred vertically: at a height of 32 its
        // top is at 8.
        const QRectF icon(12, (height() - 16) / 2.0, 16, 16);
        if (m_status == CoreStatus::connecting) {
            QPen pen(foreground, 2);
            pen.setCapStyle(Qt::RoundCap);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            // Qt arc angles are in sixteenths of a degree, and positive angles turn
            // counter-clockwise. A start angle that grows more negative with m_step therefore
            // turns the arc clockwise, and the 270-degree span leaves a 90-degree gap.
            p.drawArc(icon.adjusted(1, 1, -1, -1), -m_step * 4 * 16, 270 * 16);
        } else {
            material_icons::paint(p, MaterialIcon::restartAlt, icon, foreground);
        }
        p.setPen(foreground);
        p.setFont(theme().labelLarge().font);
        // The text starts 8 px after the icon's right edge, at x 36, and is centred vertically.
        p.drawText(QRectF(icon.right() + 8, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft,
                   label());
    }

private:
    CoreStatus m_status;
    FrameTicker *m_spin;
    int m_step = 0;
};

// A text-style button whose one name serves as accessible name, tooltip and object name. With a
// localized name, the object name therefore depends on the current language.
QAbstractButton *iconAction(MaterialIcon icon, const QString &name)
{
    auto *button = new FilledButton(icon, FilledButton::Style::text);
    button->setForeground(std::nullopt);
    button->setAccessibleName(name);
    button->setToolTip(name);
    button->setObjectName(name);
    return button;
}

} // namespace

// Builds the body, the action boxes and the scaffold first, then shows the current state, and only
// then connects the model's signals.
DashboardView::DashboardView(const PageContext &context, Services services, QWidget *parent)
    : QWidget(parent)
    , m_model(new DashboardViewModel(context.state, this))
    , m_registry(&context.registry)
    , m_services{context.state, services.detection, std::move(services.clientMemory)}
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    CommonScrollBar::install(scroll);
    // Tab goes to the cards; the scroll area brings the focused one into view.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto *content = new QWidget;
    m_bodyLayout = new QVBoxLayout(content);
    m_bodyLayout->setContentsMargins(kBodyMargin);
    m_bodyLayout->setSpacing(0);
    // The stretch goes in first, and the grids are inserted at index 0 above it, so the cards stay
    // at the top of the body.
    m_bodyLayout->addStretch(1);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);

    m_start = new StartButton(context.state, m_registry);
    // Both boxes start empty. rebuildActions and refreshCoreStatus fill them and replace their
    // child on each call.
    m_editBox = new FadeRotationScaleBox(nullptr, Qt::AlignCenter);
    m_statusBox = new FadeScaleBox(nullptr, Qt::AlignRight | Qt::AlignVCenter);
    m_addButton = iconAction(MaterialIcon::addCircle, appLocalizations.add());
    connect(m_addButton, &QAbstractButton::clicked, this, [this] { showAddSheet(); });
    // Ours until edit mode puts it in the app bar, so that it goes with the page either way.
    m_addHolder = new QWidget(this);
    m_addHolder->hide();
    auto *addLayout = new QVBoxLayout(m_addHolder);
    addLayout->setContentsMargins(0, 0, 0, 0);
    addLayout->addWidget(m_addButton);

    CommonScaffold::Props props;
    props.title = appLocalizations.dashboard();
    props.body = scroll;
    props.floatingActionButton = m_start;
    m_scaffold = new CommonScaffold(props, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scaffold);

    // These calls show the current figures right away instead of waiting for the first signal.
    refreshCoreStatus();
    rebuildGrid();
    rebuildActions();
    // In edit mode the edit grid holds the working order, so a list change does not rebuild the
    // plain grid. The add button's visibility is still recomputed, because the set of addable
    // widgets may have changed.
    connect(m_model, &DashboardViewModel::widgetsChanged, this, [this] {
        if (!m_model->editMode())
            rebuildGrid();
        m_addHolder->setVisible(m_model->editMode() && !m_model->addableWidgets().isEmpty());
    });
    connect(m_model, &DashboardViewModel::columnsChanged, this, [this] { applyColumns(); });
    connect(m_model, &DashboardViewModel::coreStatusChanged, this, [this] { refreshCoreStatus(); });
    connect(m_model, &DashboardViewModel::editModeChanged, this, [this] {
        if (m_model->editMode())
            enterEditGrid();
        else
            leaveEditGrid();
        rebuildActions();
    });
    // A theme change reapplies the columns, which also reads gridSpacing again.
    connect(&theme(), &Theme::changed, this, [this] { applyColumns(); });
    followLanguageChanges(this, [this] {
        m_scaffold->setTitle(appLocalizations.dashboard());
        refreshCoreStatus();
    });
}

DashboardView::DashboardView(const PageContext &context, QWidget *parent)
    : DashboardView(context, Services{}, parent)
{}

DashboardView::~DashboardView() = default;

Grid *DashboardView::grid() const
{
    return m_grid;
}

SuperGrid *DashboardView::editGrid() const
{
    return m_editGrid;
}

QWidget *DashboardView::cardFor(DashboardWidget widget)
{
    // operator[] inserts an empty QPointer for a new member. A card deleted elsewhere leaves a
    // null QPointer behind, so both cases build a fresh card.
    QPointer<QWidget> &slot = m_cards[widget];
    if (!slot)
        slot = buildDashboardCard(widget, m_services);
    return slot;
}

QWidget *DashboardView::card(DashboardWidget widget) const
{
    const auto found = m_cards.find(widget);
    // Never builds a card. It returns null both for a member never built and for one whose card
    // was deleted.
    return found == m_cards.end() ? nullptr : found->second.data();
}

std::optional<DashboardWidget> DashboardView::widgetOf(const QWidget *card) const
{
    // A linear scan; a null entry never matches, so a deleted card maps to no member.
    for (const auto &[widget, held] : m_cards)
        if (held && held == card)
            return widget;
    return std::nullopt;
}

QList<DashboardWidget> DashboardView::shownWidgets() const
{
    QList<DashboardWidget> shown;
    QList<GridItem> items;
    // Only one grid exists at a time, so the edit grid is checked first. Grid items that are not
    // cards of this page are skipped.
    if (m_editGrid)
        items = m_editGrid->currentItems();
    else if (m_grid)
        items = m_grid->children();
    for (const GridItem &item : items)
        if (const auto widget = widgetOf(item.child))
            shown.push_back(*widget);
    return shown;
}

// The plain grid is created once and placed at the top of the body. After setChildren, cards no
// longer listed are dropped from the cache, and the current columns and spacing are applied.
void DashboardView::rebuildGrid()
{
    QList<GridItem> items;
    for (DashboardWidget widget : m_model->widgets())
        items.push_back(GridItem{dashboardWidgetColumns(widget), std::nullopt, cardFor(widget)});
    if (!m_grid) {
        m_grid = new Grid(m_model->columns(), gridSpacing(), gridSpacing());
        m_bodyLayout->insertWidget(0, m_grid);
    }
    m_grid->setChildren(items);
    forgetRemovedCards();
    applyColumns();
}

void DashboardView::forgetRemovedCards()
{
    // A card that left the grid is deleted by it; a later add builds a new one.
    const QList<DashboardWidget> shown = shownWidgets();
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        // Also drops entries whose QPointer has gone null, so that cardFor builds those cards
        // again.
        if (!it->second || !shown.contains(it->first))
            it = m_cards.erase(it);
        else
            ++it;
    }
}

void DashboardView::enterEditGrid()
{
    SuperGrid::Options options;
    // Takes the same card widgets the plain grid held, through the cache, so no card is rebuilt
    // when edit mode starts.
    for (DashboardWidget widget : m_model->widgets())
        options.children.push_back(
            GridItem{dashboardWidgetColumns(widget), std::nullopt, cardFor(widget)});
    options.mainAxisSpacing = gridSpacing();
    options.crossAxisSpacing = gridSpacing();
    options.crossAxisCount = m_model->columns();
    // The guard ignores any call made while m_editGrid is unset: before the assignment below, or
    // after leaveEditGrid clears it. Each change prunes the cache and saves in the background.
    options.onItemsChanged = [this] {
        if (!m_editGrid)
            return;
        forgetRemovedCards();
        runDetached(saveArrangement(), QStringLiteral("dashboard save"));
    };
    auto *grid = new SuperGrid(options);
    m_editGrid = grid;
    // A back request while editing ends edit mode (saving first) and keeps the page.
    QPointer<DashboardView> self(this);
    auto *scope = new CommonPopScope(
        [self]() -> QCoro::Task<bool> {
            if (self && self->m_model->editMode())
                co_await self->toggleEditMode();
            // Returning false refuses the pop, so the page stays open after edit mode has ended.
            co_return false;
        },
        new SystemBackBlock(grid));
    m_editHolder = scope;
    m_bodyLayout->insertWidget(0, scope);
    // The edit grid keeps room above and to the right for the delete badges; it takes that room
    // from the page's margins, so every card stays where it was.
    m_bodyLayout->setContentsMargins(kBodyMargin.left(), kBodyMargin.top() - kSuperGridBadgeReach,
                                     kBodyMargin.right() - kSuperGridBadgeReach,
                                     kBodyMargin.bottom());
    if (m_grid) {
        // The cards moved to the edit grid; the plain grid goes without them.
        m_grid->hide();
        m_grid->deleteLater();
        m_grid = nullptr;
    }
    // The first filling counts as a change: the unchanged list is written again.
    runDetached(saveArrangement(), QStringLiteral("dashboard save"));
}

// Hides the edit grid, restores the normal margins and rebuilds the plain grid from the model's
// saved list. Only then is the pop scope detached and scheduled for deletion, and both pointers
// are cleared.
void DashboardView::leaveEditGrid()
{
    if (m_editGrid)
        m_editGrid->hide();
    m_bodyLayout->setContentsMargins(kBodyMargin);
    rebuildGrid();
    if (m_editHolder) {
        if (auto *scope = qobject_cast<CommonPopScope *>(m_editHolder.data()))
            scope->detach();
        m_editHolder->hide();
        m_editHolder->deleteLater();
    }
    m_editGrid = nullptr;
    m_editHolder = nullptr;
}

// Called on column changes, theme changes and rebuilds. It updates whichever grid exists.
void DashboardView::applyColumns()
{
    const int columns = m_model->columns();
    if (m_grid) {
        m_grid->setCrossAxisCount(columns);
        m_grid->setCrossAxisSpacing(gridSpacing());
        m_grid->setMainAxisSpacing(gridSpacing());
    }
    if (m_editGrid) {
        m_editGrid->setCrossAxisCount(columns);
        m_editGrid->setSpacing(gridSpacing(), gridSpacing());
    }
}

// Leaving edit mode saves first, and the self check covers the view being destroyed during that
// wait. Entering edit mode just flips the flag. The grid swap itself happens in the
// editModeChanged handler connected in the constructor.
QCoro::Task<> DashboardView::toggleEditMode()
{
    QPointer<DashboardView> self(this);
    if (m_model->editMode())
        co_await saveArrangement();
    if (!self)
        co_return;
    m_model->setEditMode(!m_model->editMode());
}

// Keeps a guarded pointer to the grid and waits for its transform to finish. Afterwards it writes
// only if the view still exists and the same grid is still the current edit grid; if edit mode
// ended, or began again with a new grid, it writes nothing.
QCoro::Task<> DashboardView::saveArrangement()
{
    QPointer<DashboardView> self(this);
    QPointer<SuperGrid> grid = m_editGrid;
    if (!grid)
        co_return;
    co_await grid->isTransformCompleter();
    if (!self || !grid || grid != m_editGrid)
        co_return;
    QList<DashboardWidget> widgets;
    for (const GridItem &item : grid->currentItems())
        if (const auto widget = widgetOf(item.child))
            widgets.push_back(*widget);
    m_model->saveWidgets(widgets);
}

void DashboardView::addCard(DashboardWidget widget)
{
    // Only works in edit mode, and a member already on the grid is ignored, so the sheet cannot
    // add a card twice.
    if (!m_editGrid || shownWidgets().contains(widget))
        return;
    m_editGrid->handleAdd(GridItem{dashboardWidgetColumns(widget), std::nullopt, cardFor(widget)});
}

QWidget *DashboardView::showAddSheet()
{
    QPointer<QWidget> content;
    QPointer<DashboardView> self(this);
    DashboardViewModel *model = m_model;
    // The builder copies the services and model and guards the view with self, so it does not
    // capture this directly.
    const DashboardCardServices services = m_services;
    showSheet(this, [&content, self, model, services](QWidget *, SheetType type) -> QWidget * {
        auto *sheet = new AddCardsSheet(model, services, [self](DashboardWidget widget) {
            if (self)
                self->addCard(widget);
        });
        content = sheet;
        return new AdaptiveSheetScaffold(type, sheet, &AppLocalizations::add);
    });
    // Returns whatever the builder stored by the time showSheet returns; null if the builder has
    // not run.
    return content;
}

QAbstractButton *DashboardView::editButton() const
{
    // The box's child is replaced on every rebuildActions, so the button returned here should not
    // be kept.
    return qobject_cast<QAbstractButton *>(m_editBox->child());
}

QAbstractButton *DashboardView::coreStatusButton() const
{
    return qobject_cast<QAbstractButton *>(m_statusBox->child());
}

void DashboardView::refreshCoreStatus()
{
    // Every status change builds a new chip, and the box takes it as its child. A click asks the
    // model to restart the core in every status and runs in the background.
    auto *chip = new CoreStatusChip(m_model->coreStatus());
    connect(chip, &QAbstractButton::clicked, this,
            [this] { runDetached(m_model->requestRestart(), QStringLiteral("restart core")); });
    m_statusBox->setChild(chip);
}

void DashboardView::rebuildActions()
{
    const bool edit = m_model->editMode();
    QAbstractButton *toggle = edit ? iconAction(MaterialIcon::save, appLocalizations.save())
                                   : iconAction(MaterialIcon::edit, appLocalizations.edit());
    // Records on the button which mode it was built for: save while editing, edit otherwise.
    toggle->setProperty("editMode", edit);
    connect(toggle, &QAbstractButton::clicked, this,
            [this] { runDetached(toggleEditMode(), QStringLiteral("dashboard edit")); });
    m_editBox->setChild(toggle);
    // The scaffold takes the action widgets over; the kept ones are only re-placed.
    if (edit)
        m_scaffold->setActions({m_addHolder, m_editBox});
    else
        m_scaffold->setActions({m_statusBox, m_editBox});
    // An empty box while nothing can be added.
    m_addHolder->setVisible(edit && !m_model->addableWidgets().isEmpty());
}

} // namespace ovra::ui
