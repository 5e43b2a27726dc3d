#include "ui/shell/navigation_button.h"

#include <algorithm>

#include <QStyleOptionToolButton>
#include <QStylePainter>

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

QString NavigationButton::shownText() const
{
    const QString text = label();
    const QFontMetrics metrics = fontMetrics();
    const int room = width() - 2 * labelMargin();
    if (!m_compressible || metrics.horizontalAdvance(text) <= room)
        return metrics.elidedText(text, Qt::ElideRight, room);
    // A bar's label too wide for one line takes two, broken at the space that leaves the
    // narrowest longer line; only what is still too wide then is cut.
    qsizetype best = -1;
    int bestWidth = 0;
    for (qsizetype at = text.indexOf(QLatin1Char(' ')); at >= 0;
         at = text.indexOf(QLatin1Char(' '), at + 1)) {
        const int wider = std::max(metrics.horizontalAdvance(text.left(at)),
                                   metrics.horizontalAdvance(text.mid(at + 1)));
        if (best < 0 || wider < bestWidth) {
            best = at;
            bestWidth = wider;
        }
    }
    if (best < 0)
        return metrics.elidedText(text, Qt::ElideRight, room);
    return metrics.elidedText(text.left(best), Qt::ElideRight, room) + QLatin1Char('\n') +
           metrics.elidedText(text.mid(best + 1), Qt::ElideRight, room);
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

void NavigationButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    if (toolButtonStyle() != Qt::ToolButtonIconOnly)
        option.text = mnemonicSafe(shownText());
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}

} // namespace ovra
