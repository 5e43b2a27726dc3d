/*
 * Draws a radio control whose checked state only mirrors its group. A click or Space calls
 * nextCheckState, which hands the value to the group's activate. follow then recomputes the
 * checked flag from isChosen when the group signals valueChanged or valueSet. The group is held
 * through a QPointer, so once it is destroyed follow shows the radio unchecked and activate does
 * nothing. Colours come from schemeColorsOf.
 */
#include "ui/widgets/common_radio.h"

#include <QPainter>

#include "ui/widgets/color_scheme_box.h"
#include "ui/widgets/theme.h"
#include "ui/widgets/toggle_accessible.h"
#include "ui/widgets/toggle_focus.h"
#include "ui/widgets/kit_style.h"

namespace ovra::ui {

CommonRadio::CommonRadio(QVariant value, RadioGroup *group, QWidget *parent)
    : QAbstractButton(parent)
    , m_value(std::move(value))
    , m_group(group)
{
    setCheckable(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setToggleRole(this, QAccessible::RadioButton);
    // Shows the group's current choice before any signal arrives.
    follow();
    if (m_group) {
        connect(m_group, &RadioGroup::valueChanged, this, &CommonRadio::follow);
        // Both group signals lead to follow, so the radio tracks the group's value whichever
        // signal reports a change.
        connect(m_group, &RadioGroup::valueSet, this, &CommonRadio::follow);
    }
}

void CommonRadio::follow()
{
    // A missing group leaves the radio unchecked.
    setChecked(m_group && m_group->isChosen(m_value));
    update();
}

void CommonRadio::activate()
{
    // Nothing is checked here; follow runs when the group emits.
    if (m_group)
        m_group->activate(m_value);
}

void CommonRadio::nextCheckState()
{
    // The group decides, and this follows it.
    activate();
}

void CommonRadio::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const SchemeColors &c = schemeColorsOf(this);
    const QPointF centre = QRectF(rect()).center();
    const bool checked = isChecked();
    p.setPen(QPen(checked ? c.primary : c.onSurfaceVariant, 2));
    p.setBrush(Qt::NoBrush);
    // A ring of radius 9, with a dot of radius 5 while checked, both centred in the widget.
    p.drawEllipse(centre, 9, 9);
    if (checked) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.primary);
        p.drawEllipse(centre, 5, 5);
    }
    // The focus ring is round, half the widget's width in radius.
    if (showsFocusRing(this))
        paintFocusRing(p, QRectF(rect()), width() / 2.0, c);
}

} // namespace ovra::ui
