#pragma once

#include <QColor>

// Text colours that stay legible on a background a caller chose.

namespace ovra::ui {

// The WCAG contrast ratio of two opaque colours (1 to 21).
double contrastRatio(const QColor &a, const QColor &b);
// `preferred` when it reaches 3:1 on `background`, else whichever of it and `fallback` contrasts
// more.
QColor readableOn(const QColor &background, const QColor &preferred, const QColor &fallback);

} // namespace ovra::ui
