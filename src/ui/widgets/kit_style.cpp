/*
 * Gives the application its look on top of Fusion: thin scroll bars without arrows, rounded push
 * buttons in theme colours, themed menus, and a focus ring that shows only after the keyboard
 * moves the focus. One FocusVisibility filter on the application watches presses and focus keys,
 * and both showsFocusRing and the focus-rect primitive read its flag. install sets the style once
 * and creates that tracker. subControlRect computes the thumb geometry that drawComplexControl
 * then paints, and pixelMetric and styleHint supply the matching sizes and click behaviour.
 */
#include "ui/widgets/kit_style.h"

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOption>

#include "ui/widgets/theme.h"

namespace ovra::ui {

namespace {

// The bar is 8 px across and the thumb 6 px, leaving a 1 px inset on each side; the thumb is at
// least 24 px long unless the bar itself is shorter.
constexpr int kScrollBarExtent = 8;
constexpr int kThumbThickness = 6;
constexpr int kThumbMinimum = 24;

// Follows how the user moves the focus: keys that move it turn the rings on, a press of the
// mouse or a touch turns them off. Until the first press the rings show.
class FocusVisibility : public QObject
{
public:
    static FocusVisibility &instance()
    {
        // Created once on first use and parented to the application, so it is deleted with it;
        // with no application it still exists but watches nothing.
        static FocusVisibility *tracker = [] {
            auto *created = new FocusVisibility(QCoreApplication::instance());
            if (QCoreApplication::instance())
                QCoreApplication::instance()->installEventFilter(created);
            return created;
        }();
        return *tracker;
    }

    bool byKeyboard() const { return m_byKeyboard; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter only observes: it returns the base result, so every event still reaches its
        // target.
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
            set(false);
            break;
        case QEvent::KeyPress:
            // Only keys that move the focus turn the rings on; typing text leaves the state as it
            // was.
            if (movesFocus(static_cast<QKeyEvent *>(event)->key()))
                set(true);
            break;
        case QEvent::FocusIn: {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            // A focus change by Tab, Backtab or a shortcut also turns the rings on; other reasons,
            // such as a mouse click, leave the state unchanged.
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                reason == Qt::ShortcutFocusReason)
                set(true);
            break;
        }
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    using QObject::QObject;

    static bool movesFocus(int key)
    {
        switch (key) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            return true;
        default:
            return false;
        }
    }

    void set(bool byKeyboard)
    {
        // Repaints happen only on a real change, so repeated presses or key moves do nothing
        // extra.
        if (byKeyboard == m_byKeyboard)
            return;
        m_byKeyboard = byKeyboard;
        // The focused control draws its ring, or stops drawing it.
        if (QWidget *focused = QApplication::focusWidget()) {
            // Both the focused widget and the same rectangle in its parent are repainted, so the
            // ring appears or disappears at once.
            focused->update();
            if (QWidget *parent = focused->parentWidget())
                parent->update(focused->geometry());
        }
    }

    bool m_byKeyboard = true;
};

bool isHorizontal(const QStyleOptionSlider *bar)
{
    return bar->orientation == Qt::Horizontal;
}

} // namespace

bool showsFocusRing(const QWidget *widget)
{
    // The ring needs all three: a widget, the focus on it, and a last focus move made by the
    // keyboard.
    return widget && widget->hasFocus() && FocusVisibility::instance().byKeyboard();
}

void applyMenuLook(QMenu *menu)
{
    const SchemeColors &c = theme().colors();
    menu->setFont(theme().bodyLarge().font);
    menu->setPalette(theme().palette());
    // The sheet bakes in the theme's colours at the time of the call, so a menu keeps them until
    // the function is called again. The translucent hover and disabled colours are written as
    // #AARRGGBB so their alpha survives; the opaque ones use plain #RRGGBB.
    menu->setStyleSheet(
        QStringLiteral("QMenu{background:%1;border:1px solid %2;border-radius:4px;padding:6px 0;}"
                       "QMenu::item{color:%3;background:transparent;padding:10px 24px 10px 36px;}"
                       "QMenu::item:selected{background:%4;}"
                       "QMenu::item:disabled{color:%5;}"
                       "QMenu::separator{height:1px;background:%2;margin:6px 0;}")
            .arg(c.surfaceContainer.name(), c.outlineVariant.name(), c.onSurface.name(),
                 withAlpha(c.onSurface, 20).name(QColor::HexArgb),
                 withAlpha(c.onSurface, 97).name(QColor::HexArgb)));
}

// Fusion does all drawing that this class does not override: scroll bars, push button bevels and
// labels, the focus rectangle and button hover.
KitStyle::KitStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{}

void KitStyle::install()
{
    // Without a QApplication there are no widgets to style; when the style is already a KitStyle,
    // a second call changes nothing.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    if (qobject_cast<KitStyle *>(QApplication::style()))
        return;
    QApplication::setStyle(new KitStyle);
    // The tracker is created now so it sees presses and keys from the start rather than from the
    // first ring query.
    FocusVisibility::instance();
}

int KitStyle::pixelMetric(PixelMetric metric, const QStyleOption *option,
                          const QWidget *widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent:
        return kScrollBarExtent;
    case PM_ScrollBarSliderMin:
        return kThumbMinimum;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int KitStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                        QStyleHintReturn *returnData) const
{
    switch (hint) {
    // 0 turns off the scroll bar's context menu.
    case SH_ScrollBar_ContextMenu:
        return 0;
    // A click on the track moves the thumb there, as the kit's own bars do.
    case SH_ScrollBar_LeftClickAbsolutePosition:
        return 1;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

QRect KitStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                               SubControl sub, const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar)
        return QProxyStyle::subControlRect(control, option, sub, widget);
    // No arrow buttons: the track is the whole bar.
    const QRect groove = bar->rect;
    const bool horizontal = isHorizontal(bar);
    const int length = horizontal ? groove.width() : groove.height();
    // For example, a length of 200, a range of 800 and a pageStep of 200 give a thumb of
    // 200*200/1000 = 40 px. With a range of 0 the thumb fills the bar and starts at 0.
    const int range = bar->maximum - bar->minimum;
    int thumb = length;
    int start = 0;
    if (range > 0) {
        // The product is computed in 64 bits so a long bar times a large page step cannot
        // overflow.
        const qint64 share = qint64(length) * bar->pageStep / (qint64(range) + bar->pageStep);
        // The lower bound is capped at the length, so a bar shorter than 24 px still gets a thumb
        // that fits inside it.
        thumb = std::clamp(int(share), std::min(kThumbMinimum, length), length);
        // The position is mapped into 0..length-thumb, honouring upsideDown; for example, position
        // 400 of 0..800 with 160 free pixels gives a start of 80.
        start = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition,
                                        length - thumb, bar->upsideDown);
    }
    const auto along = [&](int from, int size) {
        return horizontal ? QRect(groove.left() + from, groove.top(), size, groove.height())
                          : QRect(groove.left(), groove.top() + from, groove.width(), size);
    };
    // SubPage and AddPage are the track before and after the thumb. Other sub-controls, such as
    // the arrow buttons, get an empty rectangle, so they take no space and no clicks.
    switch (sub) {
    case SC_ScrollBarGroove:
        return groove;
    case SC_ScrollBarSlider:
        return along(start, thumb);
    case SC_ScrollBarSubPage:
        return along(0, start);
    case SC_ScrollBarAddPage:
        return along(start + thumb, length - start - thumb);
    default:
        return {};
    }
}

void KitStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                  QPainter *painter, const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // Nothing to scroll: nothing drawn.
    if (bar->maximum <= bar->minimum)
        return;
    // Only the thumb is painted; the track stays transparent.
    const SchemeColors &c = theme().colors();
    // The thumb is darker (alpha 160 instead of 100) while the pointer is over it or it is held.
    const bool active = (bar->activeSubControls & SC_ScrollBarSlider) &&
                        (bar->state & (State_MouseOver | State_Sunken));
    QRectF thumb = subControlRect(control, option, SC_ScrollBarSlider, widget);
    const double inset = (kScrollBarExtent - kThumbThickness) / 2.0;
    // The thumb is trimmed across to the 6 px thickness and by 1 px at each end.
    thumb = isHorizontal(bar) ? thumb.adjusted(1, inset, -1, -inset)
                              : thumb.adjusted(inset, 1, -inset, -1);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(withAlpha(c.onSurfaceVariant, active ? 160 : 100));
    // Half the shorter side gives fully round ends.
    const double radius = std::min(thumb.width(), thumb.height()) / 2;
    painter->drawRoundedRect(thumb, radius, radius);
    painter->restore();
}

void KitStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                             QPainter *painter, const QWidget *widget) const
{
    if (element == PE_FrameFocusRect) {
        // The focus ring of the kit, shown for keyboard focus only.
        if (!FocusVisibility::instance().byKeyboard())
            return;
        QColor ring = theme().colors().primary;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(ring, 2));
        painter->setBrush(Qt::NoBrush);
        // The ring is drawn 1 px inside the option rectangle, so the 2 px pen, centred on the
        // path, stays within it.
        painter->drawRoundedRect(QRectF(option->rect).adjusted(1, 1, -1, -1), 6, 6);
        painter->restore();
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void KitStyle::drawControl(ControlElement element, const QStyleOption *option,
                           QPainter *painter, const QWidget *widget) const
{
    const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
    // Only the bevel and label of push buttons are taken over; every other control element goes to
    // Fusion unchanged.
    if (!button || (element != CE_PushButtonBevel && element != CE_PushButtonLabel)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // A stock push button: the kit's rounded filled (default) or tonal button.
    const SchemeColors &c = theme().colors();
    const bool flat = button->features & QStyleOptionButton::Flat;
    const bool primary = button->features & QStyleOptionButton::DefaultButton;
    const bool enabled = button->state & State_Enabled;
    // A flat button has no fill and uses primary for its text, the default button is filled
    // primary, and any other button is tonal.
    QColor background = flat ? QColor(Qt::transparent)
                        : primary ? c.primary
                                  : c.secondaryContainer;
    QColor foreground = flat ? c.primary : primary ? c.onPrimary : c.onSecondaryContainer;
    // A disabled button uses onSurface at 31 and 97 of 255 (about 12 % and 38 %) for fill and
    // text, and a flat one stays unfilled.
    if (!enabled) {
        background = flat ? QColor(Qt::transparent) : withAlpha(c.onSurface, 31);
        foreground = withAlpha(c.onSurface, 97);
    }
    if (element == CE_PushButtonLabel) {
        // Fusion draws the label from a copy of the option with only the button-text colour
        // replaced, leaving the caller's option as it was.
        QStyleOptionButton label = *button;
        label.palette.setColor(QPalette::ButtonText, foreground);
        QProxyStyle::drawControl(element, &label, painter, widget);
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The box is inset by half a pixel so the antialiased edge lands cleanly. The radius is half
    // the height, up to 20: a 36 px button (35 after the inset) gets 17.5, while a 56 px one stops
    // at 20.
    const QRectF box = QRectF(button->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = std::min(box.height() / 2, 20.0);
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    painter->fillPath(shape, background);
    // Pressed beats hovered: alpha 31 while held and 20 while only hovered, drawn in the
    // foreground colour over the fill.
    if (enabled && (button->state & (State_MouseOver | State_Sunken)))
        painter->fillPath(shape, withAlpha(foreground, (button->state & State_Sunken) ? 31 : 20));
    painter->restore();
}

void KitStyle::polish(QWidget *widget)
{
    // Fusion polishes the widget first. Push buttons then get WA_Hover, which makes Qt set
    // State_MouseOver so the hover layer in drawControl is painted.
    QProxyStyle::polish(widget);
    // Hover paints the kit's state layer.
    if (qobject_cast<QAbstractButton *>(widget) && widget->inherits("QPushButton"))
        widget->setAttribute(Qt::WA_Hover);
}

} // namespace ovra::ui

#include "moc_kit_style.cpp"
