/*
 * A small test harness where each check macro reports through checkEqual or fail. Both bump one
 * process-wide failure counter and print the failing expression with its file and line. run wraps
 * a case: it remembers the counter, runs the body, turns an escaping std::exception into one more
 * failure, and prints PASS or FAIL depending on whether the counter moved. result is called last
 * and maps the final count to the exit code. The show overloads render the values of a failed
 * equality as text: wide strings as quoted UTF-8, bools as words, pointers in %p form, and
 * anything else through std::to_string.
 */
#pragma once

// A minimal check harness for the Windows test programs (no Qt on the cross build): each case
// runs in order, a failed check is printed with its place, and the exit code says whether all
// passed.

#include <windows.h>

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>

namespace ovra::wintest {

inline int &failures()
{
    // A static inside an inline function has a single instance across every file that includes
    // this header, and it starts at zero before the first case.
    static int count = 0;
    return count;
}

inline std::string narrow(std::wstring_view text)
{
    // Returns early because WideCharToMultiByte fails on a zero-length input.
    if (text.empty())
        return {};
    // The first call, with no buffer, only measures the UTF-8 length; the second call fills a
    // string of exactly that size.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string out(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size, nullptr,
                        nullptr);
    return out;
}

inline std::string show(const std::wstring &value)
{
    return '"' + narrow(value) + '"';
}
inline std::string show(const wchar_t *value)
{
    // A null pointer prints as null instead of constructing a string from null.
    return value ? show(std::wstring(value)) : std::string("null");
}
inline std::string show(const std::string &value)
{
    return '"' + value + '"';
}
inline std::string show(bool value)
{
    return value ? "true" : "false";
}
// The fallback prints pointer types, such as HANDLE values, as addresses; any other type must be
// accepted by std::to_string, so non-numeric types need an overload above.
template <class T> std::string show(const T &value)
{
    if constexpr (std::is_pointer_v<T>) {
        char text[32];
        std::snprintf(text, sizeof text, "%p", static_cast<const void *>(value));
        return text;
    } else {
        return std::to_string(value);
    }
}

inline void fail(const char *file, int line, const std::string &message)
{
    // run passes the case name as the file and 0 as the line when reporting an escaped exception.
    ++failures();
    std::fprintf(stderr, "FAIL %s:%d: %s\n", file, line, message.c_str());
}

template <class A, class B>
void checkEqual(const A &actual, const B &expected, const char *text, const char *file, int line)
{
    // Only operator== is required of the two types, and both values are shown on a mismatch.
    if (!(actual == expected))
        fail(file, line, std::string(text) + ": " + show(actual) + " != " + show(expected));
}

template <class F> void run(const char *name, F &&body)
{
    const int before = failures();
    // Only std::exception subclasses are caught; any other thrown type leaves run and ends the
    // program.
    try {
        body();
    } catch (const std::exception &error) {
        fail(name, 0, std::string("unexpected exception: ") + error.what());
    }
    std::printf("%s %s\n", failures() == before ? "PASS" : "FAIL", name);
    // Flushed after every case so the PASS and FAIL lines keep their order relative to the
    // failures written to unbuffered stderr.
    std::fflush(stdout);
}

inline int result()
{
    std::printf("%d failure(s)\n", failures());
    return failures() == 0 ? 0 : 1;
}

} // namespace ovra::wintest

// The do/while(false) wrapper makes the macro a single statement, so it works after an unbraced if
// and before else.
#define CHECK(expr)                                                                                \
    do {                                                                                           \
        if (!(expr))                                                                               \
            ::ovra::wintest::fail(__FILE__, __LINE__, #expr);                                      \
    } while (false)
// Each expression is evaluated once and also stringified for the failure message.
#define CHECK_EQ(actual, expected)                                                                 \
    ::ovra::wintest::checkEqual((actual), (expected), #actual " == " #expected, __FILE__, __LINE__)
// Counts only std::exception subclasses as thrown; any other exception type propagates out of the
// check.
#define CHECK_THROWS(expr)                                                                         \
    do {                                                                                           \
        bool thrown_ = false;                                                                      \
        try {                                                                                      \
            expr;                                                                                  \
        } catch (const std::exception &) {                                                         \
            thrown_ = true;                                                                        \
        }                                                                                          \
        if (!thrown_)                                                                              \
            ::ovra::wintest::fail(__FILE__, __LINE__, "no exception from " #expr);                 \
    } while (false)
