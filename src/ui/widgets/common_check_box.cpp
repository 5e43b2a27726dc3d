/*
 * Draws a round check box whose checked state is set only by its owner. QAbstractButton's click
 * and Space path calls nextCheckState, and here that only sends the opposite of the stored value
 * to onChanged. setValue is the only call that changes what is drawn. A none value counts as false
 * for both painting and the request, so a click on none asks for true. Colours come from
 * schemeColorsOf, so a PrimaryColorBox around the box recolours it.
 */
#include "ui/widgets/common_check_box.h"

#include <QPainter>

#include "ui/widgets/icon.h"
#include "ui/widgets/color_scheme_box.h"
#include "ui/widgets/theme.h"
#include "ui/widgets/toggle_accessible.h"
#include "ui/widgets/toggle_focus.h"
#include "ui/widgets/kit_style.h"

namespace ovra::ui {

CommonCheckBox::CommonCheckBox(std::optional<bool> value, std::function<void(bool)> onChanged,
                               QWidget *parent)
    : QAbstractButton(parent)
    , m_value(value)
    , m_onChanged(std::move(onChanged))
{
    setCheckable(true);
    // Qt's checked flag mirrors the value, none as unchecked, so the button reports the same state
    // that is painted.
    setChecked(m_value.value_or(false));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setToggleRole(this, QAccessible::CheckBox);
}

void CommonCheckBox::setValue(std::optional<bool> value)
{
    m_value = value;
    setChecked(m_value.value_or(false));
    update();
}

void CommonCheckBox::toggle()
{
    // Asks the owner through the same path a click takes, instead of flipping the checked state
    // itself.
    nextCheckState();
}

void CommonCheckBox::nextCheckState()
{
    // Without a callback, a click changes nothing.
    if (m_onChanged)
        m_onChanged(!m_value.value_or(false));
}

void CommonCheckBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const SchemeColors &c = schemeColorsOf(this);
    // A 3 inset: a 24 square widget gives an 18 wide circle.
    const QRectF circle = QRectF(rect()).adjusted(3, 3, -3, -3);
    if (m_value.value_or(false)) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.primary);
        p.drawEllipse(circle);
        paintGlyph(p, Glyph::check, circle.adjusted(2, 2, -2, -2), c.onPrimary);
    } else {
        p.setPen(QPen(c.onSurfaceVariant, 2));
        p.setBrush(Qt::NoBrush);
        // A further inset of 1 keeps the 2-wide pen inside the circle a checked box fills.
        p.drawEllipse(circle.adjusted(1, 1, -1, -1));
    }
    // A round ring, half the widget's width in radius, around the whole widget.
    if (showsFocusRing(this))
        paintFocusRing(p, QRectF(rect()), width() / 2.0, c);
}

} // namespace ovra::ui
