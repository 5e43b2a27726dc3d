/*
 * Measures laid-out text in the theme's text styles and caches one single-line height per named
 * style. computeTextSize lays text out without wrapping and returns the widest line and the line
 * count times the line height. The getters go through heightOf, which measures "X" once per getter
 * name and keeps the value until clear(). The shared instance from current() clears its cache on
 * every theme change, so the next getter call measures again with the new styles.
 */
#include "ui/widgets/measure.h"

#include <cmath>

#include <QFontMetricsF>
#include <QTextLayout>

namespace ovra::ui {

Measure::Measure(std::function<TextStyle(TextRole)> styles)
    : m_styles(styles ? std::move(styles) : [](TextRole role) { return theme().text(role); })
{
}

Measure &Measure::current()
{
    // Built on the first call and never deleted; the connection's context is the theme, so
    // clearing lasts as long as the theme does.
    static Measure *measure = [] {
        auto *m = new Measure;
        QObject::connect(&theme(), &Theme::changed, &theme(), [m] { m->clear(); });
        return m;
    }();
    return *measure;
}

QSizeF Measure::computeTextSize(const QString &text, const TextStyle &style, int maxLines,
                                Qt::LayoutDirection direction) const
{
    const QFontMetricsF metrics(style.font);
    const double lineHeight = style.lineHeight > 0 ? style.lineHeight : metrics.height();
    QString laidOut = text;
    // Each newline becomes a Unicode line separator, which QTextLayout treats as a forced break,
    // so every source line becomes one layout line.
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laidOut, style.font);
    QTextOption option;
    option.setTextDirection(direction);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    double width = 0;
    int lines = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // With NoWrap and an effectively unbounded width, a line ends only at a separator or at
        // the end of the text.
        line.setLineWidth(1e9);
        // The line just created past the limit is left out: for "a\nb\nc" with maxLines 2, only
        // "a" and "b" count towards width and height.
        if (maxLines > 0 && lines >= maxLines)
            break;
        width = std::max(width, line.naturalTextWidth());
        ++lines;
    }
    layout.endLayout();
    // At least one line high, so a text that yields no lines still gets one line's height.
    return {width, std::max(1, lines) * lineHeight};
}

double Measure::heightOf(const char *name, TextRole role) const
{
    const QString key = QString::fromLatin1(name);
    const auto it = m_cache.constFind(key);
    if (it != m_cache.constEnd())
        return *it;
    // One line of "X", so the cached value is the style's line height, or the font height when the
    // style sets none.
    const double height = computeTextSize(QStringLiteral("X"), m_styles(role)).height();
    m_cache.insert(key, height);
    return height;
}

double Measure::bodyMediumHeight() const
{
    return heightOf("bodyMediumHeight", TextRole::bodyMedium);
}

double Measure::bodySmallHeight() const
{
    return heightOf("bodySmallHeight", TextRole::bodySmall);
}

double Measure::labelSmallHeight() const
{
    return heightOf("labelSmallHeight", TextRole::labelSmall);
}

double Measure::titleMediumHeight() const
{
    return heightOf("titleMediumHeight", TextRole::titleMedium);
}

double Measure::titleSmallHeight() const
{
    return heightOf("titleSmallHeight", TextRole::titleSmall);
}

} // namespace ovra::ui
