#include "ui/editor/editor_icon_button.h"

namespace ovra::ui {

EditorIconButton::EditorIconButton(MaterialIcon icon, int iconSize, int padding, bool tonal,
                                   QWidget *parent)
    : RoundIconButton(icon, iconSize, padding, parent)
{
    setTonal(tonal);
    // The editor's bars may give a button more width than it asks for; the circle stays round.
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
}

} // namespace ovra::ui
