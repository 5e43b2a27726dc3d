#include "ui/panel/purchase_widgets.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ovra::ui {

QLabel *plainLabel(const QString &text, const TextStyle &style, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    style.applyTo(label);
    return label;
}

RoundedPanel::RoundedPanel(QWidget *parent)
    : QFrame(parent)
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(16, 14, 16, 14);
    m_column->setSpacing(8);
}

void RoundedPanel::setFill(std::optional<QColor> fill)
{
    m_fill = fill;
    update();
}

void RoundedPanel::setBorder(std::optional<QColor> border, double width)
{
    m_border = border;
    m_borderWidth = width;
    update();
}

void RoundedPanel::setRadius(double radius)
{
    m_radius = radius;
    update();
}

void RoundedPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const SchemeColors &colors = Theme::instance().colors();
    const double inset = m_border ? m_borderWidth / 2 : 0;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath path;
    path.addRoundedRect(box, m_radius, m_radius);
    painter.fillPath(path, m_fill.value_or(colors.surfaceContainer));
    if (m_border) {
        painter.setPen(QPen(*m_border, m_borderWidth));
        painter.drawPath(path);
    }
}

Pill::Pill(const QString &text, std::optional<MaterialIcon> icon, QColor foreground,
           QColor background, std::optional<QColor> border, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_icon(icon)
    , m_foreground(foreground)
    , m_background(background)
    , m_border(border)
{
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont Pill::pillFont() const
{
    return Theme::instance().labelMedium().font;
}

QSize Pill::sizeHint() const
{
    const QFontMetrics metrics(pillFont());
    const int height = std::max(24, metrics.height() + 8);
    int width = metrics.horizontalAdvance(m_text) + 20;
    if (m_icon)
        width += height - 8 + 4;
    return {width, height};
}

void Pill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = box.height() / 2;
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    painter.fillPath(path, m_background);
    if (m_border) {
        painter.setPen(QPen(*m_border, 1));
        painter.drawPath(path);
    }
    double x = 10;
    if (m_icon) {
        const double side = box.height() - 8;
        material_icons::paint(painter, *m_icon, QRectF(x, (height() - side) / 2, side, side),
                              m_foreground);
        x += side + 4;
    }
    painter.setFont(pillFont());
    painter.setPen(m_foreground);
    painter.drawText(QRectF(x, 0, width() - x - 8, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     m_text);
}

GlyphView::GlyphView(MaterialIcon icon, QColor color, int size, QWidget *parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_color(color)
    , m_size(size)
{
    setFixedSize(size, size);
}

void GlyphView::setColor(QColor color)
{
    m_color = color;
    update();
}

void GlyphView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    material_icons::paint(painter, m_icon, QRectF(rect()), m_color);
}

FlowBox::FlowBox(int spacing, QWidget *parent)
    : QWidget(parent)
    , m_spacing(spacing)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void FlowBox::addWidget(QWidget *widget)
{
    widget->setParent(this);
    m_items << widget;
    widget->show();
    updateGeometry();
}

int FlowBox::place(int width, bool apply) const
{
    int x = 0;
    int y = 0;
    int line = 0;
    for (QWidget *item : m_items) {
        const QSize size = item->sizeHint();
        if (x > 0 && x + size.width() > width) {
            x = 0;
            y += line + m_spacing;
            line = 0;
        }
        if (apply)
            item->setGeometry(x, y, std::min(size.width(), width), size.height());
        x += size.width() + m_spacing;
        line = std::max(line, size.height());
    }
    return m_items.isEmpty() ? 0 : y + line;
}

int FlowBox::heightForWidth(int width) const
{
    return place(width, false);
}

QSize FlowBox::sizeHint() const
{
    int width = 0;
    for (QWidget *item : m_items)
        width += item->sizeHint().width() + m_spacing;
    return {std::max(0, width - m_spacing), place(std::max(width, 1), false)};
}

QSize FlowBox::minimumSizeHint() const
{
    int width = 0;
    for (QWidget *item : m_items)
        width = std::max(width, item->sizeHint().width());
    return {width, heightForWidth(std::max(width, 1))};
}

void FlowBox::resizeEvent(QResizeEvent *)
{
    place(width(), true);
}

QScrollArea *scrollColumn(QWidget *content, QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(content);
    area->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    return area;
}

} // namespace ovra::ui
