#include "ui/shell/navigation_button.h"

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
    // The style draws the label inside the button's frame.
    return style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) + kLabelPadding;
}

QString NavigationButton::label() const
{
    // The text marks a literal "&" as "&&" (see mnemonicSafe).
    return text().replace(QStringLiteral("&&"), QStringLiteral("&"));
}

QString NavigationButton::shownText() const
{
    return fontMetrics().elidedText(label(), Qt::ElideRight, width() - 2 * labelMargin());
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
