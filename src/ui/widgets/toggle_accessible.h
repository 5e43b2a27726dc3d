#pragma once

#include <QAccessible>

class QAbstractButton;

namespace ovra::ui {

// Tells assistive technology what a toggle is (check box, radio button or switch) and whether
// it is checked. Qt's own button interface would call a checkable button a check box, or a
// radio only when it is auto-exclusive, which our toggleable radios are not.
void setToggleRole(QAbstractButton *button, QAccessible::Role role);

} // namespace ovra::ui
