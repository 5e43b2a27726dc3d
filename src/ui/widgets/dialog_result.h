#pragma once

#include <optional>
#include <utility>

#include <QVariant>

// What a dialog, sheet, popup or page hands back when it closes. Three outcomes stay apart:
// a value, an explicit "none" (the content closed itself without a value) and dismissed (the
// barrier, a back action or a close button took it away). Dismissing is never "none".

namespace ovra::ui {

enum class DialogOutcome
{
    value,
    none,
    dismissed,
};

template <class T> class DialogResult
{
public:
    DialogResult() = default;

    static DialogResult of(T value) { return DialogResult(DialogOutcome::value, std::move(value)); }
    static DialogResult none() { return DialogResult(DialogOutcome::none, std::nullopt); }
    static DialogResult dismissed() { return DialogResult(); }

    DialogOutcome outcome() const { return m_outcome; }
    bool hasValue() const { return m_outcome == DialogOutcome::value; }
    bool isNone() const { return m_outcome == DialogOutcome::none; }
    bool isDismissed() const { return m_outcome == DialogOutcome::dismissed; }

    // The value; only meaningful when hasValue().
    const T &value() const { return *m_value; }
    // The value when there is one, none for both other outcomes (where the caller need not
    // tell them apart).
    const std::optional<T> &optional() const { return m_value; }

    bool operator==(const DialogResult &) const = default;

private:
    DialogResult(DialogOutcome outcome, std::optional<T> value)
        : m_outcome(outcome)
        , m_value(std::move(value))
    {}

    DialogOutcome m_outcome = DialogOutcome::dismissed;
    std::optional<T> m_value;
};

// The untyped form the navigator carries.
using RouteResult = DialogResult<QVariant>;

// The typed result of a route result; a value of another type counts as "none".
template <class T> DialogResult<T> resultAs(const RouteResult &result)
{
    if (result.isDismissed())
        return DialogResult<T>::dismissed();
    if (result.hasValue() && result.value().template canConvert<T>())
        return DialogResult<T>::of(result.value().template value<T>());
    return DialogResult<T>::none();
}

} // namespace ovra::ui
