#pragma once

#include <exception>

#include <QString>

namespace ovra {

// The message of a caught exception, for logs and the messages users see.
QString exceptionText(const std::exception_ptr &error);

} // namespace ovra
