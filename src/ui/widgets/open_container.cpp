/*
 * Implements the container transform between a closed view and an open page. OpenContainer holds
 * the closed view, built with a callback that opens it, and open() pushes an OpenContainerRoute on
 * the nearest Navigator. The route's ContainerTransitionView hosts the open view under a
 * TransformEffect; on push the route grabs a picture of the closed view, measures the begin
 * rectangle (the container in navigator coordinates) and the end rectangle (the whole navigator),
 * then lays out on every animation value. While the transition runs, the container hides its
 * closed view behind a placeholder of the same size; status changes and the route's destruction
 * show it again or keep it hidden.
 */
#include "ui/widgets/open_container.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "ui/widgets/dialog_overlay.h"
#include "ui/widgets/theme.h"

namespace ovra::ui {

// ---- FlippableTweenSequence ----

FlippableTweenSequence::FlippableTweenSequence(QList<Item> items)
    : m_items(std::move(items))
{}

// Weights are shares of their sum. With weights 1/5, 1/5, 3/5 and t = 0.3, the first item covers
// 0..0.2 and the second 0.2..0.4, so local = 0.5 and the result is 0 + (1 - 0) * 0.5 = 0.5. An
// empty sequence gives 0.
double FlippableTweenSequence::evaluate(double t) const
{
    if (m_items.isEmpty())
        return 0;
    double total = 0;
    for (const Item &i : m_items)
        total += i.weight;
    t = std::clamp(t, 0.0, 1.0);
    double start = 0;
    for (qsizetype n = 0; n < m_items.size(); ++n) {
        const Item &i = m_items[n];
        const double end = start + i.weight / total;
        // The last item takes every remaining t, even if rounding leaves its summed end slightly
        // below 1.
        if (t <= end || n == m_items.size() - 1) {
            // A zero-weight item spans no range, so a t landing on it returns its end value.
            const double local = end > start ? (t - start) / (end - start) : 1.0;
            return i.begin + (i.end - i.begin) * std::clamp(local, 0.0, 1.0);
        }
        start = end;
    }
    return m_items.last().end;
}

const FlippableTweenSequence &FlippableTweenSequence::flipped() const
{
    // Built lazily and kept in a shared pointer, so the returned reference stays valid for as long
    // as this sequence does.
    if (!m_flipped) {
        QList<Item> items = m_items;
        for (qsizetype n = 0; n < items.size(); ++n)
            items[n].weight = m_items[m_items.size() - 1 - n].weight;
        m_flipped = std::make_shared<FlippableTweenSequence>(std::move(items));
    }
    return *m_flipped;
}

// ---- the transition's view ----

class ContainerTransitionView : public QWidget
{
public:
    // The route is held by a QPointer, so once the route is destroyed the view paints nothing and
    // ignores resizes.
    ContainerTransitionView(OpenContainerRoute *route, QWidget *parent)
        : QWidget(parent)
        , m_route(route)
    {
        setObjectName(QStringLiteral("containerTransition"));
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // The navigator was resized: the open view fills the new area, and a running
        // transition grows towards it.
        if (m_route) {
            // The end rectangle always equals the view's area, so a navigator resize
            // mid-transition changes where the rectangle grows to.
            m_route->m_end = QRectF(QPointF(0, 0), QSizeF(size()));
            m_route->relayout();
        }
    }

    void paintEvent(QPaintEvent *) override
    {
        if (!m_route)
            return;
        QPainter p(this);
        const QRectF r = m_route->currentRect();
        // The container keeps the surface colour throughout.
        p.fillRect(r, theme().colors().surface);
        const RouteAnimation *a = m_route->animation();
        const bool completed = !a || a->status() == AnimationStatus::completed;
        const OpenContainer *c = m_route->m_container;
        // The closed picture is drawn only while the container holds its placeholder (its closed
        // view hidden in place) or the container is gone, and only before the transition
        // completes.
        const bool closedLayer = !c || c->placeholderSize().has_value();
        if (completed || !closedLayer || m_route->m_closedPicture.isNull() ||
            m_route->m_begin.width() <= 0)
            return;
        // The closed view at its own size, scaled to fit the current width from the corner.
        p.save();
        p.setClipRect(r);
        p.setOpacity(m_route->closedOpacity());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Scaled by width alone, which keeps the picture's aspect; the clip cuts whatever height
        // exceeds the rectangle. A 300-wide begin drawn in a 600-wide rectangle uses s = 2.
        const double s = r.width() / m_route->m_begin.width();
        p.translate(r.topLeft());
        p.scale(s, s);
        p.drawPixmap(QPointF(0, 0), m_route->m_closedPicture);
        p.restore();
    }

private:
    QPointer<OpenContainerRoute> m_route;
};

// ---- OpenContainer ----

OpenContainer::OpenContainer(std::function<QWidget *(OpenFn)> closedBuilder,
                             std::function<QWidget *(CloseFn)> openBuilder,
                             std::function<void(const RouteResult &)> onClosed, QWidget *parent)
    : QWidget(parent)
    , m_closedBuilder(std::move(closedBuilder))
    , m_openBuilder(std::move(openBuilder))
    , m_onClosed(std::move(onClosed))
{
    setObjectName(QStringLiteral("openContainer"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The open callback, kept inside the closed view, does nothing once the container is
    // destroyed.
    QPointer<OpenContainer> self(this);
    m_closed = m_closedBuilder([self] {
        if (self)
            self->open();
    });
    if (m_closed) {
        QSizePolicy policy = m_closed->sizePolicy();
        // Retaining the size when hidden keeps the closed view's slot in the layout while the
        // route hides it.
        policy.setRetainSizeWhenHidden(true);
        m_closed->setSizePolicy(policy);
        layout->addWidget(m_closed);
    }
}

QSize OpenContainer::sizeHint() const
{
    // During a transition the placeholder size replaces the hint, so the row keeps its measured
    // size while its view is hidden.
    if (m_placeholderSize)
        return *m_placeholderSize;
    return QWidget::sizeHint();
}

void OpenContainer::setPlaceholderSize(std::optional<QSize> size)
{
    if (size == m_placeholderSize)
        return;
    m_placeholderSize = size;
    applyHideable();
}

void OpenContainer::setClosedVisible(bool visible)
{
    if (visible == m_closedVisible)
        return;
    m_closedVisible = visible;
    applyHideable();
}

void OpenContainer::applyHideable()
{
    if (!m_closed)
        return;
    // A placeholder, or a hidden closed view, keeps its size and place but draws nothing and
    // takes no input or focus.
    m_closed->setVisible(!m_placeholderSize && m_closedVisible);
    // The minimum size is also pinned, so the surrounding layout cannot shrink the hidden row.
    if (m_placeholderSize)
        setMinimumSize(*m_placeholderSize);
    else
        setMinimumSize(0, 0);
    updateGeometry();
}

void OpenContainer::open()
{
    Navigator *nav = Navigator::of(this);
    // Without a navigator nothing opens; an active route blocks a second push from repeated taps.
    if (!nav || (m_route && m_route->isActive()))
        return;
    auto *route = new OpenContainerRoute(this);
    m_route = route;
    // The callback is taken now: the result reaches it even when the row was rebuilt or
    // destroyed while its page was open.
    route->onResult([onClosed = m_onClosed](const RouteResult &result) {
        if (onClosed)
            onClosed(result);
    });
    nav->push(route);
}

void OpenContainer::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void OpenContainer::mouseReleaseEvent(QMouseEvent *event)
{
    // A tap is a left-button press followed by a release inside the container's rectangle.
    const bool tap = m_pressed && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (tap)
        open();
}

// ---- OpenContainerRoute ----

FlippableTweenSequence OpenContainerRoute::closedOpacitySequence()
{
    // A single tween from 1 to 1, so the closed picture stays fully opaque at every t, flipped or
    // not.
    return FlippableTweenSequence({{1, 1, 1}});
}

FlippableTweenSequence OpenContainerRoute::openOpacitySequence()
{
    // The open view is invisible for the first fifth, fades in over the second fifth and stays
    // opaque for the last three fifths.
    return FlippableTweenSequence({{0, 0, 1.0 / 5}, {0, 1, 1.0 / 5}, {1, 1, 3.0 / 5}});
}

OpenContainerRoute::OpenContainerRoute(OpenContainer *container, QObject *parent)
    : Route(parent)
    , m_container(container)
    , m_closedOpacity(closedOpacitySequence())
    , m_openOpacity(openOpacitySequence())
{}

OpenContainerRoute::~OpenContainerRoute()
{
    // The closed view was left hidden: show it again after the next frame.
    if (m_container && !m_container->isClosedVisible()) {
        QPointer<OpenContainer> c = m_container;
        // The timer's context is the container, so the call is dropped if the container is
        // destroyed first; a placeholder still set is removed before the view is shown.
        QTimer::singleShot(0, c, [c] {
            if (c) {
                c->setPlaceholderSize(std::nullopt);
                c->setClosedVisible(true);
            }
        });
    }
}

bool OpenContainerRoute::opaque() const
{
    return true;
}

QWidget *OpenContainerRoute::createWidget(Navigator *navigator)
{
    auto *view = new ContainerTransitionView(this, navigator);
    m_view = view;
    QPointer<OpenContainerRoute> self(this);
    // Calls after the route is destroyed are ignored; an absent value pops with RouteResult::none.
    OpenContainer::CloseFn close = [self](std::optional<QVariant> value) {
        if (self)
            self->pop(value ? RouteResult::of(*value) : RouteResult::none());
    };
    // A plain empty widget stands in when the container is gone or has no open builder.
    m_open =
        m_container && m_container->m_openBuilder ? m_container->m_openBuilder(close) : new QWidget;
    m_open->setParent(view);
    // No fill of its own, so the surface colour painted by the transition view shows through
    // behind the page.
    m_open->setAutoFillBackground(false);
    m_openEffect = new TransformEffect(m_open);
    m_open->setGraphicsEffect(m_openEffect);
    m_open->show();
    return view;
}

RouteAnimation *OpenContainerRoute::createAnimation()
{
    return new RouteAnimation(timing::kContainerTransitionDuration,
                              timing::kContainerTransitionDuration);
}

void OpenContainerRoute::takeMeasurements(bool delayBegin)
{
    Navigator *nav = navigator();
    if (!nav)
        return;
    m_end = QRectF(QPointF(0, 0), QSizeF(nav->size()));
    // Maps the container's top-left into navigator coordinates, grabs the closed view only if no
    // picture exists yet, then sets the placeholder, which hides the closed view in place.
    const auto measureBegin = [this] {
        Navigator *n = navigator();
        OpenContainer *c = m_container;
        if (!n || !c)
            return;
        const QRect closed(c->mapTo(n, QPoint(0, 0)), c->size());
        m_begin = QRectF(closed);
        if (m_closedPicture.isNull() && c->closedView())
            m_closedPicture = c->closedView()->grab();
        c->setPlaceholderSize(closed.size());
        relayout();
    };
    if (delayBegin) {
        QPointer<OpenContainerRoute> self(this);
        QTimer::singleShot(0, this, [self, measureBegin] {
            if (self)
                measureBegin();
        });
    } else {
        measureBegin();
    }
}

void OpenContainerRoute::didPush()
{
    // The picture of the closed view is taken while it still shows.
    if (m_container && m_container->closedView())
        m_closedPicture = m_container->closedView()->grab();
    takeMeasurements(false);
    RouteAnimation *a = animation();
    connect(a, &RouteAnimation::valueChanged, this, &OpenContainerRoute::relayout);
    // The previous and current statuses are both kept for isInterrupted.
    connect(a, &RouteAnimation::statusChanged, this, [this](AnimationStatus s) {
        m_lastStatus = m_currentStatus;
        m_currentStatus = s;
        if (OpenContainer *c = m_container) {
            // Dismissed means fully closed again, so the closed view reappears; completed means
            // the page covers everything, so the placeholder goes but the view stays hidden, its
            // slot kept by the retained size.
            if (s == AnimationStatus::dismissed) {
                c->setPlaceholderSize(std::nullopt);
                c->setClosedVisible(true);
            } else if (s == AnimationStatus::completed) {
                c->setPlaceholderSize(std::nullopt);
                c->setClosedVisible(false);
            }
        }
        relayout();
    });
    // The status at push is recorded directly, since no change signal has fired yet.
    m_currentStatus = a->status();
    relayout();
}

void OpenContainerRoute::didPop(const RouteResult &)
{
    // The source page may have moved or resized: measure after the next frame.
    takeMeasurements(true);
}

bool OpenContainerRoute::isInterrupted() const
{
    const auto moving = [](std::optional<AnimationStatus> s) {
        return s && (*s == AnimationStatus::forward || *s == AnimationStatus::reverse);
    };
    // Two consecutive moving statuses mean the direction switched without finishing: forward, then
    // reverse before completion, is interrupted.
    return moving(m_lastStatus) && moving(m_currentStatus);
}

bool OpenContainerRoute::reversing() const
{
    return animation() && animation()->status() == AnimationStatus::reverse;
}

double OpenContainerRoute::curved(double t) const
{
    const QEasingCurve curve = curves::fastOutSlowIn();
    // A clean reverse uses the flipped form of the curve; after an interruption the plain curve is
    // kept.
    if (reversing() && !isInterrupted())
        return curves::flipped(curve, t);
    return curve.valueForProgress(t);
}

QRectF OpenContainerRoute::currentRect() const
{
    const double t = animation() ? animation()->value() : 1.0;
    // Once completed the rectangle is exactly the end rectangle, which follows navigator resizes.
    if (animation() && animation()->status() == AnimationStatus::completed)
        return m_end;
    const double k = curved(t);
    // With begin (0, 100, 300 by 60), end (0, 0, 300 by 600) and k = 0.5, the rectangle is (0, 50,
    // 300 by 330).
    const auto lerp = [k](double a, double b) { return a + (b - a) * k; };
    return QRectF(
        QPointF(lerp(m_begin.left(), m_end.left()), lerp(m_begin.top(), m_end.top())),
        QSizeF(lerp(m_begin.width(), m_end.width()), lerp(m_begin.height(), m_end.height())));
}

double OpenContainerRoute::openOpacity() const
{
    const double t = animation() ? animation()->value() : 1.0;
    const bool flip = reversing() && !isInterrupted();
    // On a clean close the flipped weights are 3/5, 1/5, 1/5 with the same values: as t falls from
    // 1 the page stays opaque for the first fifth of the time, fades out over the next fifth, and
    // is invisible for the rest.
    return (flip ? m_openOpacity.flipped() : m_openOpacity).evaluate(t);
}

double OpenContainerRoute::closedOpacity() const
{
    const double t = animation() ? animation()->value() : 1.0;
    const bool flip = reversing() && !isInterrupted();
    return (flip ? m_closedOpacity.flipped() : m_closedOpacity).evaluate(t);
}

void OpenContainerRoute::relayout()
{
    if (!m_open || !m_view)
        return;
    const bool completed = !animation() || animation()->status() == AnimationStatus::completed;
    if (completed) {
        m_open->setGeometry(m_view->rect());
        m_openEffect->setOpacity(1);
        m_openEffect->setClip(std::nullopt);
    } else {
        const QRectF r = currentRect();
        // Laid out at the open size from the rectangle's corner, clipped by the rectangle.
        m_open->setGeometry(QRect(r.topLeft().toPoint(), m_end.size().toSize()));
        m_openEffect->setOpacity(openOpacity());
        m_openEffect->setClip(QRectF(QPointF(0, 0), r.size()));
    }
    // Repaints the view so the surface fill and the closed picture follow the new rectangle.
    m_view->update();
}

} // namespace ovra::ui
