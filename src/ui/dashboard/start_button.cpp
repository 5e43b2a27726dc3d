/*
 * Draws and drives the dashboard's floating control. StartButton owns a view model, a 0-to-1
 * play/pause animation lasting 200 ms and a StartSwitcher. On each `changed` signal from the model
 * it first turns the animation's direction if the running state flipped. It then rebuilds only
 * when the model's key differs from the stored one, making a StartStopButton or a PillButton and
 * handing it to the switcher. The StartStopButton repaints on every animation value so its
 * triangle morphs into two bars, and retries run as detached coroutines that hold the pill through
 * a QPointer.
 */
#include "ui/dashboard/start_button.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "common/async.h"
#include "l10n/app_localizations.h"
#include "ui/shell/page_registry.h"
#include "ui/widgets/fade_box.h"
#include "ui/widgets/frame_driver.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/measure.h"
#include "ui/widgets/scaffold.h"
#include "ui/widgets/scaffold_navigator.h"
#include "ui/widgets/theme.h"
#include "ui/widgets/kit_style.h"

namespace ovra::ui {

namespace {

// Fixed pill height returned by `PillButton::sizeHint`; the pill's corner radius is half of it.
constexpr int kPillHeight = 48;
// Height of the start/stop button, also the width of its icon column and the square size
// StartButton reports before it has a child.
constexpr int kFabHeight = 56;
// Flip time of the play/pause icon; also used as the end time when a button starts in the running
// state.
constexpr int kPlayPauseMs = 200;

// 1 - (1 - t)^3, so most of the motion comes early: t = 0.5 gives 1 - 0.125 = 0.875.
double easeOutCubic(double t)
{
    const double u = 1 - t;
    return 1 - u * u * u;
}

// The label font of the controls: text scaling switched off.
QFont pillFont()
{
    QFont font = theme().labelLarge().font;
    font.setPixelSize(14);
    return font;
}

// Title font forced to medium weight; `sizeHint` measures with it and `paintEvent` draws with it,
// so the measured and drawn widths agree.
QFont fabFont()
{
    QFont font = theme().titleMedium().font;
    font.setWeight(QFont::Medium);
    return font;
}

// Play (0) turning into pause (1): each half of the triangle becomes one bar.
void paintPlayPause(QPainter &p, const QRectF &box, double t, const QColor &color)
{
    // Scales the 24-unit design grid to the box, so a 24 px box gives s = 1.
    const double s = box.width() / 24;
    const auto at = [&](double x, double y) { return box.topLeft() + QPointF(x * s, y * s); };
    const auto mix = [t](QPointF a, QPointF b) { return a + (b - a) * t; };
    // Each row pairs a play-shape vertex (t = 0) with a pause-bar vertex (t = 1), and `mix` moves
    // linearly between them. At t = 0.5 the first left point sits at (7, 5). At t = 0 the right
    // quad repeats (19, 12), so the two halves form one triangle sharing the edge at x = 13.5. At
    // t = 1 they are the bars x 6..10 and 14..18, y 5..19.
    const QPointF left[4][2] = {
        {{8, 5}, {6, 5}}, {{13.5, 8.5}, {10, 5}}, {{13.5, 15.5}, {10, 19}}, {{8, 19}, {6, 19}}};
    const QPointF right[4][2] = {{{13.5, 8.5}, {14, 5}},
                                 {{19, 12}, {18, 5}},
                                 {{19, 12}, {18, 19}},
                                 {{13.5, 15.5}, {14, 19}}};
    QPainterPath path;
    // Both quads go into one path as closed subpaths and are filled in one call.
    for (const auto *quad : {left, right}) {
        QPolygonF polygon;
        for (int i = 0; i < 4; ++i) {
            const QPointF point = mix(quad[i][0], quad[i][1]);
            polygon << at(point.x(), point.y());
        }
        path.addPolygon(polygon);
        path.closeSubpath();
    }
    // save/restore keeps the antialiasing hint from leaking into the caller's painter state.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(path, color);
    p.restore();
}

} // namespace

// Fades the child in along ease-out-cubic and out along ease-in-cubic, scaling it from 0.95.
class StartSwitcher : public AnimatedSwitcher
{
public:
    // Starts with no child; the first `rebuild` supplies one.
    explicit StartSwitcher(QWidget *parent)
        : AnimatedSwitcher(nullptr, Qt::AlignCenter, parent)
    {}

protected:
    // v is used for the first two fields as fade and scale: at p = 0.5 the child gets 0.875 and a
    // scale of 0.95 + 0.05 * 0.875 ≈ 0.994.
    ChildLook enteringLook(double p) const override
    {
        const double v = easeOutCubic(p);
        return {v, 0.95 + 0.05 * v, 0};
    }
    ChildLook leavingLook(double p) const override
    {
        // Cubic ease-in: at p = 0.5, v = 0.125 and the scale is about 0.956.
        const double v = p * p * p;
        return {v, 0.95 + 0.05 * v, 0};
    }
};

// ---- PillButton ----

PillButton::PillButton(Look look, const QString &text, QWidget *parent)
    : KitButton(parent)
    , m_look(look)
    , m_spin(new FrameTicker(this))
{
    setText(text);
    // The disabled look cannot take focus or clicks and shows the plain arrow cursor; the other
    // two looks are live buttons.
    setFocusPolicy(look == Look::disabled ? Qt::NoFocus : Qt::StrongFocus);
    setEnabled(look != Look::disabled);
    setCursor(look == Look::disabled ? Qt::ArrowCursor : Qt::PointingHandCursor);
    // Each tick turns the arc by 4 degrees, and 90 × 4 = 360, so wrapping m_step at 90 loops the
    // spin with no visible jump.
    connect(m_spin, &FrameTicker::tick, this, [this] {
        m_step = (m_step + 1) % 90;
        update();
    });
}

// `updateGeometry` is needed because an icon adds 26 px to `sizeHint`.
void PillButton::setLeadingIcon(std::optional<char16_t> icon)
{
    m_leading = icon;
    updateGeometry();
    update();
}

void PillButton::setTrailingIcon(std::optional<char16_t> icon)
{
    m_trailing = icon;
    updateGeometry();
    update();
}

void PillButton::setLeadingSpinner(bool on)
{
    m_leadingSpinner = on;
    updateTimer();
}

void PillButton::setTrailingSpinner(bool on)
{
    m_trailingSpinner = on;
    updateTimer();
}

// The ticker runs only while at least one spinner shows, and a spinner widens `sizeHint` the same
// way an icon does.
void PillButton::updateTimer()
{
    if (m_leadingSpinner || m_trailingSpinner)
        m_spin->start();
    else
        m_spin->stop();
    updateGeometry();
    update();
}

QSize PillButton::sizeHint() const
{
    const QFontMetricsF metrics(pillFont());
    // 24 px padding on each side of the text, plus 18 px box and 8 px gap per icon or spinner: a
    // 60 px text with a leading icon gives 24 + 60 + 24 + 26 = 134 by 48.
    double width = 24 + metrics.horizontalAdvance(text()) + 24;
    if (m_leading || m_leadingSpinner)
        width += 18 + 8;
    if (m_trailing || m_trailingSpinner)
        width += 8 + 18;
    // Rounding up keeps a fractional text width from clipping the last glyph.
    return {int(std::ceil(width)), kPillHeight};
}

void PillButton::paintEvent(QPaintEvent *)
{
    // Filled uses primary colours with no border. Outlined error uses the error container at alpha
    // 153, error-coloured text and a 1 px error border. Disabled uses the highest surface
    // container.
    const SchemeColors &c = theme().colors();
    QColor background = c.primary;
    QColor foreground = c.onPrimary;
    QColor border = Qt::transparent;
    if (m_look == Look::outlinedError) {
        background = withAlpha(c.errorContainer, 153);
        foreground = c.error;
        border = c.error;
    } else if (m_look == Look::disabled) {
        background = c.surfaceContainerHighest;
        foreground = c.onSurfaceVariant;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half-pixel inset puts the 1 px border on pixel centres; a radius of half the height gives
    // round ends.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = box.height() / 2;
    // A pen is set only when the border colour is visible, so filled and disabled pills draw no
    // outline.
    p.setPen(border.alpha() ? QPen(border, 1) : Qt::NoPen);
    p.setBrush(background);
    p.drawRoundedRect(box, radius, radius);
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    paintStateLayer(p, shape, foreground);
    QPainterPath ring;
    ring.addRoundedRect(box.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    paintFocusRing(p, ring);
    const auto spinner = [&](const QRectF &r) {
        QPen pen(foreground, 2);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree: a 270-degree arc whose start moves 4 degrees
        // further clockwise on every step.
        p.drawArc(r.adjusted(2, 2, -2, -2), -m_step * 4 * 16, 270 * 16);
    };
    // The same 24 px padding and 26 px advance used by `sizeHint`, so paint and size hint stay in
    // step.
    double x = 24;
    const double mid = height() / 2.0;
    // A leading spinner takes the place of the leading icon; both sit in an 18 px box centred
    // vertically.
    if (m_leadingSpinner) {
        spinner(QRectF(x, mid - 9, 18, 18));
        x += 26;
    } else if (m_leading) {
        material_icons::paint(p, MaterialIcon(*m_leading), QRectF(x, mid - 9, 18, 18), foreground);
        x += 26;
    }
    p.setFont(pillFont());
    p.setPen(foreground);
    const QFontMetricsF metrics(pillFont());
    const double textWidth = metrics.horizontalAdvance(text());
    // One extra pixel of width keeps rounding from eliding the text; the trailing item then
    // follows after the 8 px gap.
    p.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    x += textWidth + 8;
    // The trailing spinner replaces the trailing icon, as the error pill's refresh icon does
    // during a retry.
    if (m_trailingSpinner)
        spinner(QRectF(x, mid - 9, 18, 18));
    else if (m_trailing)
        material_icons::paint(p, MaterialIcon(*m_trailing), QRectF(x, mid - 9, 18, 18), foreground);
}

// ---- StartStopButton ----

StartStopButton::StartStopButton(const QString &label, const QVariantAnimation *playPause,
                                 QWidget *parent)
    : KitButton(parent)
    , m_playPause(playPause)
{
    setText(label);
    setAccessibleName(label);
    // m_playPause is a QPointer, so if the animation is destroyed, paint falls back to t = 0, the
    // play shape.
    if (playPause)
        connect(playPause, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

QSize StartStopButton::sizeHint() const
{
    // Label width plus the 56 px icon column plus 16 px right padding: a 40 px label gives 112 by
    // 56.
    const double label = Measure::current()
                             .computeTextSize(text(),
                                              [] {
                                                  TextStyle style = theme().titleMedium();
                                                  style.font = fabFont();
                                                  return style;
                                              }())
                             .width();
    return {int(std::ceil(label + 16 + kFabHeight)), kFabHeight};
}

void StartStopButton::paintEvent(QPaintEvent *)
{
    const SchemeColors &c = theme().colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // One extra pixel is trimmed at the bottom to leave room for the shadow offset.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -2);
    // A soft shadow under the raised button.
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(c.shadow, 40));
    // The shadow is drawn first, 1.5 px lower, and the container covers it, so only a thin strip
    // shows below.
    p.drawRoundedRect(box.translated(0, 1.5), 16, 16);
    QPainterPath shape;
    shape.addRoundedRect(box, 16, 16);
    p.fillPath(shape, c.primaryContainer);
    paintStateLayer(p, shape, c.onPrimaryContainer);
    QPainterPath ring;
    ring.addRoundedRect(box.adjusted(1, 1, -1, -1), 15, 15);
    paintFocusRing(p, ring);
    const double t = m_playPause ? m_playPause->currentValue().toDouble() : 0;
    paintPlayPause(p, QRectF(box.left() + 16, box.center().y() - 12, 24, 24), t,
                   c.onPrimaryContainer);
    p.setFont(fabFont());
    p.setPen(c.onPrimaryContainer);
    // Text starts 52 px into the box (56 - 4) and runs to the box's right edge.
    p.drawText(
        QRectF(box.left() + kFabHeight - 4, box.top(), box.width() - kFabHeight, box.height()),
        Qt::AlignVCenter | Qt::AlignLeft, text());
}

// ---- StartButton ----

StartButton::StartButton(const ViewModelContext &context, PageRegistry *registry, QWidget *parent)
    : QWidget(parent)
    , m_model(new StartButtonViewModel(context, this))
    , m_registry(registry)
    , m_playPause(new QVariantAnimation(this))
    , m_switcher(new StartSwitcher(this))
{
    // Cached so the `changed` handler can tell a real start/stop flip from other model updates.
    m_running = m_model->running();
    m_playPause->setDuration(kPlayPauseMs);
    m_playPause->setStartValue(0.0);
    m_playPause->setEndValue(1.0);
    // A button made while the proxy runs shows pause at once.
    m_playPause->setCurrentTime(m_running ? kPlayPauseMs : 0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_switcher);
    rebuild();
    // Only a flip in running state touches the animation. If a flip comes mid-animation, just the
    // direction changes, so the icon turns back from where it is instead of jumping. Every change
    // still reaches `rebuild`.
    connect(m_model, &StartButtonViewModel::changed, this, [this] {
        const bool running = m_model->running();
        if (running != m_running) {
            m_running = running;
            m_playPause->setDirection(running ? QAbstractAnimation::Forward
                                              : QAbstractAnimation::Backward);
            if (m_playPause->state() != QAbstractAnimation::Running)
                m_playPause->start();
        }
        rebuild();
    });
    connect(m_model, &StartButtonViewModel::openPlansRequested, this, [this] { openPlans(); });
}

double StartButton::playPauseValue() const
{
    return m_playPause->currentValue().toDouble();
}

QWidget *StartButton::child() const
{
    return m_switcher->child();
}

// The size follows the shown child; with none yet it is a 56 px square.
QSize StartButton::sizeHint() const
{
    QWidget *shown = child();
    return shown ? shown->sizeHint() : QSize(kFabHeight, kFabHeight);
}

void StartButton::rebuild()
{
    const QString key = m_model->key();
    // An unchanged key with a child in place means no new child, so repeated `changed` signals do
    // not restart the switcher's transition.
    if (key == m_key && child())
        return;
    m_key = key;
    QWidget *next = buildChild();
    next->setObjectName(key);
    // Sized before the switcher takes it, so the new child has its final size from the start.
    next->resize(next->sizeHint());
    m_switcher->setChild(next);
    updateGeometry();
    // The owner places the button by its bottom-right corner; a new child keeps that corner.
    const QSize size = sizeHint();
    const QRect at = geometry();
    // Example: geometry (100, 200, 56, 56) has right 155 and bottom 255. A 134×48 child then moves
    // to x = 155 + 1 - 134 = 22 and y = 255 + 1 - 48 = 208. Without a parent or a placed geometry
    // wider than 1 px, it only resizes.
    if (parentWidget() && at.isValid() && at.width() > 1)
        setGeometry(at.right() + 1 - size.width(), at.bottom() + 1 - size.height(), size.width(),
                    size.height());
    else
        resize(size);
}

QWidget *StartButton::buildChild()
{
    // The lambdas capture the model, not this, and use it as connection context, so they end with
    // the model.
    StartButtonViewModel *model = m_model;
    switch (model->kind()) {
    case StartButtonViewModel::Kind::startStop: {
        // Every start/stop child shares the one animation, so replacing it keeps the icon's
        // position.
        auto *button = new StartStopButton(model->startStopLabel(), m_playPause);
        connect(button, &QAbstractButton::clicked, model, [model] { model->toggle(); });
        return button;
    }
    case StartButtonViewModel::Kind::login:
    case StartButtonViewModel::Kind::subscriptionInvalid: {
        auto *button = new PillButton(PillButton::Look::filled, model->loginText());
        // One pill serves both kinds; the state's error kind picks a shopping-cart icon for an
        // invalid subscription and the sign-in icon otherwise.
        const bool cart = model->state().errorKind == FirstConnectErrorKind::subscriptionInvalid;
        button->setLeadingIcon(
            char16_t(cart ? MaterialIcon::shoppingCart : MaterialIcon::login));
        connect(button, &QAbstractButton::clicked, model, [model] { model->loginAction(); });
        return button;
    }
    case StartButtonViewModel::Kind::error: {
        const QString text = model->errorText();
        auto *button = new PillButton(PillButton::Look::outlinedError, text);
        button->setLeadingIcon(char16_t(MaterialIcon::errorOutline));
        button->setTrailingIcon(char16_t(MaterialIcon::refresh));
        button->setAccessibleName(appLocalizations.startButtonErrorSemantics(text));
        // A rebuild may delete this pill while the retry is awaited; the QPointer then reads null.
        QPointer<PillButton> guarded(button);
        connect(button, &QAbstractButton::clicked, this, [this, guarded] {
            runDetached(runRetry(guarded), QStringLiteral("first connection retry"));
        });
        return button;
    }
    case StartButtonViewModel::Kind::progress: {
        // A disabled pill with a spinner and no click handler: nothing happens on press while
        // syncing.
        auto *button = new PillButton(PillButton::Look::disabled, model->progressText());
        button->setLeadingSpinner(true);
        return button;
    }
    }
    // Reached only for a kind outside the listed cases; an empty widget keeps `rebuild` from
    // handing the switcher a null child.
    return new QWidget;
}

QCoro::Task<> StartButton::runRetry(QPointer<PillButton> button)
{
    // Busy: further taps do nothing until this retry has ended.
    if (!button || button->trailingSpinner())
        co_return;
    button->setTrailingSpinner(true);
    StartButtonViewModel *model = m_model;
    // The button may be destroyed during the await, hence the check before clearing the spinner.
    co_await model->retry();
    if (button)
        button->setTrailingSpinner(false);
}

void StartButton::openPlans()
{
    // Without an enclosing navigator the request is dropped.
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    const QString id = QStringLiteral("plans");
    // A registered "plans" sub-page wins over the placeholder below.
    if (m_registry && m_registry->hasSubPage(id)) {
        m_registry->pushSubPage(navigator, id);
        return;
    }
    // The plan list is not there yet: a titled empty page in its place.
    navigator->push(
        new PageRoute(new BaseScaffold(pageTitleText(QStringLiteral("purchase")), new QWidget)));
}

} // namespace ovra::ui
