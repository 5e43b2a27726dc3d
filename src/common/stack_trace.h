#pragma once

#include <exception>

#include <QString>

namespace ovra {

// The call stack at the point `error` was thrown, one frame per line ("#<n> <module>(<function
// or offset>) [<address>]"), innermost first; empty where the platform keeps none (only the C++
// library on Linux does here) or the exception was not thrown on this thread lately. The
// offsets of unnamed frames can be turned into places with addr2line.
QString thrownStackTrace(const std::exception_ptr &error);

} // namespace ovra
