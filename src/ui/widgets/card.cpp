/*
 * Builds the card used as a tile: CommonCard owns a CardSurface that paints the shape, background
 * and border and turns mouse and key input into presses, with an optional InfoHeader above the
 * content. The surface reads its colours, border and shape back from the card, which derives them
 * from its options and the scheme colours. A change of selection, press handler or theme therefore
 * goes through CardSurface::refresh and a repaint. The shape is the rounded superellipse built
 * here unless the options supply one.
 */
#include "ui/widgets/card.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "common/color_ext.h"
#include "common/layout.h"
#include "ui/widgets/color_scheme_box.h"
#include "ui/widgets/fade_box.h"
#include "ui/widgets/icon.h"
#include "ui/widgets/text.h"
#include "ui/widgets/theme.h"
#include "ui/widgets/kit_style.h"

namespace ovra::ui {

// Builds the outline clockwise, starting where the top-left corner ends on the top side, with one
// cubic per corner whose lead is above zero; a corner with a zero lead stays square. Per-corner
// radii let callers round only some corners.
QPainterPath roundedSuperellipse(const QRectF &rect, double topLeft, double topRight,
                                 double bottomRight, double bottomLeft)
{
    QPainterPath path;
    // A lead may not pass half the shorter side, so two corners on one side never overlap: for a
    // 30 by 20 rect, a radius of 14 would lead 16.8 but is held at 10.
    const double limit = std::min(rect.width(), rect.height()) / 2;
    // Each corner starts a little further along the side than a circular arc would and keeps
    // its handles near the corner: the curvature rises gently instead of jumping.
    const auto lead = [limit](double r) { return std::clamp(r * 1.2, 0.0, limit); };
    // Both handles of a corner sit (1 - k) of its lead from the corner point. With a lead of 16.8,
    // the straight side ends 16.8 before the corner and the handles lie about 4.7 from it.
    const double k = 0.72;
    const double a = lead(topLeft), b = lead(topRight), c = lead(bottomRight), d = lead(bottomLeft);
    const double l = rect.left(), t = rect.top(), r = rect.right(), btm = rect.bottom();
    path.moveTo(l + a, t);
    path.lineTo(r - b, t);
    if (b > 0)
        path.cubicTo(r - b + b * k, t, r, t + b - b * k, r, t + b);
    path.lineTo(r, btm - c);
    if (c > 0)
        path.cubicTo(r, btm - c + c * k, r - c + c * k, btm, r - c, btm);
    path.lineTo(l + d, btm);
    if (d > 0)
        path.cubicTo(l + d - d * k, btm, l, btm - d + d * k, l, btm - d);
    path.lineTo(l, t + a);
    if (a > 0)
        path.cubicTo(l, t + a - a * k, l + a - a * k, t, l + a, t);
    path.closeSubpath();
    return path;
}

// The same radius on all four corners; CommonCard uses this with its radius when no shape is
// given.
QPainterPath roundedSuperellipse(const QRectF &rect, double radius)
{
    return roundedSuperellipse(rect, radius, radius, radius, radius);
}

QMargins baseInfoEdgeInsets()
{
    theme(); // the text scale is in force before the first read fixes the insets
    return ovra::baseInfoEdgeInsets().toMargins();
}

// ---------------------------------------------------------------------------------------------

// The painted part of a card: background, border, content and the selection overlay.
class CardSurface : public QWidget
{
public:
    CardSurface(CommonCard *card)
        : QWidget(card)
        , m_card(card)
    {
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(0);
        setAttribute(Qt::WA_Hover);
        // Cleared here; refresh sets it to the scheme's primary, so icons in the content take the
        // card's colour.
        setProperty("ovraIconColor", QVariant());
        // Icons in a card's content are 20 unless they have a size of their own.
        setProperty("ovraIconSize", 20.0);
    }

    QVBoxLayout *layout() const { return m_layout; }

    // Focus is taken from showsFocusRing rather than from plain focus, so the border follows the
    // focus ring's rule for this widget.
    CommonCard::States states() const { return {m_hovered, showsFocusRing(this), m_pressed}; }

    // Reapplies everything that depends on the theme, the selection or the press handler; the card
    // calls it on each theme change, on setSelected and on setOnPressed.
    void refresh()
    {
        const SchemeColors &c = schemeColorsOf(this);
        QPalette pal = palette();
        const QColor fg = m_card->getForegroundColor();
        for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            // Also the disabled group: a card's colours do not change when it is disabled.
            pal.setColor(QPalette::Active, role, fg);
            pal.setColor(QPalette::Inactive, role, fg);
            pal.setColor(QPalette::Disabled, role, fg);
        }
        setPalette(pal);
        setProperty("ovraIconColor", c.primary);
        const bool pressable = m_card->isPressable();
        // Keyboard focus only: a clicked card does not keep the focused border.
        setFocusPolicy(pressable ? Qt::TabFocus : Qt::NoFocus);
        setCursor(pressable ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // Without this, a card that lost its handler while hovered or held would keep drawing the
        // active border.
        if (!pressable) {
            m_hovered = false;
            m_pressed = false;
        }
        if (QWidget *overlay = m_card->selectWidget())
            overlay->setVisible(m_card->isSelected());
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const CommonCard::States s = states();
        const auto border = m_card->getBorderSide(s);
        // Half a pixel in from each edge puts the 1-pixel stroke on whole pixels inside the
        // widget; without a border, the fill covers the full rect.
        const double inset = border ? 0.5 : 0.0;
        const QPainterPath shape =
            m_card->shapeFor(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
        p.fillPath(shape, m_card->getBackgroundColor(s));
        if (border) {
            p.setPen(QPen(*border, 1.0));
            p.drawPath(shape);
        }
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // The overlay covers the whole surface and is raised above the header and the content
        // after every resize.
        if (QWidget *overlay = m_card->selectWidget()) {
            overlay->setGeometry(rect());
            overlay->raise();
        }
    }

    bool event(QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::HoverEnter:
            // Only a pressable card takes the hover look; leaving always clears it, in case the
            // handler went away while the pointer was inside.
            if (m_card->isPressable()) {
                m_hovered = true;
                update();
            }
            break;
        case QEvent::HoverLeave:
            m_hovered = false;
            update();
            break;
        // The border follows focus, so any focus change repaints.
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            update();
            break;
        default:
            break;
        }
        return QWidget::event(event);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && m_card->isPressable()) {
            m_pressed = true;
            update();
            event->accept();
            return;
        }
        QWidget::mousePressEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Only a press that began here ends here; a release outside the surface drops the press
        // without calling the handler.
        if (event->button() == Qt::LeftButton && m_pressed) {
            m_pressed = false;
            update();
            if (rect().contains(event->position().toPoint()))
                m_card->press();
            event->accept();
            return;
        }
        QWidget::mouseReleaseEvent(event);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        // Space, Return and Enter press a pressable card; other keys, and any key on an
        // unpressable card, go on to QWidget.
        if (m_card->isPressable() &&
            (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
             event->key() == Qt::Key_Enter)) {
            m_card->press();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    CommonCard *m_card;
    QVBoxLayout *m_layout;
    bool m_hovered = false;
    bool m_pressed = false;
};

// ---------------------------------------------------------------------------------------------

CommonCard::CommonCard(QWidget *child, Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_child(child)
{
    // The outer layout holds either the surface or the enter box wrapping it, with no margins, so
    // the surface fills the card.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_surface = new CardSurface(this);
    if (m_options.info) {
        // A zero bottom padding lets the content start right below the header row.
        QMargins padding = baseInfoEdgeInsets();
        padding.setBottom(0);
        m_header = new InfoHeader(*m_options.info, {}, padding, m_surface);
        m_surface->layout()->addWidget(m_header);
    }
    if (m_child) {
        // Stretch 1 gives the content all the height left over after the header.
        m_surface->layout()->addWidget(m_child, 1);
        // The content may have been laid out before it came into the card.
        for (IconView *icon : m_child->findChildren<IconView *>())
            icon->updateGeometry();
        if (auto *icon = qobject_cast<IconView *>(m_child))
            icon->updateGeometry();
    }
    if (m_options.selectWidget) {
        // Reparenting makes the surface own the overlay; the surface's resizeEvent sets its
        // geometry, and refresh sets its visibility.
        m_options.selectWidget->setParent(m_surface);
        m_options.selectWidget->raise();
    }
    if (m_options.enterAnimation) {
        m_enterBox = new FadeScaleEnterBox(m_surface, this);
        outer->addWidget(m_enterBox);
    } else {
        outer->addWidget(m_surface);
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The card is the connection's context, so the connection ends with the card.
    connect(&theme(), &Theme::changed, this, [this] { m_surface->refresh(); });
    m_surface->refresh();
}

QPainterPath CommonCard::shapeFor(const QRectF &rect) const
{
    // A custom shape replaces the superellipse for painting, and radius() then plays no part here.
    if (m_options.shape)
        return m_options.shape(rect);
    return roundedSuperellipse(rect, radius());
}

QWidget *CommonCard::surface() const
{
    return m_surface;
}

CommonCard::States CommonCard::states() const
{
    return m_surface->states();
}

void CommonCard::press()
{
    // Without a handler nothing happens, not even the pressed signal.
    if (!m_options.onPressed)
        return;
    const auto handler = m_options.onPressed; // the handler may replace itself
    // Listeners of pressed run before the handler.
    emit pressed();
    handler();
}

// The states are ignored: the background changes only with the type and the selection. A selected
// filled card uses secondaryContainer at alpha 204 of 255.
QColor CommonCard::getBackgroundColor(const States &) const
{
    const SchemeColors &c = schemeColorsOf(m_surface);
    if (m_options.type == CommonCardType::filled)
        return m_options.selected ? withAlpha(c.secondaryContainer, 204) : c.surfaceContainerHigh;
    return m_options.selected ? c.secondaryContainer : c.surfaceContainerLow;
}

QColor CommonCard::getForegroundColor(const States &) const
{
    const SchemeColors &c = schemeColorsOf(m_surface);
    return m_options.selected ? c.onSecondaryContainer : c.onSurfaceVariant;
}

// Only plain cards get a border. Hover, focus or press makes it primary, at alpha 204 when
// selected and 153 when not; at rest it is full primary when selected, else
// surfaceContainerHighest.
std::optional<QColor> CommonCard::getBorderSide(const States &states) const
{
    if (m_options.type == CommonCardType::filled)
        return std::nullopt;
    const SchemeColors &c = schemeColorsOf(m_surface);
    const bool active = states.hovered || states.focused || states.pressed;
    if (m_options.selected)
        return active ? withAlpha(c.primary, 204) : c.primary;
    return active ? withAlpha(c.primary, 153) : c.surfaceContainerHighest;
}

void CommonCard::setSelected(bool selected)
{
    // Setting the same value again skips the refresh.
    if (selected == m_options.selected)
        return;
    m_options.selected = selected;
    m_surface->refresh();
}

void CommonCard::setOnPressed(std::function<void()> onPressed)
{
    // An empty function makes the card unpressable; refresh then removes tab focus and the hand
    // cursor and clears any hover or press.
    m_options.onPressed = std::move(onPressed);
    m_surface->refresh();
}

// ---------------------------------------------------------------------------------------------

InfoHeader::InfoHeader(const Info &info, QList<QWidget *> actions, std::optional<QMargins> padding,
                       QWidget *parent)
    : QWidget(parent)
    , m_givenPadding(padding)
    , m_hasActions(!actions.isEmpty())
{
    m_row = new QHBoxLayout(this);
    m_row->setSpacing(0);

    // Size 20, as every icon in a card's content.
    m_icon = new IconView(info.icon, 20, this);
    m_row->addWidget(m_icon);
    m_row->addSpacing(8);
    m_label = new TooltipText(info.label, this);
    // An Ignored width lets the row shrink the label below its text width, instead of the row
    // growing with a long label.
    m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Stretch 1 for the label and 0 for the actions keeps the actions at their own width at the
    // end of the row.
    m_row->addWidget(m_label, 1);
    m_row->addSpacing(8);
    if (m_hasActions) {
        m_actionBox = new QWidget(this);
        auto *actionRow = new QHBoxLayout(m_actionBox);
        actionRow->setContentsMargins(0, 0, 0, 0);
        actionRow->setSpacing(0);
        actionRow->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        for (QWidget *action : actions)
            actionRow->addWidget(action);
        m_row->addWidget(m_actionBox, 0);
    }
    applyTheme();
    connect(&theme(), &Theme::changed, this, &InfoHeader::applyTheme);
}

void InfoHeader::applyTheme()
{
    // Runs on every step of a theme blend: each setter below returns early when nothing changed.
    QMargins padding = m_givenPadding.value_or(baseInfoEdgeInsets());
    // With actions, the cut comes off the top and the bottom but never below zero: a top of 16
    // with a cut of 8 becomes 8, and a top of 5 becomes 0.
    if (m_hasActions) {
        const int cut = int(std::round(theme().ap(8)));
        padding.setTop(std::max(0, padding.top() - cut));
        padding.setBottom(std::max(0, padding.bottom() - cut));
    }
    m_padding = padding;
    m_row->setContentsMargins(padding);
    // Colours come from the parent, which is the card's surface when the header sits in a card,
    // else from the header itself.
    const SchemeColors &c = schemeColorsOf(parentWidget() ? parentWidget() : this);
    if (m_icon->color() != c.onSurfaceVariant)
        m_icon->setColor(c.onSurfaceVariant);
    const TextStyle style = theme().titleSmall().withColor(&SchemeColors::onSurfaceVariant);
    style.applyTo(m_label);
    if (m_actionBox) {
        // One laid-out line of the small title style, as the text measurer gives it.
        m_actionBox->setFixedHeight(int(std::ceil(style.lineHeight + theme().ap(16))));
    }
}

} // namespace ovra::ui

// Compiled here rather than with every other moc file of the library.
#include "moc_card.cpp"
