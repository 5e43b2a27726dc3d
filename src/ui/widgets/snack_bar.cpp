/*
 * Shows transient messages at the bottom of a host widget. show dismisses the host's current bar
 * and creates a new child bar, which slides up, starts its timer and watches the host for resizes
 * and Escape. dismiss marks the bar as leaving and reverses the slide from wherever it stands;
 * when that animation finishes the bar emits dismissed and closes, and WA_DeleteOnClose then
 * deletes it. Bars on their way out can share the host with a new one for a moment, and current
 * skips them.
 */
#include "ui/widgets/snack_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>

#include "ui/widgets/filled_button.h"
#include "ui/widgets/readable_color.h"
#include "ui/widgets/theme.h"

namespace ovra::ui {

namespace {
constexpr int kMargin = 16;
constexpr int kMaxWidth = 560;
constexpr int kRadius = 4;
} // namespace

SnackBar *SnackBar::current(QWidget *host)
{
    if (!host)
        return nullptr;
    // The newest one that is not leaving (older ones are on their way out).
    const QList<SnackBar *> bars = host->findChildren<SnackBar *>(Qt::FindDirectChildrenOnly);
    // Walks the host's direct children from the back and returns the first bar not leaving; null
    // when there is none or every bar is leaving.
    for (auto it = bars.crbegin(); it != bars.crend(); ++it)
        if (!(*it)->isLeaving())
            return *it;
    return nullptr;
}

SnackBar *SnackBar::show(QWidget *host, const QString &message, std::optional<Action> action,
                         timing::Interval duration)
{
    if (!host)
        return nullptr;
    // The old bar is only asked to leave; it keeps sliding out beside the new one until its own
    // animation finishes.
    if (SnackBar *old = current(host))
        old->dismiss();
    return new SnackBar(host, message, std::move(action), duration);
}

SnackBar::SnackBar(QWidget *host, const QString &message, std::optional<Action> action,
                   timing::Interval duration)
    : QWidget(host)
    , m_host(host)
    , m_label(new QLabel(message))
    , m_timer(new QTimer(this))
    , m_slide(new QVariantAnimation(this))
{
    // Closing after the exit animation therefore deletes the bar.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);
    const SchemeColors &c = theme().colors();
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    theme().bodyMedium().withColor(&SchemeColors::inverseOnSurface).applyTo(m_label);
    setAccessibleName(message);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 6, 8, 6);
    row->setSpacing(8);
    row->addWidget(m_label, 1);
    if (action) {
        m_onAction = std::move(action->onPressed);
        m_action = new FilledButton(action->label, FilledButton::Style::text);
        // The action reads on the inverse surface in the inverse primary colour.
        m_action->setForeground(readableOn(c.inverseSurface, c.inversePrimary, c.inverseOnSurface));
        row->addWidget(m_action);
        // A click while the bar is leaving does nothing; otherwise the callback runs first and the
        // bar then leaves.
        connect(m_action, &QAbstractButton::clicked, this, [this] {
            if (m_leaving)
                return;
            if (m_onAction)
                m_onAction();
            dismiss();
        });
    }
    m_timer->setSingleShot(true);
    m_timer->setInterval(duration.ms());
    // When the duration elapses without the pointer on the bar, it dismisses itself.
    connect(m_timer, &QTimer::timeout, this, &SnackBar::dismiss);
    m_slide->setStartValue(0.0);
    m_slide->setEndValue(1.0);
    m_slide->setDuration(timing::kSnackBarAnimation.ms());
    m_slide->setEasingCurve(curves::fastOutSlowIn());
    // Every animation step recomputes the geometry, so the bar tracks both the slide and its
    // current size.
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this] { place(); });
    connect(m_slide, &QVariantAnimation::finished, this, [this] {
        if (m_leaving) {
            emit dismissed();
            close();
        }
    });
    // The host is watched for its resizes and Escape presses.
    host->installEventFilter(this);
    // The slide value is still 0 here, so the bar is first placed at the host's bottom edge, out
    // of view, and rises from there.
    place();
    QWidget::show();
    raise();
    m_slide->start();
    m_timer->start();
}

QString SnackBar::message() const
{
    return m_label->text();
}

QSize SnackBar::sizeHint() const
{
    // Example: a 400-wide host gives min(560, 400 - 32) = 368; without a host the width is 560.
    // The height is the layout's height at that width, at least 48.
    const int width = m_host ? std::min(kMaxWidth, m_host->width() - 2 * kMargin) : kMaxWidth;
    const int height = std::max(48, layout()->heightForWidth(width));
    return {width, height};
}

void SnackBar::place()
{
    if (!m_host)
        return;
    const QSize size = sizeHint();
    const double t = m_slide->currentValue().toDouble();
    const int x = (m_host->width() - size.width()) / 2;
    // Slides up from below the page's bottom edge.
    const int shown = m_host->height() - kMargin - size.height();
    const int hidden = m_host->height();
    // Example: a 600-high host and a 48-high bar give 600 at t = 0 and 600 - 16 - 48 = 536 at t =
    // 1.
    setGeometry(x, qRound(hidden + (shown - hidden) * t), size.width(), size.height());
}

void SnackBar::dismiss()
{
    if (m_leaving)
        return;
    m_leaving = true;
    m_timer->stop();
    // The exit starts from the current value, so a bar dismissed halfway through its entry
    // reverses from there; when it reaches 0, finished fires with m_leaving set and the bar
    // closes.
    const double from = m_slide->currentValue().toDouble();
    m_slide->stop();
    m_slide->setStartValue(from);
    m_slide->setEndValue(0.0);
    m_slide->start();
}

void SnackBar::setErrorTone(bool error)
{
    m_error = error;
    const SchemeColors &c = theme().colors();
    // The error tone swaps the label to the on-error colour, and paintEvent swaps the background
    // to the error colour.
    theme().bodyMedium().withColor(error ? &SchemeColors::onError : &SchemeColors::inverseOnSurface).applyTo(m_label);
    update();
}

void SnackBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    p.fillPath(shape, m_error ? theme().colors().error : theme().colors().inverseSurface);
}

bool SnackBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host) {
        // Resizes of the host re-place the bar; Escape on the host dismisses it and is consumed,
        // but only while the bar is not already leaving.
        if (event->type() == QEvent::Resize)
            place();
        else if (event->type() == QEvent::KeyPress &&
                 static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && !m_leaving) {
            dismiss();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SnackBar::enterEvent(QEnterEvent *event)
{
    // Held while the pointer rests on it, so its action can be reached.
    m_timer->stop();
    QWidget::enterEvent(event);
}

void SnackBar::leaveEvent(QEvent *event)
{
    // Leaving restarts the timer for its whole interval, unless the bar is already on its way out.
    if (!m_leaving)
        m_timer->start();
    QWidget::leaveEvent(event);
}

void SnackBar::keyPressEvent(QKeyEvent *event)
{
    // Escape pressed on the bar itself dismisses it and is not passed on.
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace ovra::ui

#include "moc_snack_bar.cpp"
