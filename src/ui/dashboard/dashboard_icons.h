/*
 * Extra Material icon constants for the dashboard, each a MaterialIcon built from a fixed value
 * and drawn from the same icon font as the shared list. Being inline constexpr, every file that
 * includes the header shares one definition, and the values can be used in constant expressions.
 */
#pragma once

#include "ui/widgets/material_icon.h"

// The Material icons of the dashboard that the shared icon list does not name; drawn from the
// same icon font.

namespace ovra::ui::dashboard_icons {

// Only the value decides which glyph of the font is drawn; the constant's name has no effect on
// drawing, so changing a value changes the icon wherever the constant is used.
inline constexpr MaterialIcon speed = MaterialIcon(0xe9e4);
inline constexpr MaterialIcon memory = MaterialIcon(0xe322);
inline constexpr MaterialIcon dataSaverOff = MaterialIcon(0xeff2);
inline constexpr MaterialIcon devices = MaterialIcon(0xe1b1);
inline constexpr MaterialIcon networkCheck = MaterialIcon(0xe640);
inline constexpr MaterialIcon infoOutline = MaterialIcon(0xe88f);
inline constexpr MaterialIcon callSplit = MaterialIcon(0xe0b6);
inline constexpr MaterialIcon stackedLineChart = MaterialIcon(0xf22b);
inline constexpr MaterialIcon shuffle = MaterialIcon(0xe043);
inline constexpr MaterialIcon addCircle = MaterialIcon(0xe147);
inline constexpr MaterialIcon add = MaterialIcon(0xe145);
inline constexpr MaterialIcon edit = MaterialIcon(0xe3c9);
inline constexpr MaterialIcon save = MaterialIcon(0xe161);
inline constexpr MaterialIcon check = MaterialIcon(0xe5ca);
inline constexpr MaterialIcon restartAlt = MaterialIcon(0xf053);
inline constexpr MaterialIcon arrowUpward = MaterialIcon(0xe5d8);
inline constexpr MaterialIcon arrowDownward = MaterialIcon(0xe5db);
inline constexpr MaterialIcon errorOutline = MaterialIcon(0xe001);
inline constexpr MaterialIcon refresh = MaterialIcon(0xe5d5);
inline constexpr MaterialIcon login = MaterialIcon(0xea77);
inline constexpr MaterialIcon shoppingCart = MaterialIcon(0xe8cc);

} // namespace ovra::ui::dashboard_icons
