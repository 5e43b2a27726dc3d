#pragma once

#include <exception>

#include <QString>

namespace ovra {

// While one lives, each exception thrown on its thread keeps the call stack it was thrown from
// (the last few are kept, and dropped when the outermost scope of the thread ends). Nothing else
// pays for a throw's stack.
class ThrowTraceScope
{
public:
    ThrowTraceScope();
    ~ThrowTraceScope();
    ThrowTraceScope(const ThrowTraceScope &) = delete;
    ThrowTraceScope &operator=(const ThrowTraceScope &) = delete;
};

// The call stack at the point `error` was thrown within a ThrowTraceScope of this thread that
// still lives, one frame per line ("#<n> <module>(<function or offset>) [<address>]"),
// innermost first; empty where none was kept. A rethrow of the same error keeps the first stack.
// Only GCC's C++ library keeps them (on Linux and on Windows). The offsets of unnamed frames can
// be turned into places with addr2line.
QString thrownStackTrace(const std::exception_ptr &error);

} // namespace ovra
