/*
 * Implements the machinery shared by overlay routes. TransformEffect draws a widget as a faded,
 * scaled and shifted pixmap, and turns itself off at rest. commonFilter blurs a picture of the
 * pages. ModalRoute creates a ModalOverlay as the navigator's child, lets the subclass build
 * content inside it, and on every animation tick has the overlay lay out and repaint. The overlay
 * paints the blurred backdrop and the barrier colour, both faded by the animation value, and turns
 * presses outside the content into a pop. The backdrop is captured at construction and on resize,
 * then again at most every 100 ms once repaints beside the content show that the pages may have
 * changed.
 */
#include "ui/widgets/dialog_overlay.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QTimer>

namespace ovra::ui {

// ---- TransformEffect ----

TransformEffect::TransformEffect(QObject *parent)
    : QGraphicsEffect(parent)
{
    // Starts disabled because every parameter begins at identity; refresh() enables it on the
    // first change away from rest.
    setEnabled(false);
}

void TransformEffect::setOpacity(double opacity)
{
    // Out-of-range values are clamped, so 1.5 acts as 1 and the effect can still return to
    // identity.
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    refresh();
}

void TransformEffect::setScale(double sx, double sy, QPointF origin)
{
    if (sx == m_sx && sy == m_sy && origin == m_origin)
        return;
    m_sx = sx;
    m_sy = sy;
    m_origin = origin;
    // Scale and translation change the drawn area, so the bounding rect is recomputed before the
    // repaint.
    updateBoundingRect();
    refresh();
}

void TransformEffect::setTranslation(QPointF translation)
{
    if (translation == m_translation)
        return;
    m_translation = translation;
    updateBoundingRect();
    refresh();
}

void TransformEffect::setClip(std::optional<QRectF> clip)
{
    if (clip == m_clip)
        return;
    m_clip = clip;
    refresh();
}

void TransformEffect::refresh()
{
    // At rest the effect steps aside, so effects inside the widget draw as usual (Qt cannot
    // nest active effects).
    setEnabled(!isIdentity());
    update();
}

bool TransformEffect::isIdentity() const
{
    return m_opacity >= 1.0 && m_sx == 1.0 && m_sy == 1.0 && m_translation.isNull() && !m_clip;
}

QTransform TransformEffect::transform() const
{
    // Maps a point p to translation + origin + s·(p − origin): with origin (100, 50), scale 0.5
    // and no translation, (0, 0) lands at (50, 25) while the origin stays put.
    QTransform t;
    t.translate(m_translation.x(), m_translation.y());
    t.translate(m_origin.x(), m_origin.y());
    t.scale(m_sx, m_sy);
    t.translate(-m_origin.x(), -m_origin.y());
    return t;
}

QRectF TransformEffect::boundingRectFor(const QRectF &rect) const
{
    // The union covers both the widget's own rect and its transformed one, so a repaint also
    // erases what was drawn at the old size and position.
    return rect.united(transform().mapRect(rect));
}

void TransformEffect::draw(QPainter *painter)
{
    if (isIdentity()) {
        drawSource(painter);
        return;
    }
    // Zero opacity or a zero or negative scale draws nothing at that point of the transition.
    if (m_opacity <= 0.0 || m_sx <= 0.0 || m_sy <= 0.0)
        return;
    QPoint offset;
    // The source is taken unpadded in the widget's logical coordinates, the same coordinates
    // transform() and the clip use.
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, NoPad);
    if (pixmap.isNull())
        return;
    painter->save();
    // Multiplies rather than replaces, so an opacity already set on the painter still applies.
    painter->setOpacity(painter->opacity() * m_opacity);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Set before the world transform, so the clip is in untransformed widget coordinates.
    if (m_clip)
        painter->setClipRect(*m_clip, Qt::IntersectClip);
    // Combined with the painter's existing transform instead of replacing it.
    painter->setWorldTransform(transform(), true);
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

// ---- blur ----

namespace {

// One pass of a box blur of the given radius along rows (horizontal) or columns, edges
// clamped.
void boxBlur(QImage &img, int radius, bool horizontal)
{
    const int w = img.width();
    const int h = img.height();
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    const int window = 2 * radius + 1;
    // Each line is copied first, so the sums read the original pixels and not the averages already
    // written back.
    std::vector<QRgb> buffer(length);
    for (int line = 0; line < lines; ++line) {
        const auto at = [&](int i) -> QRgb & {
            return horizontal ? reinterpret_cast<QRgb *>(img.scanLine(line))[i]
                              : reinterpret_cast<QRgb *>(img.scanLine(i))[line];
        };
        for (int i = 0; i < length; ++i)
            buffer[i] = at(i);
        int sum[4] = {0, 0, 0, 0};
        const auto add = [&](QRgb c, int sign) {
            sum[0] += sign * qAlpha(c);
            sum[1] += sign * qRed(c);
            sum[2] += sign * qGreen(c);
            sum[3] += sign * qBlue(c);
        };
        const auto clampIndex = [length](int i) { return std::clamp(i, 0, length - 1); };
        // Primes the window for position 0 with indices −radius..radius; those below 0 clamp to
        // the first pixel, so for radius 2 the first pixel counts three times.
        for (int i = -radius; i <= radius; ++i)
            add(buffer[clampIndex(i)], 1);
        for (int i = 0; i < length; ++i) {
            // Each channel sum is divided by the window with truncation (five values for radius
            // 2). The window then slides one step: its leftmost pixel is dropped and the next one
            // on the right is added, clamped at the end.
            at(i) = qRgba(sum[1] / window, sum[2] / window, sum[3] / window, sum[0] / window);
            add(buffer[clampIndex(i - radius)], -1);
            add(buffer[clampIndex(i + radius + 1)], 1);
        }
    }
}

} // namespace

QImage commonFilter(const QImage &image)
{
    // A null image comes back unchanged.
    if (image.isNull())
        return image;
    // Three box passes at half size approximate a Gaussian of sigma 5 at full size.
    QImage small = image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                       .scaled(std::max(1, image.width() / 2), std::max(1, image.height() / 2),
                               Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Each pass blurs rows and then columns with radius 2, a five-pixel window at half size.
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(small, 2, true);
        boxBlur(small, 2, false);
    }
    QImage out = small.scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Scaled back to the source size and given its device pixel ratio, so it covers the same
    // logical area as the pages it was taken from.
    out.setDevicePixelRatio(image.devicePixelRatio());
    return out;
}

// ---- ModalRoute ----

ModalRoute::ModalRoute(QObject *parent)
    : Route(parent)
{}

ModalOverlay *ModalRoute::overlay() const
{
    return m_overlay;
}

void ModalRoute::setBarrier(QColor color, bool dismissible, QEasingCurve curve)
{
    m_barrierColor = color;
    m_barrierDismissible = dismissible;
    m_barrierCurve = curve;
}

void ModalRoute::setBarrierSemantics(QString label, QString tapHint)
{
    m_barrierLabel = std::move(label);
    m_barrierTapHint = std::move(tapHint);
}

void ModalRoute::setDurations(timing::Interval enter, timing::Interval exit)
{
    m_enter = enter;
    m_exit = exit;
}

QWidget *ModalRoute::createWidget(Navigator *navigator)
{
    // The overlay is a child of the navigator. m_overlay is set before buildContent, so the
    // subclass can already reach overlay().
    auto *overlay = new ModalOverlay(this, navigator);
    m_overlay = overlay;
    m_content = buildContent(overlay);
    return overlay;
}

RouteAnimation *ModalRoute::createAnimation()
{
    // Uses the durations from setDurations, which are 150 ms in and 75 ms out unless changed.
    return new RouteAnimation(m_enter, m_exit);
}

void ModalRoute::didPush()
{
    // On every tick the content is laid out again and the overlay repainted, since the barrier and
    // backdrop both fade with the value.
    connect(animation(), &RouteAnimation::valueChanged, this, [this] {
        if (m_overlay) {
            m_overlay->relayout();
            m_overlay->update();
        }
    });
    // The first layout places the content at the animation's current value, before any tick
    // arrives.
    if (m_overlay)
        m_overlay->relayout();
}

// ---- ModalOverlay ----

ModalOverlay::ModalOverlay(ModalRoute *route, Navigator *navigator)
    : QWidget(navigator)
    , m_route(route)
    , m_navigator(navigator)
{
    setFocusPolicy(Qt::StrongFocus);
    // The overlay is the barrier: it carries the barrier's spoken label and tap hint.
    setAccessibleName(route->barrierLabel());
    setAccessibleDescription(route->barrierTapHint());
    // Covers the whole navigator from the start; later size changes arrive through resizeEvent.
    resize(navigator->size());
    // What lies behind changes while the route is open (a page's data arrives, the theme or the
    // language changes, a sheet's choice reshapes the page): the picture follows at most about
    // ten times a second.
    m_recapture = new QTimer(this);
    m_recapture->setSingleShot(true);
    m_recapture->setInterval(100);
    connect(m_recapture, &QTimer::timeout, this, &ModalOverlay::recaptureBackdrop);
    captureBackdrop();
}

void ModalOverlay::captureBackdrop()
{
    // Rendering the pages below sends their pending resize events, which may reach us again.
    if (m_capturing)
        return;
    // Without a route, blur, a navigator or a non-empty size, both pictures are cleared, so
    // paintEvent draws only the barrier.
    if (!m_route || !m_route->blurBackground() || !m_navigator || size().isEmpty()) {
        m_behind = {};
        m_backdrop = {};
        return;
    }
    m_capturing = true;
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        // Routes are drawn bottom to top until this route is reached, so only what lies beneath it
        // ends up in the picture; invisible route widgets are skipped.
        for (Route *r : m_navigator->routes()) {
            if (r == m_route)
                break;
            QWidget *w = r->widget();
            if (w && w->isVisible())
                w->render(&p, w->pos(), QRegion(),
                          QWidget::DrawChildren | QWidget::DrawWindowBackground);
        }
    }
    // Blurring is the costly step, so it runs only when the rendered pixels differ from the last
    // capture.
    if (image != m_behind) {
        m_behind = image;
        m_backdrop = commonFilter(image);
    }
    m_capturing = false;
}

void ModalOverlay::recaptureBackdrop()
{
    // Comparing cache keys works because m_backdrop is reassigned only when the capture differed
    // or was cleared; an unchanged capture keeps the same image and key.
    const QImage before = m_backdrop;
    captureBackdrop();
    // Drawn again only when it changed: every drawing beside the content makes it look again.
    if (m_backdrop.cacheKey() != before.cacheKey())
        update();
}

void ModalOverlay::relayout()
{
    // Nothing to place before the route has built its content.
    if (!m_route || !m_route->content())
        return;
    // Without an animation the content is laid out at its final value, 1.
    const double t = m_route->animation() ? m_route->animation()->value() : 1.0;
    m_route->layoutContent(rect(), t);
}

void ModalOverlay::paintEvent(QPaintEvent *event)
{
    if (!m_route)
        return;
    QPainter p(this);
    const double t = m_route->animation() ? m_route->animation()->value() : 1.0;
    // Drawn again beside the content: something behind may have changed; a look tells.
    if (!m_backdrop.isNull() && t >= 1.0 && !m_capturing && !m_recapture->isActive()) {
        QWidget *content = m_route->content();
        // Only the repainted area outside the visible content counts; repainting the content alone
        // schedules nothing.
        const QRegion beside =
            content && content->isVisible() ? event->region() - content->geometry()
                                            : event->region();
        if (!beside.isEmpty())
            m_recapture->start();
    }
    if (!m_backdrop.isNull()) {
        // The backdrop fades in with the animation value, clamped to 0..1.
        p.setOpacity(std::clamp(t, 0.0, 1.0));
        p.drawImage(rect(), m_backdrop);
        p.setOpacity(1.0);
    }
    QColor barrier = m_route->barrierColor();
    if (barrier.alpha() > 0) {
        // The barrier colour's own alpha is scaled by the eased value: with a linear curve at t =
        // 0.5 it is drawn at half its set alpha.
        const double k = std::clamp(m_route->m_barrierCurve.valueForProgress(t), 0.0, 1.0);
        barrier.setAlphaF(barrier.alphaF() * k);
        p.fillRect(rect(), barrier);
    }
}

void ModalOverlay::mousePressEvent(QMouseEvent *event)
{
    // Every press is accepted, so it never falls through to the pages beneath.
    event->accept();
    QWidget *content = m_route ? m_route->content() : nullptr;
    // Presses inside the visible content that reach the overlay do not dismiss.
    if (content && content->isVisible() &&
        content->geometry().contains(event->position().toPoint()))
        return;
    // Pops only when the barrier is dismissible and this route is current.
    if (m_route && m_route->barrierDismissible() && m_route->isCurrent() && m_navigator)
        m_navigator->maybePop();
}

void ModalOverlay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A backdrop of another size no longer fits. Clearing m_behind forces the new capture to blur
    // again, and the m_capturing check skips resizes sent while the pages are being rendered.
    if (!m_capturing && m_backdrop.size() != size()) {
        m_behind = {};
        captureBackdrop();
    }
    relayout();
}

} // namespace ovra::ui
