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
        const std::exception_ptr deep = caught(20);
        const std::exception_ptr shallow = caught(0);
        const QString deepTrace = thrownStackTrace(deep);
        QVERIFY2(frames(deepTrace) >= 20, qPrintable(deepTrace));
        QVERIFY(deepTrace.startsWith(QLatin1String("#0 ")));
        // Each error keeps its own stack.
        QVERIFY(frames(thrownStackTrace(shallow)) <= frames(deepTrace) - 20);
        QCOMPARE(thrownStackTrace(deep), deepTrace);
    }

    void noTraceWithoutAnError() { QVERIFY(thrownStackTrace({}).isEmpty()); }
};

QTEST_APPLESS_MAIN(TestStackTrace)
#include "tst_stack_trace.moc"
