#pragma once

#include <functional>

#include <QHash>
#include <QSizeF>
#include <QString>

#include "ui/widgets/theme.h"

// Text measurements over the theme's text styles: the sizes of laid-out texts and the heights of
// the common styles, computed once per theme build.

namespace ovra::ui {

class Measure
{
public:
    // A measure for the given text styles (the theme's by default).
    explicit Measure(std::function<TextStyle(TextRole)> styles = {});

    // The measure of the current theme; rebuilt (its cache emptied) whenever the theme changes.
    static Measure &current();

    // The size of the text laid out at unbounded width: each line break starts a line; at most
    // `maxLines` lines count (0 = all). A line is as high as the style's line height, or the
    // font's height when the style has none.
    QSizeF computeTextSize(const QString &text, const TextStyle &style, int maxLines = 0,
                           Qt::LayoutDirection direction = Qt::LeftToRight) const;

    // The height of the one-letter text "X" in the named style, cached under the getter's name.
    double bodyMediumHeight() const;
    double bodySmallHeight() const;
    double labelSmallHeight() const;
    double titleMediumHeight() const;
    double titleSmallHeight() const;

    // How many values are cached (tests).
    int cachedCount() const { return int(m_cache.size()); }
    void clear() { m_cache.clear(); }

private:
    double heightOf(const char *name, TextRole role) const;

    std::function<TextStyle(TextRole)> m_styles;
    mutable QHash<QString, double> m_cache;
};

} // namespace ovra::ui
