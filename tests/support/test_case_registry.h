#pragma once

// Force-included into every test file. The test files of one folder link into one executable;
// QTEST_MAIN, QTEST_GUILESS_MAIN and QTEST_APPLESS_MAIN keep their meaning (the same application
// type, initMain() and source path as Qt's own macros) but, instead of defining main(), register
// the test class under its file name. The executable's main (test_case_main.cpp) runs the one
// case named by its first argument, so each file still runs in a process of its own.

#include <QtTest/qtest.h>

namespace ovra::test {

using TestCaseMain = int (*)(int argc, char *argv[]);

// Adds a test case to this executable; `file` is its source (the file's base name names it).
bool registerTestCase(const char *file, const char *className, TestCaseMain main);

} // namespace ovra::test

#define OVRA_TEST_CONCAT_(a, b) a##b
#define OVRA_TEST_CONCAT(a, b) OVRA_TEST_CONCAT_(a, b)

// __COUNTER__, not __LINE__: unity builds compile several test files in one translation unit, and
// two of them may use the macro on the same line.
#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...) OVRA_TEST_CASE_MAIN(__COUNTER__, TestObject, __VA_ARGS__)
#define OVRA_TEST_CASE_MAIN(id, TestObject, ...)                                                   \
    namespace {                                                                                    \
    int OVRA_TEST_CONCAT(ovraTestCaseMain, id)(int argc, char *argv[])                             \
    {                                                                                              \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                         \
        __VA_ARGS__                                                                                \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }                                                                                              \
    [[maybe_unused]] const bool OVRA_TEST_CONCAT(ovraTestCaseRegistered, id) =                     \
        ::ovra::test::registerTestCase(__FILE__, #TestObject,                                      \
                                       &OVRA_TEST_CONCAT(ovraTestCaseMain, id));                   \
    }
