#pragma once

#include <functional>

#include <QWidget>

#include "ui/widgets/common_check_box.h"

namespace ovra::ui {

class CommonCard;

// A filled card (radius 18) in a 16/4 margin holding a tile with the title and a round check
// box at the end; the card's press runs `onPressed`, the box runs `onSelect`.
class CommonSelectedListItem : public QWidget
{
    Q_OBJECT

public:
    CommonSelectedListItem(bool selected, QWidget *title, std::function<void()> onSelect,
                           std::function<void()> onPressed, QWidget *parent = nullptr);
    CommonCard *card() const { return m_card; }
    CommonCheckBox *checkBox() const { return m_check; }

private:
    CommonCard *m_card;
    CommonCheckBox *m_check;
};

} // namespace ovra::ui
