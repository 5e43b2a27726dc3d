/*
 * Builds a selectable list row: a filled card wrapping a list tile whose trailing part is a check
 * box. A toggle of the box runs the select callback and a press on the card runs the press
 * callback; either callback may be empty.
 */
#include "ui/widgets/selected_list_item.h"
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

CommonSelectedListItem::CommonSelectedListItem(bool selected, QWidget *title,
                                               std::function<void()> onSelect,
                                               std::function<void()> onPressed, QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 4, 16, 4);
    // The lambda drops the bool it receives, so onSelect runs on every toggle in either direction;
    // with an empty onSelect a toggle only changes the box.
    m_check = new CommonCheckBox(selected, [onSelect](bool) {
        if (onSelect)
            onSelect();
    });
    ListTile::Parts parts;
    parts.title = title;
    parts.trailing = m_check;
    parts.padding = QMargins(16, 0, 16, 0);
    parts.minVerticalPadding = 12;
    // At least one body-medium line, rounded up, plus 32 pixels; a line height of 20.4 gives 21 +
    // 32 = 53.
    parts.minHeight = int(std::ceil(theme().bodyMedium().lineHeight)) + 32;
    auto *tile = new ListTile(parts, {});
    // Keeps the tile taking mouse events so presses reach the check box inside it.
    tile->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    CommonCardOptions options;
    options.type = CommonCardType::filled;
    options.radius = 18;
    options.selected = selected;
    options.onPressed = std::move(onPressed);
    m_card = new CommonCard(tile, options, this);
    outer->addWidget(m_card);
    // A fixed vertical policy makes the row keep its hinted height in a list layout instead of
    // stretching.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

} // namespace ovra::ui
