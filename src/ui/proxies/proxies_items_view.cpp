/*
 * Lays the proxies out as one flat, ordered list of items (headers, spacers and card rows), each
 * with a content top and height taken from the view model's heights, then maps scroll positions
 * and points onto that list by binary search. rebuild() refills the list and the header offsets
 * whenever the model or view model changes shape; while the view sits in a hidden part of its
 * window it only sets m_rebuildPending, and showEvent lays out later. Scrolling, resizing and
 * rebuilding each recompute the pinned header from m_headerOffsets. A press records a Hit, and the
 * release activates it only if it lands on the same Hit.
 */
#include "ui/proxies/proxies_items_view.h"

#include <algorithm>
#include <cmath>

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSet>
#include <QToolTip>
#include <QVariantAnimation>

#include "common/async.h"
#include "ui/proxies/proxies_accessible.h"
#include "ui/proxies/proxy_card_delegate.h"
#include "ui/widgets/card.h"
#include "ui/widgets/scroll.h"
#include "ui/widgets/target_icon_cache.h"
#include "ui/widgets/theme.h"
#include "viewmodel/proxies/proxies_view_model.h"

namespace ovra::ui {

namespace {
// kPadding is the margin on the left, right and top of the content; kGap separates items
// vertically and cards horizontally.
constexpr double kPadding = 16;
constexpr double kGap = 8;
// Room under the last grid row for the floating test button.
constexpr double kFabRoom = 72;
// One turn of the delay-test spinner.
constexpr double kSpinTurnMs = 625;
// Whether the view sits in a part of its window that was hidden, such as a stack's page not
// shown.
bool proxiesViewHiddenInWindow(const QWidget *widget)
{
    // Stops below the window, so a hidden ancestor such as an unshown stack page counts even while
    // the window itself is shown.
    for (; widget && !widget->isWindow(); widget = widget->parentWidget()) {
        if (widget->isHidden())
            return true;
    }
    return false;
}
} // namespace

ProxiesItemsView::ProxiesItemsView(ProxiesViewModel *viewModel, Mode mode, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_vm(viewModel)
    , m_mode(mode)
    , m_delegate(new ProxyCardDelegate(this))
    , m_icons(new TargetIconCache(this))
    , m_animation(new QVariantAnimation(this))
    , m_headerTitles(std::make_unique<ElidedTextCache>(1))
    , m_headerLines(std::make_unique<ElidedTextCache>(1))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The application's thin bar: the style's bar repaints a gradient groove of the view's
    // height on every scroll step.
    CommonScrollBar::install(this, false, true);
    setVerticalScrollBarPolicy(mode == Mode::list ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    // paintEvent fills every pixel itself (the surface around the cards, then the opaque cards),
    // so Qt need not clear the viewport first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    installProxiesAccessible();
    verticalScrollBar()->setSingleStep(48);
    m_animation->setDuration(300);
    m_animation->setEasingCurve(QEasingCurve::InCubic);
    // The animation moves the scroll bar through jumpTo, so each step also passes through
    // scrollContentsBy and adjustHeader.
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { jumpTo(value.toDouble()); });
    connect(&m_spin, &FrameTicker::tick, this, [this] {
        // The fraction of one 625 ms turn: at 1000 ms, 1000/625 = 1.6 gives a phase of 0.6.
        m_spinPhase = std::fmod(double(m_spin.currentTime()) / kSpinTurnMs, 1.0);
        viewport()->update();
    });
    m_clock.start();
    // The ticker only repaints; entrance and chevron progress are read from m_clock during paint,
    // which must have been started first.
    connect(&m_headerTicker, &FrameTicker::tick, viewport(), qOverload<>(&QWidget::update));

    ProxiesModel *model = m_vm->model();
    // Shape changes lay the items out again, while data, testing, style, theme and icon changes
    // only repaint.
    connect(model, &ProxiesModel::layoutReset, this, &ProxiesItemsView::rebuild);
    connect(model, &QAbstractItemModel::dataChanged, viewport(), qOverload<>(&QWidget::update));
    connect(m_vm, &ProxiesViewModel::geometryChanged, this, &ProxiesItemsView::rebuild);
    connect(m_vm, &ProxiesViewModel::columnsChanged, this, &ProxiesItemsView::rebuild);
    connect(m_vm, &ProxiesViewModel::testingChanged, viewport(), qOverload<>(&QWidget::update));
    connect(m_vm, &ProxiesViewModel::styleChanged, viewport(), qOverload<>(&QWidget::update));
    // Only list mode has folding, so grid mode ignores unfold changes.
    if (mode == Mode::list)
        connect(m_vm, &ProxiesViewModel::unfoldChanged, this, &ProxiesItemsView::rebuild);
    connect(&theme(), &Theme::changed, viewport(), qOverload<>(&QWidget::update));
    connect(m_icons, &TargetIconCache::changed, viewport(), qOverload<>(&QWidget::update));
    rebuild();
}

ProxiesItemsView::~ProxiesItemsView() = default;

void ProxiesItemsView::setGroupRow(int row)
{
    // Setting the same row again costs no relayout.
    if (row == m_groupRow)
        return;
    m_groupRow = row;
    rebuild();
}

double ProxiesItemsView::topPadding() const
{
    return kPadding;
}

double ProxiesItemsView::bottomPadding() const
{
    // Grid mode adds room below its last row for the floating test button.
    return m_mode == Mode::grid ? kPadding + kFabRoom : kPadding;
}

void ProxiesItemsView::rebuild()
{
    m_items.clear();
    m_headerOffsets.clear();
    // While hidden, the items and header offsets are left empty, so painting and hit testing find
    // nothing until showEvent rebuilds.
    if (proxiesViewHiddenInWindow(this)) {
        // Nothing left that could point past the model's new rows meanwhile.
        m_focusStarts.clear();
        m_rebuildPending = true;
        return;
    }
    m_rebuildPending = false;
    ProxiesModel *model = m_vm->model();
    const int columns = m_vm->columns();
    const double cardHeight = m_vm->itemHeight();
    m_delegate->setCardType(m_vm->cardType());
    m_focusStarts.clear();
    double y = 0;
    // Each row holds up to `columns` proxies with a gap before every row but the first: 10 proxies
    // in 4 columns give row, spacer, row, spacer, row, at 3 card heights plus 2 gaps.
    const auto addRows = [&](int group, bool separated) {
        const int count = model->proxyCount(group);
        for (int first = 0; first < count; first += columns) {
            if (first > 0 && separated) {
                m_items.push_back(Item{Item::spacer, group, 0, y, kGap});
                y += kGap;
            }
            m_items.push_back(Item{Item::row, group, first, y, cardHeight});
            y += cardHeight;
        }
    };
    if (m_mode == Mode::grid) {
        // The model may have shrunk since the row was set, which leaves grid mode with no group
        // shown.
        if (m_groupRow >= model->groupCount())
            m_groupRow = -1;
        if (m_groupRow >= 0) {
            addRows(m_groupRow, true);
            // One group, so the focus stops run from 0 to its proxy count.
            m_focusStarts = {0, model->proxyCount(m_groupRow)};
        }
    } else {
        const double headerHeight = m_vm->headerHeight();
        int focusables = 0;
        // Every group gets a header and a gap, so m_headerOffsets is indexed by group row; rows,
        // header button stops and a trailing gap come only when unfolded. Example: A folded and B
        // unfolded with 5 proxies give starts {0, 1, 9}.
        for (int g = 0; g < model->groupCount(); ++g) {
            m_focusStarts.push_back(focusables++);
            m_headerOffsets.push_back(y);
            m_items.push_back(Item{Item::header, g, 0, y, headerHeight});
            y += headerHeight;
            m_items.push_back(Item{Item::spacer, g, 0, y, kGap});
            y += kGap;
            if (!m_vm->isUnfolded(model->groupName(g)))
                continue;
            focusables += kHeaderButtonStops + model->proxyCount(g);
            addRows(g, true);
            m_items.push_back(Item{Item::spacer, g, 0, y, kGap});
            y += kGap;
        }
        m_focusStarts.push_back(focusables);
    }
    // The scroll range is set before the pinned header and the focus are updated, so both see a
    // position already clamped to the new content.
    m_contentHeight = topPadding() + y + bottomPadding();
    updateScrollRange();
    adjustHeader();
    keepFocusAfterRebuild();
    viewport()->update();
    emit rebuilt();
}

void ProxiesItemsView::updateScrollRange()
{
    QScrollBar *bar = verticalScrollBar();
    // The maximum is rounded up and never negative: 1000.5 of content in a 600 px viewport gives
    // 401.
    const int max = std::max(0, int(std::ceil(m_contentHeight - viewport()->height())));
    bar->setRange(0, max);
    bar->setPageStep(viewport()->height());
}

double ProxiesItemsView::position() const
{
    return verticalScrollBar()->value();
}

double ProxiesItemsView::maxPosition() const
{
    return verticalScrollBar()->maximum();
}

void ProxiesItemsView::jumpTo(double offset)
{
    // The scroll bar holds whole pixels, so the offset is clamped to the range and rounded.
    verticalScrollBar()->setValue(int(std::lround(std::clamp(offset, 0.0, maxPosition()))));
}

void ProxiesItemsView::animateTo(double offset)
{
    // Each new animation starts from where the view stands, so an interrupted one carries on
    // without a jump.
    m_animation->stop();
    m_animation->setStartValue(position());
    m_animation->setEndValue(std::clamp(offset, 0.0, maxPosition()));
    m_animation->start();
}

PinnedHeaderState ProxiesItemsView::pinnedStateFor(double pixels) const
{
    const auto &offsets = m_headerOffsets;
    // Before the first header, or with none (grid mode), no group is pinned.
    if (offsets.empty() || pixels < offsets.front())
        return {0, -1};
    const auto upper = std::upper_bound(offsets.begin(), offsets.end(), pixels);
    // upper_bound minus one is the last header at or above the position, the group whose copy is
    // pinned.
    const int a = int(upper - offsets.begin()) - 1;
    double offset = 0;
    if (std::size_t(a + 1) < offsets.size()) {
        const double next = offsets[std::size_t(a + 1)];
        // As the next header comes within one header and gap, the copy is pushed up by the
        // overlap: header 48, gap 8 and next at 500 put start at 444, so a position of 460 gives
        // an offset of 16.
        const double start = next - m_vm->headerHeight() - kGap;
        if (start < pixels && pixels < next)
            offset = pixels - start;
    }
    return {std::max(0.0, offset), a};
}

void ProxiesItemsView::adjustHeader()
{
    if (m_mode != Mode::list)
        return;
    const PinnedHeaderState next = pinnedStateFor(position());
    // Repaints only when the pinned group or its push actually changes.
    if (next == m_pinned)
        return;
    m_pinned = next;
    viewport()->update();
}

double ProxiesItemsView::groupOffset(const QString &groupName) const
{
    // 0 when nothing scrolls or there are no headers; an unknown group name falls back to the
    // first group's offset.
    if (maxPosition() <= 0 || m_headerOffsets.empty())
        return 0;
    const int row = m_vm->model()->groupRow(groupName);
    return m_headerOffsets[std::size_t(row < 0 ? 0 : row)];
}

void ProxiesItemsView::scrollToGroupSelected(const QString &groupName)
{
    // Lands on the group's first row past its header's gap, moved by the view model's offset to
    // the selected proxy.
    animateTo(groupOffset(groupName) + kGap + m_vm->scrollToSelectedOffset(groupName));
}

void ProxiesItemsView::scrollToSelected()
{
    if (m_groupRow < 0 || maxPosition() <= 0)
        return;
    const QString name = m_vm->model()->groupName(m_groupRow);
    animateTo(std::min(m_vm->scrollToSelectedOffset(name) + kPadding, maxPosition()));
}

void ProxiesItemsView::scrollToMakeVisibleWithPadding(double start, double end)
{
    constexpr double pad = 24;
    const double container = viewport()->height();
    const double pixels = position();
    const double visibleEnd = pixels + container;
    // Already fully shown ranges leave the view still.
    if (start >= pixels && end <= visibleEnd)
        return;
    double target = start;
    if (end <= pixels)
        target = start;
    else if (start >= visibleEnd)
        target = end - container + pad;
    else if (std::abs(end - pixels) >= std::abs(visibleEnd - start))
        target = end - container + pad;
    // A running scroll animation would otherwise overwrite the jump on its next step.
    m_animation->stop();
    jumpTo(target);
}

void ProxiesItemsView::handleChange(const QString &groupName)
{
    // The offset is read before the toggle, and folding a group changes only the items below its
    // own header.
    const double start = groupOffset(groupName);
    scrollToMakeVisibleWithPadding(start, start + m_vm->headerHeight());
    m_vm->toggleUnfold(groupName);
    adjustHeader();
}

QRectF ProxiesItemsView::cellRect(double itemTop, double itemHeight, int column) const
{
    const int columns = m_vm->columns();
    const double width = viewport()->width() - 2 * kPadding;
    // Cells share the padded width less the gaps: 800 px and 3 columns give (768 − 16) / 3 ≈ 250.7
    // px.
    const double cell = (width - kGap * (columns - 1)) / columns;
    return QRectF(kPadding + column * (cell + kGap), topPadding() + itemTop - position(), cell,
                  itemHeight);
}

QRectF ProxiesItemsView::cardRect(int group, int proxy) const
{
    const int columns = m_vm->columns();
    // A linear scan; an empty rect means the card is not laid out, for instance in a folded group.
    for (const Item &item : m_items) {
        if (item.kind != Item::row || item.group != group || proxy < item.first ||
            proxy >= item.first + columns)
            continue;
        return cellRect(item.top, item.height, proxy - item.first);
    }
    return {};
}

QRectF ProxiesItemsView::headerRect(int group) const
{
    // Grid mode has no header offsets, so it always gets an empty rect.
    if (group < 0 || std::size_t(group) >= m_headerOffsets.size())
        return {};
    return QRectF(kPadding, topPadding() + m_headerOffsets[std::size_t(group)] - position(),
                  viewport()->width() - 2 * kPadding, m_vm->headerHeight());
}

QRectF ProxiesItemsView::pinnedHeaderRect() const
{
    // The pinned copy stays at the top padding, raised by the push of the next header.
    return QRectF(kPadding, kPadding - m_pinned.offset, viewport()->width() - 2 * kPadding,
                  m_vm->headerHeight());
}

int ProxiesItemsView::firstItemAt(double y) const
{
    // Needs tops in ascending order, which rebuild produces; the item holding y is the one before
    // the first top above y, and a y above every item clamps to the first.
    const auto it = std::upper_bound(m_items.begin(), m_items.end(), y,
                                     [](double v, const Item &item) { return v < item.top; });
    return std::max(0, int(it - m_items.begin()) - 1);
}

ProxiesItemsView::Hit ProxiesItemsView::hitRow(const Item &item, const QPointF &point) const
{
    const int columns = m_vm->columns();
    const int count = m_vm->model()->proxyCount(item.group);
    // The delay area, widened by 4 px on each side, is tested first, so a click near the delay
    // badge starts a test rather than choosing the proxy.
    for (int i = item.first; i < std::min(count, item.first + columns); ++i) {
        const QRectF card = cellRect(item.top, item.height, i - item.first);
        if (!card.contains(point))
            continue;
        if (m_delegate->delayRect(card).adjusted(-4, -4, 4, 4).contains(point))
            return {Hit::delay, item.group, i, false};
        return {Hit::card, item.group, i, false};
    }
    return {};
}

ProxiesItemsView::Hit ProxiesItemsView::hitAt(const QPointF &point) const
{
    // The pinned band lies over the items beneath it, so it is tested first.
    if (m_mode == Mode::list && m_pinned.currentIndex >= 0 &&
        m_pinned.currentIndex < m_vm->model()->groupCount()) {
        if (point.y() < pinnedBandHeight() - m_pinned.offset)
            return hitHeader(pinnedHeaderRect(), m_pinned.currentIndex, point, true);
    }
    if (m_items.empty())
        return {};
    // Viewport y to content y.
    const double y = point.y() + position() - topPadding();
    const Item &item = m_items[std::size_t(firstItemAt(y))];
    // firstItemAt returns the last item for points past the end, hence the bounds check; spacers
    // hit nothing.
    if (y < item.top || y >= item.top + item.height)
        return {};
    if (item.kind == Item::header)
        return hitHeader(headerRect(item.group), item.group, point, false);
    if (item.kind == Item::row)
        return hitRow(item, point);
    return {};
}

void ProxiesItemsView::activate(const Hit &hit)
{
    ProxiesModel *model = m_vm->model();
    // A hit taken before the model changed may name a group that no longer exists.
    if (hit.kind == Hit::none || hit.group < 0 || hit.group >= model->groupCount())
        return;
    const QString group = model->groupName(hit.group);
    switch (hit.kind) {
    case Hit::card:
        m_vm->changeProxy(group, model->proxy(hit.group, hit.proxy).name);
        break;
    case Hit::delay: {
        const QVariant delay =
            model->proxyIndex(hit.group, hit.proxy).data(ProxiesModel::DelayRole);
        // A delay of 0 is what paint treats as a test in progress, so a second test is not
        // started.
        if (!delay.isValid() || delay.toInt() != 0)
            m_vm->testProxy(group, model->proxy(hit.group, hit.proxy).name);
        break;
    }
    case Hit::header:
    case Hit::headerExpand:
        handleChange(group);
        break;
    case Hit::headerAdjust:
        scrollToGroupSelected(group);
        break;
    case Hit::headerTest:
        runDetached(m_vm->testGroup(group), QStringLiteral("delayTest"));
        break;
    case Hit::none:
        break;
    }
}

void ProxiesItemsView::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    // Runs the layout that was skipped while the view was hidden.
    if (m_rebuildPending)
        rebuild();
}

void ProxiesItemsView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Card widths are derived while painting, so a resize needs only a new scroll range and pinned
    // header, not a new layout.
    updateScrollRange();
    adjustHeader();
}

void ProxiesItemsView::scrollContentsBy(int, int)
{
    // Everything is painted from position(), so no pixels are scrolled; the whole viewport is
    // repainted.
    adjustHeader();
    viewport()->update();
}

void ProxiesItemsView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    m_pressed = hitAt(event->position());
    // A press moves the focus without its mark; the arrows go on from there.
    m_focusVisible = false;
    // A press on the delay badge focuses its card; the header buttons take focus themselves, and
    // other header hits focus the header in list mode.
    if (m_pressed.kind == Hit::card || m_pressed.kind == Hit::delay)
        m_focus = Hit{Hit::card, m_pressed.group, m_pressed.proxy};
    else if (m_pressed.kind == Hit::headerAdjust || m_pressed.kind == Hit::headerTest)
        m_focus = Hit{m_pressed.kind, m_pressed.group};
    else if (m_pressed.kind != Hit::none && m_mode == Mode::list)
        m_focus = Hit{Hit::header, m_pressed.group};
    event->accept();
}

void ProxiesItemsView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseReleaseEvent(event);
    const Hit hit = hitAt(event->position());
    // The pressed hit is cleared on every release, so a drag off the item and back cancels nothing
    // stale later.
    const Hit pressed = std::exchange(m_pressed, Hit{});
    if (hit == pressed)
        activate(hit);
    event->accept();
}

void ProxiesItemsView::mouseMoveEvent(QMouseEvent *event)
{
    const Hit hit = hitAt(event->position());
    // The cursor and repaint change only when the hovered item does.
    if (!(hit == m_hovered)) {
        m_hovered = hit;
        viewport()->setCursor(hit.kind == Hit::none ? Qt::ArrowCursor : Qt::PointingHandCursor);
        viewport()->update();
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void ProxiesItemsView::leaveEvent(QEvent *event)
{
    m_hovered = {};
    viewport()->update();
    QAbstractScrollArea::leaveEvent(event);
}

bool ProxiesItemsView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        // A cut name or type is shown whole.
        auto *help = static_cast<QHelpEvent *>(event);
        const Hit hit = hitAt(help->pos());
        QString text;
        if (hit.kind == Hit::card || hit.kind == Hit::delay)
            text = m_delegate->cutTextAt(cardRect(hit.group, hit.proxy).toAlignedRect(),
                                         m_vm->model()->proxyIndex(hit.group, hit.proxy),
                                         help->pos());
        // An empty text hides any shown tip, yet the event still counts as handled.
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text, viewport());
        }
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

} // namespace ovra::ui
