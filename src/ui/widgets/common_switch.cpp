/*
 * Draws a switch that shows only the value its owner gives it. A click, Space or toggle reaches
 * nextCheckState, which sends the opposite of the current checked state to onChanged. The owner
 * answers with setValue, and only that call changes the checked flag. Painting places a 52 by 32
 * track in the centre of the widget and draws a thumb, large at the right while on and small at
 * the left while off.
 */
#include "ui/widgets/common_switch.h"

#include <QPainter>

#include "ui/widgets/color_scheme_box.h"
#include "ui/widgets/theme.h"
#include "ui/widgets/toggle_accessible.h"
#include "ui/widgets/toggle_focus.h"
#include "ui/widgets/kit_style.h"

namespace ovra::ui {

CommonSwitch::CommonSwitch(bool value, std::function<void(bool)> onChanged, QWidget *parent)
    : QAbstractButton(parent)
    , m_onChanged(std::move(onChanged))
{
    setCheckable(true);
    // The initial value is shown directly, without calling onChanged.
    setChecked(value);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setToggleRole(this, QAccessible::CheckBox);
}

void CommonSwitch::setValue(bool value)
{
    // setChecked does not pass through nextCheckState, so an owner answering with setValue causes
    // no second request.
    setChecked(value);
    update();
}

void CommonSwitch::toggle()
{
    nextCheckState();
}

void CommonSwitch::nextCheckState()
{
    // The owner decides: the switch shows the value it is given.
    if (m_onChanged)
        m_onChanged(!isChecked());
}

void CommonSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const SchemeColors &c = schemeColorsOf(this);
    // Centred whatever the widget's size. Example: a 60 by 40 widget puts the track at 4, 4.
    const QRectF track =
        QRectF(0, 0, 52, 32).translated((width() - 52) / 2.0, (height() - 32) / 2.0);
    if (isChecked()) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.primary);
        p.drawRoundedRect(track, 16, 16);
        p.setBrush(c.onPrimary);
        // On: a thumb of radius 12, 16 in from the right. With the track at x 0 to 52, its centre
        // is x 36.
        p.drawEllipse(QPointF(track.right() - 16, track.center().y()), 12, 12);
    } else {
        p.setPen(QPen(c.outline, 2));
        p.setBrush(c.surfaceContainerHighest);
        // Off: inset by 1 so the 2-wide outline stays inside, with the radius reduced to 15 to
        // match.
        p.drawRoundedRect(track.adjusted(1, 1, -1, -1), 15, 15);
        p.setPen(Qt::NoPen);
        p.setBrush(c.outline);
        // Off: a thumb of radius 8, 16 in from the left edge, at x 16.
        p.drawEllipse(QPointF(track.left() + 16, track.center().y()), 8, 8);
    }
    // The focus ring follows the track's shape, not the widget's rectangle.
    if (showsFocusRing(this))
        paintFocusRing(p, track, 16, c);
}

} // namespace ovra::ui
