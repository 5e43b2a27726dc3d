#pragma once

#include <functional>

#include <QString>
#include <QVariant>

namespace ovra {

// A call on a named plug-in channel: a method name and its arguments in the standard codec's
// value types (maps, lists, texts, numbers, booleans). The answer is such a value, or an
// invalid QVariant for no value.
using MethodCallHandler = std::function<QVariant(const QString &method, const QVariant &arguments)>;

} // namespace ovra
