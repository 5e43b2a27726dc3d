#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QMargins>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "ui/widgets/common_switch.h"
#include "ui/widgets/list_tile.h"
#include "ui/widgets/row_action.h"

namespace ovra::ui {

class OpenContainer;

struct ListItemOptions
{
    QWidget *leading = nullptr;
    QWidget *title = nullptr;
    QWidget *subtitle = nullptr;
    QMargins padding{16, 0, 16, 0};
    std::optional<bool> dense;
    std::optional<int> horizontalTitleGap;
    int minVerticalPadding = 12;
    // Plain rows only.
    std::function<void()> onTap;
};

class ListItem : public QWidget
{
    Q_OBJECT

public:
    ListItem(ListItemOptions options, RowAction action = PlainAction{}, QWidget *parent = nullptr);

    const RowAction &action() const { return m_action; }
    // The screen built the row again with a new action of the same kind (a switch row's new
    // value, the current value of an input or option row, new callbacks): the row shows and
    // uses it from now on. A radio row keeps the value and group it was built with. False, and
    // nothing changes, for an action of another kind: such a row is built anew.
    bool setAction(RowAction action);
    ListTile *tile() const { return m_tile; }
    OpenContainer *openContainer() const { return m_container; }
    // The row's tap, as a click on it does.
    void tap();

private:
    ListTile *buildListTile(std::function<void()> tap, QWidget *leading, QWidget *trailing);
    QCoro::Task<void> openInput();
    QCoro::Task<void> openOptions();
    QCoro::Task<void> openAction();

    ListItemOptions m_options;
    RowAction m_action;
    ListTile *m_tile = nullptr;
    OpenContainer *m_container = nullptr;
    // An open row's current change callback, shared with its container.
    std::shared_ptr<std::function<void(const RouteResult &)>> m_openChanged;
    CommonSwitch *m_switch = nullptr;
};

} // namespace ovra::ui
