#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include <QList>
#include <QMargins>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "ui/widgets/common_check_box.h"
#include "ui/widgets/common_radio.h"
#include "ui/widgets/common_switch.h"
#include "ui/widgets/dialog_result.h"
#include "ui/widgets/radio_group.h"

class QHBoxLayout;
class QLabel;
class QScrollArea;

// The settings-row kit: one row whose behaviour comes from its action, section headers and
// builders, and the selectable rows of the list editors.
//
// These are widgets, one tree per row, for short lists: a settings page of a few dozen rows.
// Long or live lists (proxies, logs, requests, editor lists of thousands of lines) are item
// models drawn by a QStyledItemDelegate in a list view instead, with a QSortFilterProxyModel
// for search; see LogListModel, LogItemDelegate and LogsPage for the pattern. "Delegate" means
// Qt's item delegate only; what a row does when used is its RowAction.

namespace ovra::ui {

class OpenContainer;

// text -> error text, none when valid.
using Validator = std::function<std::optional<QString>(const QString &)>;

// A plain row: its own tap callback, none means it does not react.
struct PlainAction
{
};

struct SwitchAction
{
    bool value = false;
    std::function<void(bool)> onChanged;
};

// Opens a page: grows out of the row in the mobile view mode, pushed as a page otherwise.
// The page closes itself with Navigator::popOf; what it is popped with goes to `onChanged`.
struct OpenAction
{
    std::function<QWidget *()> page;
    std::optional<double> maxWidth;
    bool blur = true;
    std::function<void(const RouteResult &)> onChanged;
};

// Edits a text in the input dialog. `onChanged` receives the dialog's result; a dismissed
// dialog gives a dismissed result, which rows ignore.
struct InputAction
{
    QString title;
    QString value;
    std::optional<QString> suffixText;
    std::function<void(const DialogResult<QString> &)> onChanged;
    Validator validator;
    std::optional<QString> resetValue;
};

// Picks one option in the option dialog. A dismissed dialog gives a dismissed result, never
// "none", so dismissing cannot reset a setting; "none" comes only from toggling off the
// chosen option's radio.
struct OptionsAction
{
    QVariantList options;
    QString title;
    QVariant value;
    std::function<QString(const QVariant &)> textBuilder;
    std::function<void(const DialogResult<QVariant> &)> onChanged;
};

// One radio row of `group`.
struct RadioAction
{
    QVariant value;
    std::function<void()> onTap;
    QPointer<RadioGroup> group;
};

using RowAction = std::variant<PlainAction, SwitchAction, OpenAction, InputAction,
                              OptionsAction, RadioAction>;

// A list tile: leading, title over subtitle, trailing; minimum vertical padding 12.
class ListTile : public QWidget
{
    Q_OBJECT

public:
    struct Parts
    {
        QWidget *leading = nullptr;
        QWidget *title = nullptr;
        QWidget *subtitle = nullptr;
        QWidget *trailing = nullptr;
        QMargins padding{16, 0, 16, 0};
        int horizontalTitleGap = 16;
        int minVerticalPadding = 12;
        int minHeight = 0;
        bool dense = false;
    };

    ListTile(Parts parts, std::function<void()> onTap, QWidget *parent = nullptr);

    void setOnTap(std::function<void()> onTap);
    bool isTappable() const { return bool(m_onTap); }
    bool isPressed() const { return m_pressed; }
    // As a click does.
    void tap();

    QWidget *leading() const { return m_parts.leading; }
    QWidget *trailing() const { return m_parts.trailing; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Parts m_parts;
    std::function<void()> m_onTap;
    bool m_hovered = false;
    bool m_pressed = false;
};

// Plain text for a row's title or subtitle.
QLabel *listTitle(const QString &text);
QLabel *listSubtitle(const QString &text);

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
    ListItem(ListItemOptions options, RowAction action = PlainAction{},
             QWidget *parent = nullptr);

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

// The section header: the title (label large, weight 600, on-surface variant at 204) and the
// actions at the end.
class ListHeader : public QWidget
{
    Q_OBJECT

public:
    ListHeader(const QString &title, QList<QWidget *> actions = {},
               std::optional<QMargins> padding = std::nullopt, QWidget *parent = nullptr);
    QMargins padding() const { return m_padding; }

private:
    QMargins m_padding;
};

// Left 16, top 24, right 8, bottom 8, each scaled by the text scale once, at the first read.
QMargins listHeaderPadding();

// A horizontal rule of height 0 (drawn as a 1-pixel line in outline variant), indented.
QWidget *listDivider(int indent = 0, int endIndent = 0);

// The header (when there are items and a title) and the items with dividers between them.
QList<QWidget *> generateSection(QList<QWidget *> items, bool isFirst = false,
                                 const std::optional<QString> &title = std::nullopt);
// A scrolling list of the items with 16 of padding at the bottom.
QScrollArea *generateListView(QList<QWidget *> items);

// A filled card (radius 18) in a 16/4 margin holding a tile with the title and a round check
// box at the end; the card's press runs `onPressed`, the box runs `onSelect`.
class CommonSelectedListItem : public QWidget
{
    Q_OBJECT

public:
    CommonSelectedListItem(bool selected, QWidget *title, std::function<void()> onSelect,
                           std::function<void()> onPressed, QWidget *parent = nullptr);
    class CommonCard *card() const { return m_card; }
    CommonCheckBox *checkBox() const { return m_check; }

private:
    CommonCard *m_card;
    CommonCheckBox *m_check;
};

// A row of a rounded group: top corners rounded (24) when first, bottom ones when last, a
// divider below unless last or a decorator.
class CommonInputListItem : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        bool isDecorator = false;
        bool isFirst = false;
        bool isLast = false;
        QWidget *title = nullptr;
        QWidget *subtitle = nullptr;
        QWidget *trailing = nullptr;
        bool selected = false;
        std::function<void()> onTap;
    };

    explicit CommonInputListItem(Options options, QWidget *parent = nullptr);

    CommonCard *card() const { return m_card; }
    bool hasDivider() const { return m_divider != nullptr; }
    // The outline's corner radii: top and bottom (0 = square); none for a decorator.
    std::optional<std::pair<int, int>> cornerRadii() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    Options m_options;
    CommonCard *m_card;
    QWidget *m_divider = nullptr;
};

class CommonSelectedInputListItem : public CommonInputListItem
{
    Q_OBJECT

public:
    struct Options
    {
        bool selected = false;
        bool selecting = false;
        QWidget *title = nullptr;
        QWidget *subtitle = nullptr;
        std::function<void()> onSelect;
        std::function<void()> onEdit;
        bool isFirst = false;
        bool isLast = false;
        bool isDecorator = false;
    };

    explicit CommonSelectedInputListItem(Options options, QWidget *parent = nullptr);

private:
    static CommonInputListItem::Options convert(Options options);
};

} // namespace ovra::ui
