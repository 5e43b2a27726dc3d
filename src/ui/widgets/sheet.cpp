/*
 * Shows secondary content as a bottom sheet, a modal side sheet or a page, chosen from the view
 * mode the caller's context resolves to. showSheet and showExtend pick the route. A
 * BottomSheetRoute wraps the builder's content in a BottomSheetSurface and places it from the
 * route's animation value plus a drag offset. The surface feeds pointer drags back through dragBy
 * and dragEnd, and dragEnd either pops the route or animates the offset back to zero.
 * AdaptiveSheetScaffold is the shell builders return, laid out differently for each sheet type.
 */
#include "ui/widgets/sheet.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <QPainterPath>
#include <QVBoxLayout>

#include "ui/widgets/scaffold.h"
#include "ui/widgets/side_sheet.h"
#include "state/app_state_record.h"
#include "ui/widgets/theme.h"

namespace ovra::ui {

namespace {

constexpr double kSideSheetWidth = 360;
constexpr int kBottomSheetMaxWidth = 640;
constexpr int kBottomSheetRadius = 28;

// One source for the whole process, held in a function-local static; it stays empty until
// setViewModeSource installs one, and while it is empty viewModeOf falls back to the window width.
std::function<ViewMode()> &viewModeSource()
{
    static std::function<ViewMode()> source;
    return source;
}

// The bottom sheet's surface: rounded top corners in the surface-container-low colour.
// Presses its children leave to it (the drag handle, labels, blank space) start a drag.
class BottomSheetSurface : public QWidget
{
public:
    BottomSheetSurface(QWidget *content, BottomSheetRoute *route, QWidget *parent)
        : QWidget(parent)
        , m_content(content)
        , m_route(route)
    {
        setObjectName(QStringLiteral("bottomSheet"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        if (content)
            layout->addWidget(content);
    }

    // Asks the content's own height-for-width first, then its layout's, then its size hint;
    // without content the sheet wants 0. layoutContent clamps the result to its maximum.
    int wantedHeight(int width) const
    {
        if (!m_content)
            return 0;
        if (m_content->hasHeightForWidth())
            return m_content->heightForWidth(width);
        if (auto *l = m_content->layout(); l && l->hasHeightForWidth())
            return l->totalHeightForWidth(width);
        return m_content->sizeHint().height();
    }

protected:
    // Right and middle presses, or a surface whose route is gone, are ignored so they pass on to
    // the parent. The velocity is reset so a press released without movement reports 0.
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton || !m_route) {
            event->ignore();
            return;
        }
        event->accept();
        m_dragging = true;
        m_lastY = event->globalPosition().y();
        m_lastTime = event->timestamp();
        m_velocity = 0;
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!m_dragging) {
            event->ignore();
            return;
        }
        event->accept();
        track(event);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A release only ends a drag this surface started; the final track step counts the last
        // movement before dragEnd reads the velocity.
        if (!m_dragging || event->button() != Qt::LeftButton) {
            event->ignore();
            return;
        }
        event->accept();
        track(event);
        m_dragging = false;
        if (m_route)
            m_route->dragEnd(m_velocity);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const QRectF r(rect());
        const double k = kBottomSheetRadius;
        // The +1 on right() and bottom() reaches the true outer edge, since QRect places them one
        // pixel inside it. Only the two top corners are rounded, by quadratic curves 28 pixels
        // long; the bottom corners stay square.
        path.moveTo(r.left(), r.bottom() + 1);
        path.lineTo(r.left(), r.top() + k);
        path.quadTo(r.topLeft(), QPointF(r.left() + k, r.top()));
        path.lineTo(r.right() + 1 - k, r.top());
        path.quadTo(QPointF(r.right() + 1, r.top()), QPointF(r.right() + 1, r.top() + k));
        path.lineTo(r.right() + 1, r.bottom() + 1);
        path.closeSubpath();
        p.fillPath(path, theme().colors().surfaceContainerLow);
    }

private:
    // Global positions: the sheet moves under the pointer while it is dragged.
    void track(QMouseEvent *event)
    {
        // Velocity is pixels per second: a move of 12 pixels over 16 ms gives 12 * 1000 / 16 =
        // 750, above the 700 fling threshold.
        const double y = event->globalPosition().y();
        const double dy = y - m_lastY;
        const qint64 dt = qint64(event->timestamp()) - qint64(m_lastTime);
        // Events stamped alike keep the last velocity; a pause before release drops it.
        if (dt > 0)
            m_velocity = dy * 1000.0 / double(dt);
        m_lastY = y;
        m_lastTime = event->timestamp();
        // Steps with no vertical change are not passed to the route and so cause no relayout.
        if (dy != 0 && m_route)
            m_route->dragBy(dy);
    }

    QPointer<QWidget> m_content;
    QPointer<BottomSheetRoute> m_route;
    bool m_dragging = false;
    double m_lastY = 0;
    quint64 m_lastTime = 0;
    double m_velocity = 0;
};

// The bar above a bottom sheet's title.
class DragHandle : public QWidget
{
public:
    explicit DragHandle(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("dragHandle"));
        setFixedHeight(16 + 4);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(theme().colors().onSurfaceVariant);
        p.drawRoundedRect(QRectF((width() - 32) / 2.0, 16, 32, 4), 2, 2);
    }
};

} // namespace

ViewMode viewModeOf(const QWidget *context)
{
    if (const auto &source = viewModeSource())
        return source();
    // With no context or no window the width is 0, and the mode is whatever viewModeForWidth gives
    // for 0.
    return ovra::viewModeForWidth(context && context->window() ? context->window()->width() : 0);
}

void setViewModeSource(std::function<ViewMode()> source)
{
    viewModeSource() = std::move(source);
}

// ---- BottomSheetRoute ----

BottomSheetRoute::BottomSheetRoute(SheetBuilder builder, SheetProps props, QObject *parent)
    : ModalRoute(parent)
    , m_builder(std::move(builder))
    , m_props(props)
{
    setBarrier(QColor(0, 0, 0, 0x8A), true);
    // The toolkit's own scrim texts (not the application's messages).
    setBarrierSemantics(QStringLiteral("Scrim"), QStringLiteral("Close Bottom Sheet"));
    setDurations(timing::kBottomSheetEnterDuration, timing::kBottomSheetExitDuration);
}

QWidget *BottomSheetRoute::buildContent(QWidget *overlay)
{
    // An empty builder leaves the surface without content, and wantedHeight then returns 0, so the
    // sheet lays out with no height.
    QWidget *content = m_builder ? m_builder(overlay, SheetType::bottomSheet) : nullptr;
    m_sheet = new BottomSheetSurface(content, this, overlay);
    m_sheet->show();
    return m_sheet;
}

void BottomSheetRoute::layoutContent(const QRect &area, double value)
{
    // buildContent is the only place m_sheet is set, always to a BottomSheetSurface; when that
    // surface has been destroyed the pointer reads null and layout is skipped.
    auto *surface = static_cast<BottomSheetSurface *>(m_sheet.data());
    if (!surface)
        return;
    // Example: an 1000 by 800 area without scroll control gives width 640, maximum height 800 * 9
    // / 16 = 450, and x = area.x() + 180. Content wanting 600 is clamped to 450, so at the end of
    // the entry (t = 1) the top sits 450 above the bottom edge plus any drag offset.
    const int width = std::min(area.width(), kBottomSheetMaxWidth);
    const int maxHeight = m_props.isScrollControlled ? area.height() : area.height() * 9 / 16;
    const int height = std::clamp(surface->wantedHeight(width), 0, maxHeight);
    const double t = curves::easeOut().valueForProgress(value);
    const int x = area.x() + (area.width() - width) / 2;
    // The drag offset is added after the eased rise, so a dragged sheet moves down from wherever
    // the animation has put it.
    const int y = area.bottom() + 1 - qRound(height * t) + qRound(m_dragOffset);
    surface->setGeometry(x, y, width, height);
}

void BottomSheetRoute::dragBy(double dy)
{
    // Only a sheet at rest on top follows the pointer.
    if (!m_sheet || !isCurrent() || !animation() ||
        animation()->status() != AnimationStatus::completed)
        return;
    // A new drag interrupts a running slide-back, so the pointer takes over from the offset the
    // animation had reached.
    if (m_settle)
        m_settle->stop();
    // The offset stays between 0 and the sheet's height: dragging up never lifts the sheet above
    // its rest position, and dragging down stops once it is fully below the edge.
    m_dragOffset = std::clamp(m_dragOffset + dy, 0.0, double(m_sheet->height()));
    if (overlay())
        overlay()->relayout();
}

void BottomSheetRoute::dragEnd(double velocity)
{
    // An offset of 0 means the sheet is at rest, so a release there neither closes it nor starts a
    // slide-back.
    if (!m_sheet || !isCurrent() || m_dragOffset <= 0)
        return;
    const int height = m_sheet->height();
    // Example with a 400-pixel sheet: an offset of 220 (0.55) closes it; an offset of 150 closes
    // it only when released faster than 700 pixels per second, otherwise it slides back. The
    // height check keeps a zero-height sheet out of the division.
    if (velocity > kMinFlingVelocity ||
        (height > 0 && m_dragOffset / height > kCloseProgressThreshold)) {
        pop(RouteResult::dismissed());
        return;
    }
    // Created once and parented to the route; each value it produces becomes the drag offset and
    // relayouts the overlay, as a drag step does.
    if (!m_settle) {
        m_settle = new QVariantAnimation(this);
        m_settle->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_settle, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_dragOffset = v.toDouble();
            if (overlay())
                overlay()->relayout();
        });
    }
    // Stopping before restarting lets a second release start the slide-back again from the current
    // offset.
    m_settle->stop();
    m_settle->setDuration(timing::kBottomSheetSettleDuration.ms());
    m_settle->setStartValue(m_dragOffset);
    m_settle->setEndValue(0.0);
    m_settle->start();
}

// ---- entry points ----

Route *showSheet(QWidget *context, SheetBuilder builder, SheetProps props)
{
    Navigator *nav = Navigator::of(context);
    if (!nav)
        return nullptr;
    // Only the mobile mode gets a bottom sheet; every other mode gets a 360-wide side sheet with
    // blur, and the builder is wrapped so it is told sideSheet.
    if (viewModeOf(context) == ViewMode::mobile)
        return nav->push(new BottomSheetRoute(std::move(builder), props));
    return showModalSideSheet(
        context,
        [builder = std::move(builder)](QWidget *ctx) { return builder(ctx, SheetType::sideSheet); },
        kSideSheetWidth, true);
}

Route *showExtend(QWidget *context, SheetBuilder builder, ExtendProps props)
{
    Navigator *nav = Navigator::of(context);
    if (!nav)
        return nullptr;
    // A page is built with the calling widget itself as its context, before any route exists.
    if (viewModeOf(context) == ViewMode::mobile || props.forcePage) {
        QWidget *page = builder(context, SheetType::page);
        return nav->push(new PageRoute(page));
    }
    return showModalSideSheet(
        context,
        [builder = std::move(builder)](QWidget *ctx) { return builder(ctx, SheetType::sideSheet); },
        props.maxWidth.value_or(kSideSheetWidth), props.blur);
}

namespace {

// A null route, when there was no navigator, completes at once as dismissed, so the awaited call
// still yields a result.
QCoro::Task<RouteResult> awaitRoute(Route *route)
{
    if (!route)
        co_return RouteResult::dismissed();
    QCoro::Task<RouteResult> task = route->result();
    RouteResult result = co_await task;
    co_return result;
}

} // namespace

QCoro::Task<RouteResult> showSheetAsync(QWidget *context, SheetBuilder builder, SheetProps props)
{
    return awaitRoute(showSheet(context, std::move(builder), props));
}

QCoro::Task<RouteResult> showExtendAsync(QWidget *context, SheetBuilder builder, ExtendProps props)
{
    return awaitRoute(showExtend(context, std::move(builder), props));
}

// ---- AdaptiveSheetScaffold ----

AdaptiveSheetScaffold::AdaptiveSheetScaffold(SheetType type, QWidget *body, LocalText title,
                                             QList<QWidget *> actions, QWidget *parent)
    : QWidget(parent)
    , m_type(type)
    , m_body(body)
{
    setObjectName(QStringLiteral("adaptiveSheetScaffold"));
    auto *appBar = new CommonAppBar;
    m_appBar = appBar;
    localizeText(appBar->titleLabel(), std::move(title));

    QList<QWidget *> barActions;
    // The close button is added only when a side sheet gets no actions of its own; it pops the
    // route that holds this scaffold with a dismissed result.
    if (type == SheetType::sideSheet && actions.isEmpty()) {
        auto *close = new IconButton(IconGlyph::close);
        close->setObjectName(QStringLiteral("sheetCloseButton"));
        connect(close, &QAbstractButton::clicked, this,
                [this] { Navigator::popOf(this, RouteResult::dismissed()); });
        m_close = close;
        barActions.append(close);
    }
    // The caller's actions follow the close button, when there is one.
    barActions.append(actions);
    appBar->setActions(genActions(barActions));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // A bottom sheet gets no leading button and a bar without background, and its title is centred
    // only when there are no actions. The drag handle sits above the bar, the bar is inset 8 on
    // each side, and the body takes the remaining height; the early return skips the scaffold used
    // for the other types.
    if (type == SheetType::bottomSheet) {
        appBar->setAutomaticallyImplyLeading(false);
        appBar->setCenterTitle(actions.isEmpty());
        appBar->setBackground(std::nullopt);
        m_handle = new DragHandle(this);
        layout->addWidget(m_handle);
        auto *barRow = new QHBoxLayout;
        barRow->setContentsMargins(8, 0, 8, 0);
        barRow->addWidget(appBar);
        layout->addLayout(barRow);
        if (body)
            layout->addWidget(body, 1);
        return;
    }

    // For a page or side sheet a leading button is implied unless the close button stands in its
    // place. The background follows the theme through a connection that ends with the app bar.
    appBar->setAutomaticallyImplyLeading(!(type == SheetType::sideSheet && actions.isEmpty()));
    appBar->setBackground(theme().colors().surface);
    connect(&theme(), &Theme::changed, appBar,
            [appBar] { appBar->setBackground(theme().colors().surface); });
    CommonScaffold::Props props;
    props.appBar = appBar;
    props.body = body;
    props.backgroundColor = std::nullopt; // the surface, as the theme gives it
    auto *scaffold = new CommonScaffold(std::move(props), this);
    layout->addWidget(scaffold);
}

} // namespace ovra::ui
