#pragma once

#include <QIcon>
#include <QPixmap>

// The program's own icon (assets/icons/ovra.svg with PNGs at 16 to 256 pixels), for the window,
// the tray and the About page.

namespace ovra::ui {

// Every size the assets hold; a drawn stand-in when they are missing.
QIcon appIcon();
// The icon at one size (logical pixels).
QPixmap appIconPixmap(int size);

} // namespace ovra::ui
