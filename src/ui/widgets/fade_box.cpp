/*
 * Switches or reveals child widgets by painting pixmap snapshots while the real widget stays
 * hidden. AnimatedSwitcher owns one live child. setChild grabs pictures of the outgoing and
 * incoming children, hides the new one and runs a 0-to-1 animation. During the run, paintEvent
 * draws leaving pictures under the entering one through leavingLook and enteringLook, and finish
 * then shows the live child. FadeThroughBox, FadeScaleBox and FadeRotationScaleBox each supply
 * enter and leave looks made of three values. FadeScaleEnterBox stands alone: it plays one
 * entrance of its child from construction and then shows the live widget.
 */
#include "ui/widgets/fade_box.h"

#include <algorithm>

#include <QPainter>
#include <QStyle>
#include <QVariantAnimation>

#include "common/timing.h"
#include "ui/widgets/effect.h"

namespace ovra::ui {

namespace {

double clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

// A picture of a widget at its current size; empty when it has none.
QPixmap pictureOf(QWidget *widget)
{
    // A null or zero-sized widget gives a null pixmap, which drawLook skips.
    if (!widget || widget->size().isEmpty())
        return {};
    return widget->grab();
}

} // namespace

AnimatedSwitcher::AnimatedSwitcher(QWidget *child, Qt::Alignment alignment, QWidget *parent)
    : QWidget(parent)
    , m_alignment(alignment)
    , m_animation(new QVariantAnimation(this))
{
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(m_animation, &QVariantAnimation::finished, this, &AnimatedSwitcher::finish);
    if (child) {
        // The first child simply shows.
        m_child = child;
        child->setParent(this);
        child->setGeometry(placement(child));
        child->show();
    }
}

bool AnimatedSwitcher::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

QSize AnimatedSwitcher::sizeHint() const
{
    return m_child ? m_child->sizeHint() : QSize(0, 0);
}

QSize AnimatedSwitcher::minimumSizeHint() const
{
    return m_child ? m_child->minimumSizeHint() : QSize(0, 0);
}

QRect AnimatedSwitcher::placement(QWidget *child) const
{
    // Starts from the size hint, or the current size when there is none. Expanding axes take the
    // switcher's full extent, and the result is capped at the switcher's size and aligned. For
    // example, a fixed 50 by 20 hint, centred in 200 by 100, gives (75, 40, 50, 20).
    QSize want = child->sizeHint().isValid() ? child->sizeHint() : child->size();
    const QSizePolicy policy = child->sizePolicy();
    if (policy.horizontalPolicy() & QSizePolicy::ExpandFlag)
        want.setWidth(width());
    if (policy.verticalPolicy() & QSizePolicy::ExpandFlag)
        want.setHeight(height());
    want = want.boundedTo(size());
    return QStyle::alignedRect(layoutDirection(), m_alignment, want, rect());
}

void AnimatedSwitcher::setChild(QWidget *child)
{
    // Setting the same child does not restart anything.
    if (child == m_child)
        return;
    // What shows now leaves. A switch under way hands over: the children still leaving go on
    // from where they are, and the entering one turns back from its value.
    QList<Leaving> leaving;
    if (isAnimating()) {
        // A leaving entry's value is how much progress its leave still needs; its look argument is
        // 1 - (value - progress). For example, an entry with value 1 at progress 0.4 keeps value
        // 0.6, so its argument is 0.4 both before and after the restart.
        const double p = progress();
        for (const Leaving &l : std::as_const(m_leaving)) {
            if (l.value - p > 0)
                leaving.append({l.picture, l.rect, l.value - p});
        }
        // The half-entered child becomes a leaving one with value p, so its argument starts at 1 -
        // p and runs out after p of the new run.
        if (!m_entering.isNull() && p > 0)
            leaving.append({m_entering, m_enteringRect, p});
    } else if (m_child && m_child->isVisible()) {
        // When no switch is running, the visible child leaves from the start, with value 1.
        leaving.append({pictureOf(m_child), m_child->geometry(), 1.0});
    }
    m_leaving = std::move(leaving);
    if (m_child)
        m_child->deleteLater();
    m_child = child;
    m_entering = {};
    if (child) {
        child->setParent(this);
        child->setGeometry(placement(child));
        // The picture is grabbed after placement, so it has the size the child will have.
        m_entering = pictureOf(child);
        m_enteringRect = child->geometry();
        // The live child stays hidden for the whole run; only its picture is painted.
        child->hide();
    }
    // Size hints now come from the new child.
    updateGeometry();
    // Restarts from 0, because the leaving values above were rebased to a fresh run.
    m_animation->stop();
    m_animation->setDuration(timing::kFadeBoxDuration.ms());
    m_animation->start();
    update();
}

double AnimatedSwitcher::progress() const
{
    // Outside a run this is 1, so every leaving entry counts as finished.
    return isAnimating() ? clamp01(m_animation->currentValue().toDouble()) : 1.0;
}

QList<ChildLook> AnimatedSwitcher::leavingLooks() const
{
    QList<ChildLook> looks;
    const double p = progress();
    for (const Leaving &l : m_leaving) {
        // Entries whose remaining value is used up are left out, the same test paintEvent applies.
        if (l.value - p > 0)
            looks.append(leavingLook(1.0 - (l.value - p)));
    }
    return looks;
}

void AnimatedSwitcher::finish()
{
    // At the end all pictures are dropped and the live child is placed at the current size and
    // shown.
    m_leaving.clear();
    m_entering = {};
    if (m_child) {
        m_child->setGeometry(placement(m_child));
        m_child->show();
    }
    update();
}

void AnimatedSwitcher::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only the live child moves; pictures already recorded keep their rects until the run ends.
    if (m_child)
        m_child->setGeometry(placement(m_child));
}

void AnimatedSwitcher::drawLook(QPainter &p, const QPixmap &pixmap, const QRect &at,
                                const ChildLook &look)
{
    // Null pictures, fully transparent looks and zero scales draw nothing.
    if (pixmap.isNull() || look.opacity <= 0.0 || look.scale == 0.0)
        return;
    p.save();
    p.setOpacity(clamp01(look.opacity));
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Rotates by turns times 360 degrees, then scales, both about the centre of the target rect.
    const QPointF c = QRectF(at).center();
    p.translate(c);
    p.rotate(look.turns * 360.0);
    p.scale(look.scale, look.scale);
    p.translate(-c);
    p.drawPixmap(at, pixmap);
    p.restore();
}

void AnimatedSwitcher::paintEvent(QPaintEvent *)
{
    // When idle the live child paints itself, so there is nothing to draw here.
    if (!isAnimating())
        return;
    QPainter p(this);
    const double t = progress();
    // The leaving ones below, oldest first; the entering one on top.
    for (const Leaving &l : std::as_const(m_leaving)) {
        if (l.value - t > 0)
            drawLook(p, l.picture, l.rect, leavingLook(1.0 - (l.value - t)));
    }
    // Drawn last so it lies on top; after setChild(nullptr) its picture is null and skipped.
    drawLook(p, m_entering, m_enteringRect, enteringLook(t));
}

// ---------------------------------------------------------------------------------------------

FadeThroughBox::FadeThroughBox(QWidget *child, Qt::Alignment alignment, QWidget *parent)
    : AnimatedSwitcher(child, alignment, parent)
{}

ChildLook FadeThroughBox::enterLook(double p)
{
    // The new child waits for the old one to fade (the first 30 %), then fades in and grows
    // from 92 %.
    const double q = clamp01((p - 0.3) / 0.7);
    // At p = 0.3, q is 0 and the values are 0 and 0.92; at p = 1 they reach 1 and 1.
    return {easing::decelerate.transform(q), 0.92 + 0.08 * easing::decelerate.transform(q), 0.0};
}

ChildLook FadeThroughBox::leaveLook(double p)
{
    // The first value falls from 1 at p = 0 to 0 at p = 0.3, so the old child is gone within the
    // first 30 %.
    return {1.0 - easing::easeOut.transform(clamp01(p / 0.3)), 1.0, 0.0};
}

FadeScaleBox::FadeScaleBox(QWidget *child, Qt::Alignment alignment, QWidget *parent)
    : AnimatedSwitcher(child, alignment, parent)
{}

ChildLook FadeScaleBox::lookFor(double value)
{
    // Only the first value is clamped; the back curves can carry the second past its range. For
    // example, a value of -0.1 would give 0 and 0.34.
    return {clamp01(value), 0.4 + 0.6 * value, 0.0};
}

ChildLook FadeScaleBox::enterLook(double p)
{
    return lookFor(easing::easeInBack.transform(p));
}

ChildLook FadeScaleBox::leaveLook(double p)
{
    // The leaving child's animation runs back from 1 to 0.
    return lookFor(easing::easeOutBack.transform(1.0 - p));
}

FadeRotationScaleBox::FadeRotationScaleBox(QWidget *child, Qt::Alignment alignment, QWidget *parent)
    : AnimatedSwitcher(child, alignment, parent)
{}

ChildLook FadeRotationScaleBox::lookFor(double value)
{
    // A value of 1 gives 1, 1 and 1, and a value of 0 gives 0.6, 0 and 0.8; a zero second value
    // makes drawLook skip the picture.
    return {clamp01(0.6 + 0.4 * value), value, 0.8 + 0.2 * value};
}

ChildLook FadeRotationScaleBox::enterLook(double p)
{
    return lookFor(easing::easeOutBack.transform(p));
}

ChildLook FadeRotationScaleBox::leaveLook(double p)
{
    return lookFor(easing::easeInBack.transform(1.0 - p));
}

// ---------------------------------------------------------------------------------------------

FadeScaleEnterBox::FadeScaleEnterBox(QWidget *child, QWidget *parent)
    : QWidget(parent)
    , m_child(child)
    , m_animation(new QVariantAnimation(this))
{
    if (m_child) {
        m_child->setParent(this);
        // The child stays hidden during the entrance, and its picture is painted instead.
        m_child->hide();
    }
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(timing::kEnterBoxDuration.ms());
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
    // At the end the picture is dropped and the child fills the box.
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        m_picture = {};
        if (m_child) {
            m_child->setGeometry(rect());
            m_child->show();
        }
        update();
    });
    // The entrance starts at construction rather than at the first show.
    m_animation->start();
}

bool FadeScaleEnterBox::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

ChildLook FadeScaleEnterBox::lookAt(double t)
{
    const double a = easing::easeInOut.transform(t);
    // The first value reaches 1 once the eased value reaches 0.3. At t = 0.5 the symmetric
    // easeInOut gives 0.5, so the first value is already 1.
    return {clamp01(a / 0.3), 0.7 + 0.3 * easing::decelerate.transform(a), 0.0};
}

QSize FadeScaleEnterBox::sizeHint() const
{
    return m_child ? m_child->sizeHint() : QSize(0, 0);
}

QSize FadeScaleEnterBox::minimumSizeHint() const
{
    return m_child ? m_child->minimumSizeHint() : QSize(0, 0);
}

bool FadeScaleEnterBox::hasHeightForWidth() const
{
    // Height-for-width is delegated to the child, so layouts size the box as they would the child.
    return m_child && m_child->hasHeightForWidth();
}

int FadeScaleEnterBox::heightForWidth(int width) const
{
    return m_child ? m_child->heightForWidth(width) : -1;
}

void FadeScaleEnterBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_child)
        m_child->setGeometry(rect());
    // A resize invalidates the picture, so the next animated paint grabs one at the new size.
    m_picture = {};
}

void FadeScaleEnterBox::paintEvent(QPaintEvent *)
{
    if (!isAnimating() || !m_child)
        return;
    // Grabbed once and reused for every frame until a resize or the end of the run.
    if (m_picture.isNull())
        m_picture = pictureOf(m_child);
    if (m_picture.isNull())
        return;
    const ChildLook look = lookAt(m_animation->currentValue().toDouble());
    QPainter p(this);
    p.setOpacity(look.opacity);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF c = QRectF(rect()).center();
    p.translate(c);
    p.scale(look.scale, look.scale);
    p.translate(-c);
    p.drawPixmap(rect(), m_picture);
}

} // namespace ovra::ui

// Compiled here rather than with every other moc file of the library.
#include "moc_fade_box.cpp"
