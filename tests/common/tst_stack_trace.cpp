// Where an exception was thrown, kept for the start-up log's failure entry.
#include <stdexcept>

#include <QTest>

#include "common/stack_trace.h"

using namespace ovra;

namespace {

// Throws from `depth` calls down, so the throw site's stack is deeper than the catch site's.
[[gnu::noinline]] void throwFrom(int depth)
{
    if (depth > 0) {
        throwFrom(depth - 1);
        asm volatile(""); // keeps the call from becoming a jump
        return;
    }
    throw std::runtime_error("deep");
}

std::exception_ptr caught(int depth)
{
    try {
        throwFrom(depth);
    } catch (...) {
        return std::current_exception();
    }
    return {};
}

int frames(const QString &trace)
{
    return trace.isEmpty() ? 0 : int(trace.count(QLatin1Char('\n'))) + 1;
}

} // namespace

class TestStackTrace : public QObject
{
    Q_OBJECT

private slots:
    void traceIsTakenWhereTheErrorWasThrown()
    {
#if !defined(__linux__) || !defined(__GLIBCXX__)
        QSKIP("only the C++ library on Linux keeps the stack of a throw");
#endif
        const ThrowTraceScope scope;
        const std::exception_ptr deep = caught(20);
        const std::exception_ptr shallow = caught(0);
        const QString deepTrace = thrownStackTrace(deep);
        QVERIFY2(frames(deepTrace) >= 20, qPrintable(deepTrace));
        QVERIFY(deepTrace.startsWith(QLatin1String("#0 ")));
        // Each error keeps its own stack.
        QVERIFY(frames(thrownStackTrace(shallow)) <= frames(deepTrace) - 20);
        QCOMPARE(thrownStackTrace(deep), deepTrace);
    }

    // An error handed on (as an awaited task does) and rethrown still names where it started.
    void rethrowKeepsTheFirstStack()
    {
#if !defined(__linux__) || !defined(__GLIBCXX__)
        QSKIP("only the C++ library on Linux keeps the stack of a throw");
#endif
        const ThrowTraceScope scope;
        const std::exception_ptr deep = caught(20);
        const QString trace = thrownStackTrace(deep);
        std::exception_ptr again;
        try {
            try {
                std::rethrow_exception(deep);
            } catch (...) {
                throw;
            }
        } catch (...) {
            again = std::current_exception();
        }
        QVERIFY(again == deep);
        QVERIFY(frames(trace) >= 20);
        QCOMPARE(thrownStackTrace(again), trace);
        // Handed on through many awaits, one rethrow each: none takes the place of the first.
        for (int i = 0; i < 20; ++i) {
            try {
                std::rethrow_exception(again);
            } catch (...) {
                again = std::current_exception();
            }
        }
        QCOMPARE(thrownStackTrace(again), trace);
    }

    // Only a thread within a scope pays for the stacks, and they go with the scope.
    void onlyThrowsWithinAScopeKeepTheirStack()
    {
#if !defined(__linux__) || !defined(__GLIBCXX__)
        QSKIP("only the C++ library on Linux keeps the stack of a throw");
#endif
        const std::exception_ptr before = caught(3);
        std::exception_ptr within;
        {
            const ThrowTraceScope scope;
            {
                const ThrowTraceScope inner; // its end leaves the outer scope's in force
            }
            within = caught(3);
            QVERIFY(!thrownStackTrace(within).isEmpty());
            QVERIFY(thrownStackTrace(before).isEmpty());
        }
        QVERIFY(thrownStackTrace(within).isEmpty());
        QVERIFY(thrownStackTrace(caught(3)).isEmpty());
    }

    void noTraceWithoutAnError() { QVERIFY(thrownStackTrace({}).isEmpty()); }
};

QTEST_APPLESS_MAIN(TestStackTrace)
#include "tst_stack_trace.moc"
