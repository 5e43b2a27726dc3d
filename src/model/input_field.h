#pragma once

#include <functional>
#include <optional>

#include <QString>

namespace ovra {

// One input of the list editor's add-or-edit dialog.
struct Field
{
    QString label;
    QString value; // initial value
    // Gives an error text for an unacceptable entry, nothing when it is fine.
    std::function<std::optional<QString>(const QString &)> validator;
};

} // namespace ovra
