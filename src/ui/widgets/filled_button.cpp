#include "ui/widgets/filled_button.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "ui/widgets/theme.h"
#include "ui/widgets/kit_style.h"

namespace ovra::ui {

namespace {
constexpr int kHeight = 32;
constexpr int kTextPadding = 14;
} // namespace

FilledButton::FilledButton(const QString &text, Style style, QWidget *parent)
    : QAbstractButton(parent)
    , m_style(style)
{
    setText(text);
    setAccessibleName(text);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

FilledButton::FilledButton(MaterialIcon icon, Style style, QWidget *parent)
    : QAbstractButton(parent)
    , m_style(style)
    , m_icon(icon)
{
    setAccessibleName(material_icons::name(icon));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

QSize FilledButton::sizeHint() const
{
    if (m_icon)
        return {kHeight, kHeight};
    const QFontMetricsF metrics(theme().labelLarge().font);
    return {int(std::ceil(metrics.horizontalAdvance(text()))) + 2 * kTextPadding, kHeight};
}

void FilledButton::paintEvent(QPaintEvent *)
{
    const SchemeColors &c = theme().colors();
    QColor background = m_style == Style::filled  ? c.primary
                        : m_style == Style::tonal ? c.secondaryContainer
                                                  : QColor(Qt::transparent);
    QColor foreground = m_style == Style::filled  ? c.onPrimary
                        : m_style == Style::tonal ? c.onSecondaryContainer
                                                  : m_foreground.value_or(c.primary);
    if (!isEnabled()) {
        background = withAlpha(c.onSurface, 31);
        foreground = withAlpha(c.onSurface, 97);
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = box.height() / 2;
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    p.fillPath(shape, background);
    if (isEnabled() && (m_hovered || isDown()))
        p.fillPath(shape, withAlpha(foreground, isDown() ? 31 : 20));
    if (showsFocusRing(this)) {
        p.setPen(QPen(c.primary, 2));
        p.drawPath(shape);
    }
    if (m_icon) {
        material_icons::paint(p, *m_icon, QRectF(rect()).adjusted(6, 6, -6, -6), foreground);
        return;
    }
    p.setFont(theme().labelLarge().font);
    p.setPen(foreground);
    p.drawText(rect(), Qt::AlignCenter, text());
}

void FilledButton::setMaterialIcon(MaterialIcon icon)
{
    m_icon = icon;
    setAccessibleName(material_icons::name(icon));
    update();
}

void FilledButton::setForeground(std::optional<QColor> color)
{
    m_foreground = std::move(color);
    update();
}

void FilledButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void FilledButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace ovra::ui

#include "moc_filled_button.cpp"
