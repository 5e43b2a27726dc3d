#include "common/stack_trace.h"

#if defined(__linux__) && defined(__GLIBCXX__)

#include <cstdlib>
#include <cstring>
#include <typeinfo>

#include <QStringList>

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

namespace {

// The stacks of the last few throws of each thread, by the thrown object. A handful is plenty:
// a failure is asked for right after it was caught, and a rethrow (as from an awaited task)
// throws the same object again.
struct ThrowRecord
{
    const void *object = nullptr;
    int depth = 0;
    void *frames[48];
};
constexpr int kKeptThrows = 8;
thread_local ThrowRecord t_throws[kKeptThrows];
thread_local int t_nextThrow = 0;
thread_local int t_armed = 0;

using ThrowFunction = void (*)(void *, std::type_info *, void (*)(void *));

QString frameText(const char *symbol)
{
    // "<module>(<mangled>+<offset>) [<address>]": the function's name made readable.
    const QString text = QString::fromLocal8Bit(symbol);
    const qsizetype open = text.indexOf(QLatin1Char('('));
    const qsizetype plus = text.indexOf(QLatin1Char('+'), open);
    if (open < 0 || plus <= open + 1)
        return text;
    const QByteArray mangled = text.mid(open + 1, plus - open - 1).toLocal8Bit();
    int status = 0;
    char *name = abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status);
    if (status != 0 || !name)
        return text;
    const QString readable = text.left(open + 1) + QString::fromLocal8Bit(name) + text.mid(plus);
    std::free(name);
    return readable;
}

} // namespace

// Every throw passes here first (the C++ library's own function comes next in the search
// order), so the stack is taken where the exception starts, not where it is caught; only a
// thread within a ThrowTraceScope takes it. A rethrow does not come here.
namespace __cxxabiv1 {
extern "C" void __cxa_throw(void *object, std::type_info *type, void (*destroy)(void *))
{
    static const auto next = reinterpret_cast<ThrowFunction>(dlsym(RTLD_NEXT, "__cxa_throw"));
    if (t_armed == 0)
        next(object, type, destroy);
    ThrowRecord &record = t_throws[t_nextThrow];
    t_nextThrow = (t_nextThrow + 1) % kKeptThrows;
    record.object = object;
    record.depth = backtrace(record.frames, int(std::size(record.frames)));
    next(object, type, destroy);
    __builtin_unreachable();
}
} // namespace __cxxabiv1

namespace ovra {

ThrowTraceScope::ThrowTraceScope()
{
    ++t_armed;
}

ThrowTraceScope::~ThrowTraceScope()
{
    // A kept object may be gone by now, and its place taken by one thrown unseen.
    if (--t_armed == 0) {
        for (ThrowRecord &record : t_throws)
            record = ThrowRecord{};
    }
}

QString thrownStackTrace(const std::exception_ptr &error)
{
    if (!error)
        return {};
    // The C++ library's exception pointer is the thrown object's address.
    static_assert(sizeof(std::exception_ptr) == sizeof(void *));
    const void *object = nullptr;
    std::memcpy(&object, &error, sizeof object);
    // The newest record first: an object's place may be reused by a later throw.
    for (int back = 1; back <= kKeptThrows; ++back) {
        const ThrowRecord &record = t_throws[(t_nextThrow - back + kKeptThrows) % kKeptThrows];
        if (record.object != object || record.depth <= 1)
            continue;
        char **symbols = backtrace_symbols(record.frames, record.depth);
        if (!symbols)
            return {};
        QStringList lines;
        // The first frame is the throw hook itself.
        for (int i = 1; i < record.depth; ++i)
            lines << QStringLiteral("#%1 %2").arg(i - 1).arg(frameText(symbols[i]));
        std::free(symbols);
        return lines.join(QLatin1Char('\n'));
    }
    return {};
}

} // namespace ovra

#elif defined(_WIN32) && defined(__GLIBCXX__)

#include "common/win_throw_trace.h"

namespace ovra {

ThrowTraceScope::ThrowTraceScope()
{
    win::beginThrowTraces();
}

ThrowTraceScope::~ThrowTraceScope()
{
    win::endThrowTraces();
}

QString thrownStackTrace(const std::exception_ptr &error)
{
    return QString::fromStdWString(win::thrownStackTrace(error));
}

} // namespace ovra

#else

namespace ovra {

ThrowTraceScope::ThrowTraceScope() = default;
ThrowTraceScope::~ThrowTraceScope() = default;

QString thrownStackTrace(const std::exception_ptr &)
{
    return {};
}

} // namespace ovra

#endif
