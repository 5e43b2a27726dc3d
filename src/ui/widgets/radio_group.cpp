/*
 * Keeps one optional chosen value for a set of radios. setValue changes it and emits only
 * valueSet; activate toggles it, calls the callback and emits valueChanged.
 */
#include "ui/widgets/radio_group.h"

namespace ovra::ui {

RadioGroup::RadioGroup(std::optional<QVariant> value,
                       std::function<void(std::optional<QVariant>)> onChanged, QObject *parent)
    : QObject(parent)
    , m_value(std::move(value))
    , m_onChanged(std::move(onChanged))
{}

void RadioGroup::setValue(std::optional<QVariant> value)
{
    if (value == m_value)
        return;
    m_value = std::move(value);
    emit valueSet();
}

bool RadioGroup::isChosen(const QVariant &value) const
{
    return m_value && *m_value == value;
}

void RadioGroup::activate(const QVariant &value)
{
    // Activating the chosen value clears it; any other value chooses it.
    m_value = isChosen(value) ? std::nullopt : std::optional<QVariant>(value);
    if (m_onChanged)
        m_onChanged(m_value);
    emit valueChanged();
}

} // namespace ovra::ui
