/*
 * Builds a settings row as a filled card around a list tile, with the card's corners rounded by
 * the row's place in its group and a divider under each row that is neither last nor a decorator.
 * The selectable variant converts its own options into the base options before the base
 * constructor runs, adding a check box as the trailing widget and choosing what a tap does.
 */
#include "ui/widgets/input_list_item.h"
#include "ui/widgets/list.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "common/layout.h"
#include "ui/widgets/card.h"
#include "ui/widgets/color_scheme_box.h"
#include "ui/widgets/common_check_box.h"
#include "ui/widgets/common_radio.h"
#include "ui/widgets/common_switch.h"
#include "ui/widgets/icon.h"
#include "ui/widgets/input.h"
#include "ui/widgets/open_container.h"
#include "ui/widgets/scaffold.h" // sheet.h uses its app bar type
#include "ui/widgets/scroll.h"
#include "ui/widgets/sheet.h"
#include "ui/widgets/theme.h"

namespace ovra::ui {

// The tile and optional divider sit in a column with no margins or spacing, and that column
// becomes the content of a card whose outline comes from cornerRadii.
CommonInputListItem::CommonInputListItem(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *column = new QWidget;
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    ListTile::Parts parts;
    parts.title = m_options.title;
    parts.subtitle = m_options.subtitle;
    parts.trailing = m_options.trailing;
    parts.padding = QMargins(16, 0, 16, 0);
    parts.minVerticalPadding = 14;
    columnLayout->addWidget(new ListTile(parts, {}, column), 1);
    // Dividers separate rows only, so the last row and a decorator end without one.
    if (!m_options.isDecorator && !m_options.isLast) {
        m_divider = listDivider(14, 14);
        columnLayout->addWidget(m_divider);
    }
    CommonCardOptions card;
    card.type = CommonCardType::filled;
    card.radius = 0;
    card.selected = m_options.selected;
    card.onPressed = m_options.onTap;
    // A decorator gets no radii and keeps the card's default shape with radius 0; otherwise, for
    // example, a first row that is not last gets top corners of 24 and bottom corners of 0.
    if (const auto radii = cornerRadii()) {
        const auto [top, bottom] = *radii;
        card.shape = [top, bottom](const QRectF &r) {
            return roundedSuperellipse(r, top, top, bottom, bottom);
        };
    }
    m_card = new CommonCard(column, card, this);
    outer->addWidget(m_card);
    // A fixed vertical policy keeps the row at its hint height even when a layout has spare room.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

std::optional<std::pair<int, int>> CommonInputListItem::cornerRadii() const
{
    if (m_options.isDecorator)
        return std::nullopt;
    // For example, a lone row that is both first and last gets {24, 24}, and a middle row gets {0,
    // 0}.
    return std::pair{m_options.isFirst ? 24 : 0, m_options.isLast ? 24 : 0};
}

void CommonInputListItem::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
}

// The check box is built here and handed to the base as its trailing widget; its toggle only calls
// onSelect, and only when one is set.
CommonInputListItem::Options CommonSelectedInputListItem::convert(Options o)
{
    CommonInputListItem::Options out;
    out.isDecorator = o.isDecorator;
    out.isFirst = o.isFirst;
    out.isLast = o.isLast;
    out.title = o.title;
    out.subtitle = o.subtitle;
    // The callback is copied into a local so the lambda owns its own copy, since `o` ends with
    // this call.
    const auto onSelect = o.onSelect;
    auto *check = new CommonCheckBox(o.selected, [onSelect](bool) {
        if (onSelect)
            onSelect();
    });
    out.trailing = check;
    out.selected = o.selected;
    // While selecting, a tap selects; otherwise it edits. A decorator takes no taps.
    if (!o.isDecorator)
        out.onTap = o.selecting ? o.onSelect : o.onEdit;
    return out;
}

// convert runs before the base constructor, so the trailing check box and the chosen tap action
// already exist when the base lays out its tile.
CommonSelectedInputListItem::CommonSelectedInputListItem(Options options, QWidget *parent)
    : CommonInputListItem(convert(std::move(options)), parent)
{}

} // namespace ovra::ui
