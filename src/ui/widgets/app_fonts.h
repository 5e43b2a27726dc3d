#pragma once

#include <QFont>
#include <QString>

// The monospace and emoji fonts the program ships (JetBrains Mono and Noto Color Emoji from
// Debian's font packages, copied beside the program with their licences).

namespace ovra::ui::app_fonts {

// Registers the shipped fonts once; later calls do nothing.
void load();
// Makes the fonts in use choose their fallback faces again (for characters their own families
// lack), as when the families of the program's texts changed; needs one shipped font loaded.
void chooseFallbacksAgain();
// "JetBrains Mono" when it could be loaded, else the system's fixed-pitch family.
QString monospaceFamily();
QFont monospace(double pixelSize);

} // namespace ovra::ui::app_fonts
