#pragma once

#include <functional>
#include <optional>
#include <variant>

#include <QPointer>
#include <QString>
#include <QVariant>

#include "ui/widgets/dialog_result.h"
#include "ui/widgets/radio_group.h"

class QWidget;

namespace ovra::ui {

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

using RowAction =
    std::variant<PlainAction, SwitchAction, OpenAction, InputAction, OptionsAction, RadioAction>;

} // namespace ovra::ui
