#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QVariant>

namespace ovra::ui {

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
    // A radio was activated.
    void valueChanged();
    // The owner set another value; the radios show it.
    void valueSet();

private:
    std::optional<QVariant> m_value;
    std::function<void(std::optional<QVariant>)> m_onChanged;
};

} // namespace ovra::ui
