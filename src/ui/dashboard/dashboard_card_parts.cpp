/*
 * Provides the dashboard's shared card pieces: a value text style and icon, a label that restyles
 * itself, a card frame sized by its row count, and a small spinner. The label and the card both
 * respond to Theme::changed, so the label's style is passed as a function and the card's height is
 * recomputed instead of being fixed once. The spinner advances only while it is shown.
 */
#include "ui/dashboard/dashboard_card_parts.h"

#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "common/layout.h"
#include "ui/widgets/frame_driver.h"

namespace ovra::ui {

TextStyle dashboardValueStyle()
{
    return theme().bodyMedium().toLight().adjustSize(1);
}

QIcon dashboardIcon(MaterialIcon icon)
{
    // Black is replaced by the colour of the view that shows it.
    return material_icons::icon(icon, Qt::black, 24);
}

StyledLabel::StyledLabel(const QString &text, std::function<TextStyle()> style, QWidget *parent)
    : QLabel(parent)
    , m_style(std::move(style))
{
    setTextFormat(Qt::PlainText);
    setText(text);
    // Calling the function gives the current theme's style, so the label picks up each new theme.
    m_style().applyTo(this);
    connect(&theme(), &Theme::changed, this, [this] { m_style().applyTo(this); });
}

DashboardCard::DashboardCard(QWidget *content, Options options, QWidget *parent)
    : QWidget(parent)
    , m_rows(options.rows)
    , m_content(content)
{
    auto *holder = new QWidget;
    auto *inner = new QVBoxLayout(holder);
    const int pad = qRound(NumExt::ap(16));
    // Under a header a one-row card has little room left: the content sits close to it.
    const int top = options.info ? (m_rows == 1 ? 0 : qRound(NumExt::ap(8))) : pad;
    const int bottom = options.info && m_rows == 1 ? qRound(NumExt::ap(8)) : pad;
    inner->setContentsMargins(options.padding.value_or(QMargins(pad, top, pad, bottom)));
    inner->setSpacing(0);
    if (content)
        inner->addWidget(content, 1);
    // The name is read before info is moved into the card options.
    const QString name = options.info ? options.info->label : QString();
    CommonCardOptions cardOptions;
    cardOptions.type = CommonCardType::plain;
    cardOptions.onPressed = std::move(options.onPressed);
    cardOptions.info = std::move(options.info);
    m_card = new CommonCard(holder, std::move(cardOptions), this);
    setAccessibleCardName(name);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_card);
    applyHeight();
    connect(&theme(), &Theme::changed, this, [this] { applyHeight(); });
}

void DashboardCard::setAccessibleCardName(const QString &name)
{
    // The surface is what takes keyboard focus.
    m_card->surface()->setAccessibleName(name);
}

void DashboardCard::applyHeight()
{
    setFixedHeight(qRound(getWidgetHeight(m_rows)));
}

SmallSpinner::SmallSpinner(int size, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
    , m_timer(new FrameTicker(this))
{
    setFixedSize(size, size);
    connect(m_timer, &FrameTicker::tick, this, [this] {
        // The step wraps at 90, and each step turns the arc 4 degrees, so 90 ticks make one full
        // turn.
        m_step = (m_step + 1) % 90;
        update();
    });
}

void SmallSpinner::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void SmallSpinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The stroke is an eighth of the size but at least 1.5, and the box is inset by it so the line
    // stays inside the widget.
    const double stroke = std::max(1.5, m_size / 8.0);
    const QRectF box = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    QPen pen(m_color.isValid() ? m_color : theme().colors().primary, stroke);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // One turn every 1.5 s; the arc is three quarters of the circle.
    p.drawArc(box, -m_step * 4 * 16, 270 * 16);
}

void SmallSpinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The ticker runs only while the widget is visible, so a hidden spinner does not repaint.
    m_timer->start();
}

void SmallSpinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer->stop();
}

} // namespace ovra::ui
