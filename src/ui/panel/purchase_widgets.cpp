/*
 * Builds the shared purchase-page pieces: label factories that style plain text and can re-apply a
 * theme style, the focus hand-over across rebuilds, the painted RoundedPanel, Pill and GlyphView,
 * the wrapping FlowBox, and helpers for scroll columns, emptied layouts, the loading pane and the
 * foot bar. Everything that follows the theme connects to Theme::changed with the widget as
 * context, so the connection ends when that widget is destroyed. Rebuild helpers hide widgets at
 * once and leave their deletion to the event loop. FlowBox uses one placement routine both to
 * measure and to position.
 */
#include "ui/panel/purchase_widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/widgets/loading.h"
#include "ui/widgets/scroll.h"
#include "ui/widgets/kit_style.h"

namespace ovra::ui {

QLabel *plainLabel(const QString &text, const TextStyle &style, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    style.applyTo(label);
    return label;
}

QLabel *plainLabel(CatalogueText text, const TextStyle &style, QWidget *parent)
{
    // Built with empty text, which localizeText then fills in from the catalogue.
    QLabel *label = plainLabel(QString(), style, parent);
    localizeText(label, text);
    return label;
}

void followTheme(QWidget *widget, std::function<void()> apply)
{
    // Applied once right away, so the widget has its colours before any theme change arrives.
    apply();
    QObject::connect(&Theme::instance(), &Theme::changed, widget, std::move(apply));
}

QLabel *themedLabel(const QString &text, std::function<TextStyle()> style, QWidget *parent)
{
    // `style` is called here before it is moved into the lambda; reversing these steps would call
    // an empty function.
    QLabel *label = plainLabel(text, style(), parent);
    followTheme(label, [label, style = std::move(style)] { style().applyTo(label); });
    return label;
}

QLabel *themedLabel(CatalogueText text, std::function<TextStyle()> style, QWidget *parent)
{
    QLabel *label = themedLabel(QString(), std::move(style), parent);
    localizeText(label, text);
    return label;
}

QString focusedChildName(const QWidget *area)
{
    const QWidget *focused = QApplication::focusWidget();
    // Empty when nothing has focus or the focus lies outside `area`; refocusChild then does
    // nothing.
    return focused && area->isAncestorOf(focused) ? focused->objectName() : QString();
}

void refocusChild(QWidget *area, const QString &name)
{
    if (name.isEmpty())
        return;
    // After the rebuilt part is laid out and shown; the replaced widgets are hidden by then.
    QTimer::singleShot(0, area, [area = QPointer<QWidget>(area), name] {
        if (!area)
            return;
        for (QWidget *widget : area->findChildren<QWidget *>(name)) {
            // The first visible, focusable namesake wins; the replaced widgets carry the same name
            // but are already hidden, so they are skipped.
            if (widget->isVisible() && widget->focusPolicy() != Qt::NoFocus) {
                widget->setFocus(Qt::TabFocusReason);
                return;
            }
        }
    });
}

RoundedPanel::RoundedPanel(QWidget *parent)
    : QFrame(parent)
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(16, 14, 16, 14);
    m_column->setSpacing(8);
}

void RoundedPanel::setFill(std::optional<ThemeColor> fill)
{
    m_fill = fill;
    update();
}

QColor RoundedPanel::fill() const
{
    // Resolved at each call, so a panel without its own fill follows theme changes.
    return m_fill ? m_fill->resolve() : Theme::instance().colors().surfaceContainer;
}

void RoundedPanel::focusInEvent(QFocusEvent *event)
{
    QFrame::focusInEvent(event);
    // Repaints so that the focus ring drawn in paintEvent appears or goes away.
    update();
}

void RoundedPanel::focusOutEvent(QFocusEvent *event)
{
    QFrame::focusOutEvent(event);
    update();
}

void RoundedPanel::setBorder(std::optional<ThemeColor> border, double width)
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
    // The stroke is centred on the path, so half the border width is taken off each side to keep
    // it inside the widget: a width of 2 gives an inset of 1.
    const double inset = m_border ? m_borderWidth / 2 : 0;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath path;
    path.addRoundedRect(box, m_radius, m_radius);
    painter.fillPath(path, fill());
    if (m_border) {
        painter.setPen(QPen(m_border->resolve(), m_borderWidth));
        painter.drawPath(path);
    }
    // The keyboard focus of a panel the user selects: a dotted ring inside the border, dark on
    // a light fill and light on a dark one, so that it also shows on a highlighted panel.
    if (showsFocusRing(this) && focusPolicy() != Qt::NoFocus) {
        // Finds which of surface and onSurface is the dark colour, e.g. surface 0.1 and onSurface
        // 0.9 make surface the dark ink.
        const bool surfaceIsDark = colors.surface.lightnessF() < colors.onSurface.lightnessF();
        const QColor darkInk = surfaceIsDark ? colors.surface : colors.onSurface;
        const QColor lightInk = surfaceIsDark ? colors.onSurface : colors.surface;
        const QColor ink = fill().lightnessF() > 0.5 ? darkInk : lightInk;
        // The ring sits 2 px inside the border and its radius shrinks by the same inset, never
        // below 0: radius 14 with a 1 px border gives inset 3 and ring radius 11.
        const double inset = (m_border ? m_borderWidth : 0) + 2;
        QPainterPath ring;
        ring.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                            std::max(0.0, m_radius - inset), std::max(0.0, m_radius - inset));
        painter.setPen(QPen(ink, 2, Qt::DotLine));
        painter.drawPath(ring);
    }
}

Pill::Pill(const QString &text, std::optional<MaterialIcon> icon, ThemeColor foreground,
           ThemeColor background, std::optional<ThemeColor> border, QWidget *parent)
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
    // At least 24 px tall, otherwise the text height plus 8. The 20 px of padding cover the 10 px
    // left margin and the 8 px right margin used in paintEvent; an icon adds its side (height − 8)
    // plus a 4 px gap, e.g. 16 + 4 at height 24.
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
    painter.fillPath(path, m_background.resolve());
    if (m_border) {
        painter.setPen(QPen(m_border->resolve(), 1));
        painter.drawPath(path);
    }
    double x = 10;
    if (m_icon) {
        const double side = box.height() - 8;
        material_icons::paint(painter, *m_icon, QRectF(x, (height() - side) / 2, side, side),
                              m_foreground.resolve());
        x += side + 4;
    }
    painter.setFont(pillFont());
    painter.setPen(m_foreground.resolve());
    painter.drawText(QRectF(x, 0, width() - x - 8, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     m_text);
}

GlyphView::GlyphView(MaterialIcon icon, ThemeColor color, int size, QWidget *parent)
    : GlyphView(icon, [color] { return color.resolve(); }, size, parent)
{}

GlyphView::GlyphView(MaterialIcon icon, int size, QWidget *parent)
    : GlyphView(icon, std::function<QColor()>(), size, parent)
{}

GlyphView::GlyphView(MaterialIcon icon, std::function<QColor()> color, int size, QWidget *parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_color(std::move(color))
    , m_size(size)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GlyphView::setColor(ThemeColor color)
{
    // Stored as a function so the colour is resolved at paint time and follows the theme.
    m_color = [color] { return color.resolve(); };
    update();
}

void GlyphView::setIcon(MaterialIcon icon)
{
    m_icon = icon;
    update();
}

void GlyphView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    material_icons::paint(painter, m_icon, QRectF(rect()),
                          m_color ? m_color() : theme().colors().onSurfaceVariant);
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
    // Reparents and shows the widget; updateGeometry makes the layout ask for the new height for
    // its width.
    widget->setParent(this);
    m_items << widget;
    widget->show();
    updateGeometry();
}

int FlowBox::place(int width, bool apply) const
{
    // Lays items out left to right and wraps only when an item would overflow a line that already
    // holds something, so an item wider than `width` sits alone and is clipped to it. Width 100,
    // spacing 8, items 60 and 50: the second starts at 68, 68 + 50 > 100, so it wraps to y = 60 +
    // 8 if the first is 60 tall.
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
    // The top of the last line plus its tallest item; 0 with no items.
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
    // All items on one line: the widths plus the spacings between them. Placing at that width
    // keeps a single line, and max(…, 1) avoids a zero width when there are no items.
    return {std::max(0, width - m_spacing), place(std::max(width, 1), false)};
}

QSize FlowBox::minimumSizeHint() const
{
    int width = 0;
    for (QWidget *item : m_items)
        width = std::max(width, item->sizeHint().width());
    // The narrowest useful width is the widest item, with the items stacked at that width.
    return {width, heightForWidth(std::max(width, 1))};
}

void FlowBox::resizeEvent(QResizeEvent *)
{
    // Geometry is only applied here, on every resize.
    place(width(), true);
}

QScrollArea *scrollColumn(QWidget *content, QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(content);
    // Both backgrounds are left unpainted so the page's own fill shows through.
    area->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    CommonScrollBar::install(area);
    return area;
}

void clearRebuiltLayout(QLayout *layout)
{
    // takeAt(0) is called until it returns null; an inner layout is emptied first and then deleted
    // with its item.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Hidden at once so it stops painting and refocusChild passes over it before the
            // deferred deletion.
            widget->hide();
            widget->deleteLater();
        } else if (QLayout *inner = item->layout()) {
            clearRebuiltLayout(inner);
        }
        delete item;
    }
}

void discardRebuilt(QWidget *widget)
{
    widget->hide();
    widget->deleteLater();
}

QWidget *loadingPane(QWidget *parent)
{
    auto *pane = new QWidget(parent);
    auto *column = new QVBoxLayout(pane);
    // Equal stretches above and below centre the spinner vertically.
    column->addStretch(1);
    column->addWidget(new CommonCircleLoading, 0, Qt::AlignCenter);
    column->addStretch(1);
    return pane;
}

PageFootBar pageFootBar(QAbstractButton *action)
{
    PageFootBar bar;
    bar.panel = new RoundedPanel;
    // A square-edged bar whose fill is set again at each theme change.
    bar.panel->setRadius(0);
    followTheme(bar.panel, [panel = bar.panel] {
        panel->setFill(Theme::instance().colors().surfaceContainerHigh);
    });
    auto *row = new QHBoxLayout;
    bar.texts = new QVBoxLayout;
    bar.texts->setSpacing(2);
    // The texts take the stretch, so the action keeps its own size at the right end.
    row->addLayout(bar.texts, 1);
    row->addWidget(action);
    bar.panel->column()->addLayout(row);
    return bar;
}

} // namespace ovra::ui
