#pragma once

// Where a C++ exception was thrown, on Windows. Each throw of GCC's C++ runtime (the one the
// program is built with, mingw-w64) is raised as a Windows exception; a vectored exception
// handler sees it before any frame unwinds and keeps the stack of the throw for the thrown object.
// The handler is in the process only while some thread wants the stacks.

#include <exception>
#include <string>

namespace ovra::win {

// From beginThrowTraces() to the matching endThrowTraces() on the same thread (the pair nests),
// each exception that thread throws keeps its stack; the last few are kept, by thrown object,
// and dropped at the end. Rethrowing the same object (`throw;`, std::rethrow_exception) keeps
// the first stack.
void beginThrowTraces();
void endThrowTraces();

// The stack kept for `error`, one frame per line ("#<n> <module>(<function>+0x<offset>)
// [0x<address>]", or "#<n> <module>(+0x<offset into the module>) [0x<address>]" where no name
// is known), innermost first, from the function that threw. Empty when this thread keeps none
// for it.
std::wstring thrownStackTrace(const std::exception_ptr &error);

} // namespace ovra::win
