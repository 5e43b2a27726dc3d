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

#include "ui/widgets/dialog_result.h"

class QHBoxLayout;
class QLabel;
class QScrollArea;

// The settings-row kit: one row whose behaviour comes from its delegate, section headers and
// builders, the round check box and the selectable rows of the list editors.

namespace ovra::ui {

class OpenContainer;

// text -> error text, none when valid.
using Validator = std::function<std::optional<QString>(const QString &)>;

// A radio group: the chosen value and what happens on a change. Activating the radio of the
// value already chosen reports none (the radios are toggleable).
class RadioGroup : public QObject
{
    Q_OBJECT

public:
    // `value` none: no radio chosen. A null QVariant is a value of its own (an option that
    // stands for "default").
    explicit RadioGroup(std::optional<QVariant> value = std::nullopt,
                        std::function<void(std::optional<QVariant>)> onChanged = {},
                        QObject *parent = nullptr);

    std::optional<QVariant> value() const { return m_value; }
    void setValue(std::optional<QVariant> value);
    bool isChosen(const QVariant &value) const;
    // A radio was activated: toggles off the chosen one, otherwise chooses it.
    void activate(const QVariant &value);

signals:
    void valueChanged();

private:
    std::optional<QVariant> m_value;
    std::function<void(std::optional<QVariant>)> m_onChanged;
};

// A plain row: its own tap callback, none means it does not react.
struct PlainDelegate
{
};

struct SwitchDelegate
{
    bool value = false;
    std::function<void(bool)> onChanged;
};

// Opens a page: grows out of the row in the mobile view mode, pushed as a page otherwise.
// The page closes itself with Navigator::popOf; what it is popped with goes to `onChanged`.
struct OpenDelegate
{
    std::function<QWidget *()> page;
    std::optional<double> maxWidth;
    bool blur = true;
    std::function<void(const RouteResult &)> onChanged;
};

// Edits a text in the input dialog. `onChanged` receives the dialog's result; a dismissed
// dialog gives a dismissed result, which rows ignore.
struct InputDelegate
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
struct OptionsDelegate
{
    QVariantList options;
    QString title;
    QVariant value;
    std::function<QString(const QVariant &)> textBuilder;
    std::function<void(const DialogResult<QVariant> &)> onChanged;
};

// One radio row of `group`.
struct RadioDelegate
{
    QVariant value;
    std::function<void()> onTap;
    QPointer<RadioGroup> group;
};

using Delegate = std::variant<PlainDelegate, SwitchDelegate, OpenDelegate, InputDelegate,
                              OptionsDelegate, RadioDelegate>;

// A Material-style switch.
class CommonSwitch : public QWidget
{
    Q_OBJECT

public:
    explicit CommonSwitch(bool value, std::function<void(bool)> onChanged = {},
                          QWidget *parent = nullptr);
    bool value() const { return m_value; }
    void setValue(bool value);
    // As a click does.
    void toggle();
    QSize sizeHint() const override { return {52, 32}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    // Takes the press, so that the row or card around it does not stay pressed.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_value;
    std::function<void(bool)> m_onChanged;
};

// A round radio control bound to a group.
class CommonRadio : public QWidget
{
    Q_OBJECT

public:
    CommonRadio(QVariant value, RadioGroup *group, QWidget *parent = nullptr);
    bool isChecked() const;
    // As a click does: activates the value in its group.
    void activate();
    QSize sizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    // Takes the press, so that the row or card around it does not stay pressed.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QVariant m_value;
    QPointer<RadioGroup> m_group;
};

// The round check box; the value may be none (drawn unchecked).
class CommonCheckBox : public QWidget
{
    Q_OBJECT

public:
    CommonCheckBox(std::optional<bool> value, std::function<void(bool)> onChanged,
                   QWidget *parent = nullptr);
    std::optional<bool> value() const { return m_value; }
    void toggle();
    QSize sizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    // Takes the press, so that the row or card around it does not stay pressed.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::optional<bool> m_value;
    std::function<void(bool)> m_onChanged;
};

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
    ListItem(ListItemOptions options, Delegate delegate = PlainDelegate{},
             QWidget *parent = nullptr);

    const Delegate &delegate() const { return m_delegate; }
    // The screen built the row again with a new delegate of the same kind (a switch row's new
    // value, the current value of an input or option row, new callbacks): the row shows and
    // uses it from now on. A radio row keeps the value and group it was built with. False, and
    // nothing changes, for a delegate of another kind: such a row is built anew.
    bool setDelegate(Delegate delegate);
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
    Delegate m_delegate;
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
