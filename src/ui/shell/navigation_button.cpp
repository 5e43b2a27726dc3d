#include "ui/shell/navigation_button.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

#include <QPainterPath>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QTextBoundaryFinder>

#include "ui/widgets/kit_style.h"
#include "ui/widgets/theme.h"

namespace ovra {
namespace {

// Room beside a label inside its destination.
constexpr int kLabelPadding = 4;

} // namespace

QString mnemonicSafe(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

NavigationButton::NavigationButton(QWidget *parent)
    : QToolButton(parent)
{
}

void NavigationButton::setCompressible(bool compressible)
{
    m_compressible = compressible;
    updateGeometry();
}

int NavigationButton::labelMargin() const
{
    // The style draws the label inside the button's frame; a bar's destinations are narrow and
    // give their labels all the room there is.
    return style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) +
           (m_compressible ? 0 : kLabelPadding);
}

QString NavigationButton::label() const
{
    // The text marks a literal "&" as "&&" (see mnemonicSafe).
    return text().replace(QStringLiteral("&&"), QStringLiteral("&"));
}

namespace {

// A bar's label shrinks down to this before it is cut.
constexpr double kSmallestBarLabel = 10;

// The label in two lines, broken where a line may break (a space, between CJK characters) so
// that the longer line is as short as it can be; none when it cannot break.
std::optional<std::pair<QString, QString>> twoLines(const QString &text,
                                                    const QFontMetrics &metrics)
{
    std::optional<std::pair<QString, QString>> best;
    int bestWidth = 0;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    for (qsizetype at = breaks.toNextBoundary(); at > 0 && at < text.size();
         at = breaks.toNextBoundary()) {
        const QString first = text.left(at).trimmed();
        const QString second = text.mid(at).trimmed();
        if (first.isEmpty() || second.isEmpty())
            continue;
        const int wider =
            std::max(metrics.horizontalAdvance(first), metrics.horizontalAdvance(second));
        if (!best || wider < bestWidth) {
            best = std::pair{first, second};
            bestWidth = wider;
        }
    }
    return best;
}

// A word too long for the line in two, hyphenated where a syllable may end (a vowel before a
// consonant and a vowel: "Инстру-менты"), as even as can be; none when it has no such place.
std::optional<std::pair<QString, QString>> hyphenated(const QString &word,
                                                      const QFontMetrics &metrics)
{
    static const QString vowels = QStringLiteral("aeiouyаеёиоуыэюя");
    const auto vowel = [](QChar c) { return vowels.contains(c.toLower()); };
    std::optional<std::pair<QString, QString>> best;
    int bestWidth = 0;
    for (qsizetype at = 2; at + 2 <= word.size(); ++at) {
        if (!vowel(word[at - 1]) || vowel(word[at]) || !word[at].isLetter() ||
            !vowel(word[at + 1]))
            continue;
        const QString first = word.left(at) + QLatin1Char('-');
        const QString second = word.mid(at);
        const int wider =
            std::max(metrics.horizontalAdvance(first), metrics.horizontalAdvance(second));
        if (!best || wider < bestWidth) {
            best = std::pair{first, second};
            bestWidth = wider;
        }
    }
    return best;
}

} // namespace

NavigationButton::Fitted NavigationButton::fitted() const
{
    const QString text = label();
    const int room = width() - 2 * labelMargin();
    QFont font = this->font();
    if (!m_compressible)
        return {QFontMetrics(font).elidedText(text, Qt::ElideRight, room), font};
    // A bar's label too wide for one line takes two; too wide for two, it shrinks a little
    // (without its letter spacing), and then a long word is hyphenated; only what is still too
    // wide then is cut.
    const double base = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
    const auto resized = [&font, pixels = font.pixelSize() > 0](double size) {
        QFont f = font;
        if (pixels)
            f.setPixelSize(int(size));
        else
            f.setPointSizeF(size);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0);
        return f;
    };
    const double smallest = std::min(base, kSmallestBarLabel);
    using Split = std::function<std::optional<std::pair<QString, QString>>(
        const QString &, const QFontMetrics &)>;
    for (const Split &split : {Split(twoLines), Split(hyphenated)}) {
        for (double size = base; size >= smallest; size -= 1) {
            const QFont f = size == base ? font : resized(size);
            const QFontMetrics metrics(f);
            if (metrics.horizontalAdvance(text) <= room)
                return {text, f};
            const auto lines = split(text, metrics);
            if (lines && std::max(metrics.horizontalAdvance(lines->first),
                                  metrics.horizontalAdvance(lines->second)) <= room)
                return {lines->first + QLatin1Char('\n') + lines->second, f};
        }
    }
    const QFont f = smallest == base ? font : resized(smallest);
    const QFontMetrics metrics(f);
    const auto lines = twoLines(text, metrics);
    if (!lines)
        return {metrics.elidedText(text, Qt::ElideRight, room), f};
    return {metrics.elidedText(lines->first, Qt::ElideRight, room) + QLatin1Char('\n') +
                metrics.elidedText(lines->second, Qt::ElideRight, room),
            f};
}

QString NavigationButton::shownText() const
{
    return fitted().text;
}

QFont NavigationButton::shownFont() const
{
    return fitted().font;
}

int NavigationButton::labelWidth() const
{
    return fontMetrics().horizontalAdvance(label()) + 2 * labelMargin() + 1;
}

QSize NavigationButton::sizeHint() const
{
    QSize size = QToolButton::sizeHint();
    // Destinations of a bar share its width equally, whatever their labels.
    if (m_compressible)
        size.setWidth(iconSize().width() + 2 * labelMargin());
    return size;
}

QSize NavigationButton::minimumSizeHint() const
{
    return m_compressible ? sizeHint() : QToolButton::minimumSizeHint();
}

QRectF NavigationButton::indicatorRect() const
{
    // Centred on the icon, which the style puts at the top of the label area when a label shows
    // under it and in the middle otherwise.
    const QSize icon = iconSize();
    const double width = std::min(56.0, double(this->width()) - 4);
    const double height = std::min(32.0, double(this->height()) - 2);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    const double centreY = toolButtonStyle() == Qt::ToolButtonTextUnderIcon
                               ? frame + (icon.height() + 4) / 2.0
                               : this->height() / 2.0;
    QRectF rect(0, 0, width, height);
    rect.moveCenter(QPointF(this->width() / 2.0, std::max(centreY, height / 2 + 1)));
    return rect;
}

void NavigationButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The destination's own look: a pill behind the icon for the selected one, the hover and
    // press layer over that pill, and the focus ring around it for keyboard focus. The style
    // draws the icon and the label only, never its own panel or focus rectangle.
    const bool hovered = isEnabled() && (option.state & QStyle::State_MouseOver);
    option.state &= ~(QStyle::State_On | QStyle::State_Sunken | QStyle::State_Raised |
                      QStyle::State_MouseOver | QStyle::State_HasFocus);
    const QRectF pill = indicatorRect();
    QPainterPath shape;
    shape.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    painter.setRenderHint(QPainter::Antialiasing);
    const ui::SchemeColors &colors = ui::theme().colors();
    if (isChecked())
        painter.fillPath(shape, colors.secondaryContainer);
    if (isDown() || hovered)
        painter.fillPath(shape, ui::withAlpha(colors.onSurface, isDown() ? 31 : 20));
    if (ui::showsFocusRing(this)) {
        painter.setPen(QPen(colors.primary, 2));
        painter.drawPath(shape);
        painter.setPen(Qt::NoPen);
    }
    if (toolButtonStyle() != Qt::ToolButtonIconOnly) {
        const Fitted shown = fitted();
        option.text = mnemonicSafe(shown.text);
        option.font = shown.font;
        painter.setFont(shown.font);
    }
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}

} // namespace ovra
