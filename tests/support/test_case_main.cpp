// The main of a folder's test executable: runs the one test case named by its first argument
// (tst_<folder>_<file>, the file's base name or the class name), or by OVRA_TEST_CASE when the
// first argument names none, so a test that starts its own executable again as a child process
// reaches the same case. argv[0] becomes <dir>/<case name>, so the application name is the
// case's as it was when every file linked on its own.

#include "test_case_registry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifndef OVRA_TEST_NAME_PREFIX
#error "OVRA_TEST_NAME_PREFIX must name the folder's test prefix, e.g. \"tst_core_\""
#endif

namespace {

struct TestCase
{
    std::string name; // tst_<folder>_<file>
    std::string stem; // tst_<file>
    std::string className;
    ovra::test::TestCaseMain main;
};

std::vector<TestCase> &testCases()
{
    static std::vector<TestCase> cases;
    return cases;
}

const TestCase *findCase(const char *selector)
{
    if (!selector || !*selector)
        return nullptr;
    for (const TestCase &c : testCases()) {
        if (c.name == selector || c.stem == selector || c.className == selector)
            return &c;
    }
    return nullptr;
}

void listCases(std::FILE *out)
{
    for (const TestCase &c : testCases())
        std::fprintf(out, "%s (%s)\n", c.name.c_str(), c.className.c_str());
}

} // namespace

bool ovra::test::registerTestCase(const char *file, const char *className, TestCaseMain main)
{
    std::string stem = file;
    if (const auto slash = stem.find_last_of("/\\"); slash != std::string::npos)
        stem.erase(0, slash + 1);
    if (const auto dot = stem.find('.'); dot != std::string::npos)
        stem.erase(dot);
    std::string name = stem.rfind("tst_", 0) == 0 ? stem.substr(4) : stem;
    name.insert(0, OVRA_TEST_NAME_PREFIX);
    testCases().push_back({name, stem, className, main});
    return true;
}

int main(int argc, char *argv[])
{
    int skip = 0;
    const TestCase *selected = argc > 1 ? findCase(argv[1]) : nullptr;
    if (selected)
        skip = 1;
    else
        selected = findCase(std::getenv("OVRA_TEST_CASE"));

    if (!selected) {
        const bool listing = argc > 1 && std::strcmp(argv[1], "--list") == 0;
        if (!listing) {
            std::fprintf(stderr, "usage: %s <test case> [QtTest options]\ntest cases:\n",
                         argv[0]);
        }
        listCases(listing ? stdout : stderr);
        return listing ? 0 : 2;
    }

    std::string program = argv[0];
    const auto slash = program.find_last_of('/');
    program = (slash == std::string::npos ? std::string() : program.substr(0, slash + 1))
        + selected->name;
    std::vector<char *> args;
    args.push_back(program.data());
    for (int i = 1 + skip; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    return selected->main(int(args.size()) - 1, args.data());
}
