#include "ui/proxies/proxy_card_delegate.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include "ui/proxies/proxies_icons.h"
#include "ui/widgets/card.h"
#include "ui/widgets/theme.h"
#include "viewmodel/proxies/proxies_model.h"

namespace ovra::ui {

namespace {
constexpr double kPadding = 12;
constexpr double kRadius = 14;

double lineHeight(const TextStyle &style)
{
    return style.lineHeight > 0 ? style.lineHeight : QFontMetricsF(style.font).height();
}
} // namespace

ProxyCardDelegate::ProxyCardDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{}

TextHeights ProxyCardDelegate::measure()
{
    Theme &t = theme();
    return TextHeights{lineHeight(t.bodyMedium()), lineHeight(t.bodySmall()),
                       lineHeight(t.labelSmall()), lineHeight(t.titleMedium())};
}

QString ProxyCardDelegate::delayText(int delay)
{
    if (delay < 0)
        return QStringLiteral("Timeout");
    return QStringLiteral("%1 ms").arg(delay);
}

QColor ProxyCardDelegate::delayColor(int delay)
{
    if (delay < 0)
        return QColor(0xFFF44336);
    if (delay < 600)
        return QColor(0xFF4CAF50);
    return QColor(0xFFC57F0A);
}

QSize ProxyCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width(), int(getItemHeight(m_cardType, measure())));
}

QRectF ProxyCardDelegate::delayRect(const QRectF &card) const
{
    const TextHeights h = measure();
    const QRectF content = card.adjusted(kPadding, 0, -kPadding, 0);
    const double nameHeight = m_cardType == ProxyCardType::min ? h.bodyMedium : h.bodyMedium * 2;
    double columnHeight = nameHeight + 8 + h.bodySmall;
    if (m_cardType == ProxyCardType::expand)
        columnHeight += 6 + h.labelSmall;
    const double top = content.top() + (content.height() - columnHeight) / 2;
    if (m_cardType == ProxyCardType::expand) {
        const double y = top + nameHeight + 8 + h.bodySmall + 6;
        return QRectF(content.left(), y, std::min(content.width(), 72.0), h.labelSmall);
    }
    const double y = top + nameHeight + 8;
    const double width = std::min(content.width() / 2, 72.0);
    return QRectF(content.right() - width, y, width, h.bodySmall);
}

void ProxyCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    const SchemeColors &c = theme().colors();
    const TextHeights h = measure();
    const QRectF card = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool selected = index.data(ProxiesModel::SelectedRole).toBool();
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    const bool focused = option.state.testFlag(QStyle::State_HasFocus);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = roundedSuperellipse(card, kRadius);
    painter->fillPath(shape, selected ? c.secondaryContainer : c.surfaceContainerLow);
    const bool active = hovered || focused;
    QColor border = selected ? (active ? withAlpha(c.primary, 204) : c.primary)
                             : (active ? withAlpha(c.primary, 153) : c.surfaceContainerHighest);
    painter->setPen(QPen(border, focused ? 2.0 : 1.0));
    painter->drawPath(shape);

    const QColor foreground = selected ? c.onSecondaryContainer : c.onSurfaceVariant;
    const QRectF content = QRectF(option.rect).adjusted(kPadding, 0, -kPadding, 0);
    const bool min = m_cardType == ProxyCardType::min;
    const double nameHeight = min ? h.bodyMedium : h.bodyMedium * 2;
    double columnHeight = nameHeight + 8 + h.bodySmall;
    if (m_cardType == ProxyCardType::expand)
        columnHeight += 6 + h.labelSmall;
    double y = content.top() + (content.height() - columnHeight) / 2;

    const TextStyle body = theme().bodyMedium();
    drawElidedText(*painter, QRectF(content.left(), y, content.width(), nameHeight),
                   index.data(ProxiesModel::NameRole).toString(), body.font, foreground,
                   min ? 1 : 2);
    y += nameHeight + 8;

    const TextStyle small = theme().bodySmall();
    const QColor lighter = withAlpha(foreground, 204);
    const QVariant delay = index.data(ProxiesModel::DelayRole);
    const QRectF delayBox = delayRect(option.rect);
    if (m_cardType == ProxyCardType::expand) {
        drawElidedText(*painter, QRectF(content.left(), y, content.width(), h.bodySmall),
                       index.data(ProxiesModel::DescRole).toString(), small.font, lighter, 1);
    } else {
        const double typeWidth = std::max(0.0, delayBox.left() - content.left() - 4);
        drawElidedText(*painter, QRectF(content.left(), y, typeWidth, h.bodySmall),
                       index.data(ProxiesModel::TypeRole).toString(), small.font, lighter, 1);
    }

    const Qt::Alignment align = m_cardType == ProxyCardType::expand ? Qt::AlignLeft : Qt::AlignRight;
    const double ls = h.labelSmall;
    if (!delay.isValid()) {
        const double x = align == Qt::AlignLeft ? delayBox.left() : delayBox.right() - ls;
        paintProxiesIcon(*painter, ProxiesIcon::bolt,
                         QRectF(x, delayBox.center().y() - ls / 2, ls, ls), foreground);
    } else if (delay.toInt() == 0) {
        const double x = align == Qt::AlignLeft ? delayBox.left() : delayBox.right() - ls;
        paintSpinner(*painter, QRectF(x, delayBox.center().y() - ls / 2, ls, ls), c.primary,
                     m_spinPhase);
    } else {
        const int value = delay.toInt();
        drawElidedText(*painter, delayBox, delayText(value), theme().labelSmall().font,
                       delayColor(value), 1, align);
    }

    if (index.data(ProxiesModel::PinnedRole).toBool()) {
        const double side = 20;
        const QRectF badge(card.right() - side - 4, card.top() + 4, side, side);
        painter->setPen(Qt::NoPen);
        painter->setBrush(c.primary);
        painter->drawEllipse(badge);
        paintProxiesIcon(*painter, ProxiesIcon::check, badge.adjusted(3, 3, -3, -3), c.onPrimary);
    }
    painter->restore();
}

void drawElidedText(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font,
                    const QColor &color, int maxLines, Qt::Alignment align)
{
    if (rect.width() <= 0 || text.isEmpty())
        return;
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    const QFontMetricsF metrics(font);
    if (maxLines <= 1) {
        const QString shown = metrics.elidedText(text, Qt::ElideRight, rect.width());
        painter.drawText(rect, int(align | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
        painter.restore();
        return;
    }
    QTextLayout layout(text, font);
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(textOption);
    layout.beginLayout();
    QList<QPair<int, int>> lines;
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(rect.width());
        lines.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    const double lineHeight = metrics.height();
    const double total = lineHeight * double(lines.size());
    double y = rect.top() + std::max(0.0, (rect.height() - total) / 2);
    for (int i = 0; i < lines.size(); ++i) {
        QString part = text.mid(lines[i].first, i + 1 == lines.size() ? -1 : lines[i].second);
        if (i + 1 == lines.size())
            part = metrics.elidedText(part.simplified(), Qt::ElideRight, rect.width());
        painter.drawText(QRectF(rect.left(), y, rect.width(), lineHeight),
                         int(align | Qt::AlignVCenter) | Qt::TextSingleLine, part.trimmed());
        y += lineHeight;
    }
    painter.restore();
}

void paintSpinner(QPainter &painter, const QRectF &box, const QColor &color, double phase)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double stroke = std::max(1.5, box.width() / 8);
    painter.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    const QRectF arc = box.adjusted(stroke, stroke, -stroke, -stroke);
    painter.drawArc(arc, int(-phase * 360 * 16), 270 * 16);
    painter.restore();
}

} // namespace ovra::ui
