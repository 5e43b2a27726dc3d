// Where an exception was thrown, kept for the start-up log's failure entry.

#include "win_test.h"

#include "common/win_throw_trace.h"

#include <algorithm>
#include <cwchar>
#include <stdexcept>
#include <thread>
#include <vector>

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

[[gnu::noinline]] std::exception_ptr caught(int depth)
{
    try {
        throwFrom(depth);
    } catch (...) {
        return std::current_exception();
    }
    return {};
}

std::vector<std::wstring> linesOf(const std::wstring &trace)
{
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start < trace.size()) {
        const size_t end = std::min(trace.find(L'\n', start), trace.size());
        lines.push_back(trace.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

int frames(const std::wstring &trace)
{
    return int(linesOf(trace).size());
}

std::wstring ownName()
{
    wchar_t path[MAX_PATH];
    const std::wstring own(path, GetModuleFileNameW(nullptr, path, MAX_PATH));
    return own.substr(own.find_last_of(L'\\') + 1);
}

// The start of the function that holds `address`.
DWORD64 functionAt(DWORD64 address)
{
    DWORD64 base = 0;
    const PRUNTIME_FUNCTION function = RtlLookupFunctionEntry(address, &base, nullptr);
    return function ? base + function->BeginAddress : 0;
}

// The start of the function a frame's line ("... [0x<address>]") points into.
DWORD64 functionOfFrame(const std::wstring &line)
{
    const size_t open = line.rfind(L"[0x");
    return open == std::wstring::npos
               ? 0
               : functionAt(std::wcstoull(line.c_str() + open + 3, nullptr, 16));
}

} // namespace

int wmain()
{
    wintest::run("a throw keeps its stack, from the function that threw", [] {
        win::beginThrowTraces();
        const std::exception_ptr deep = caught(20);
        const std::exception_ptr shallow = caught(0);
        const std::wstring trace = win::thrownStackTrace(deep);
        const std::vector<std::wstring> lines = linesOf(trace);
        CHECK(lines.size() >= 22);
        // Neither the system's raise nor the C++ runtime's throw: the throwing function first,
        // then its 20 callers of its own name, then the one that called it.
        const DWORD64 thrower = functionAt(reinterpret_cast<DWORD64>(&throwFrom));
        const DWORD64 catcher = functionAt(reinterpret_cast<DWORD64>(&caught));
        for (size_t i = 0; i < lines.size() && i <= 21; ++i) {
            CHECK_EQ(lines[i].rfind(L"#" + std::to_wstring(i) + L" " + ownName() + L"(", 0),
                     size_t(0));
            CHECK_EQ(functionOfFrame(lines[i]), i <= 20 ? thrower : catcher);
        }
        // Each error keeps its own stack.
        CHECK(frames(win::thrownStackTrace(shallow)) <= frames(trace) - 20);
        CHECK_EQ(win::thrownStackTrace(deep), trace);
        win::endThrowTraces();
        if (wintest::failures() > 0)
            std::fprintf(stderr, "%s\n", wintest::narrow(trace).c_str());
    });

    // An error handed on (as an awaited task does) or rethrown still names where it started.
    wintest::run("a rethrow keeps the first stack", [] {
        win::beginThrowTraces();
        const std::exception_ptr deep = caught(20);
        const std::wstring trace = win::thrownStackTrace(deep);
        CHECK(frames(trace) >= 20);
        std::exception_ptr handedOn;
        try {
            try {
                std::rethrow_exception(deep);
            } catch (...) {
                throw;
            }
        } catch (...) {
            handedOn = std::current_exception();
        }
        CHECK(handedOn == deep);
        CHECK_EQ(win::thrownStackTrace(handedOn), trace);
        // Handed on through many awaits, one rethrow each: none takes the place of the first.
        for (int i = 0; i < 20; ++i) {
            try {
                std::rethrow_exception(handedOn);
            } catch (...) {
                handedOn = std::current_exception();
            }
        }
        CHECK_EQ(win::thrownStackTrace(handedOn), trace);

        std::exception_ptr rethrown;
        try {
            try {
                throwFrom(20);
            } catch (...) {
                throw;
            }
        } catch (...) {
            rethrown = std::current_exception();
        }
        const std::vector<std::wstring> lines = linesOf(win::thrownStackTrace(rethrown));
        CHECK(lines.size() >= 21);
        CHECK_EQ(functionOfFrame(lines.empty() ? L"" : lines[0]),
                 functionAt(reinterpret_cast<DWORD64>(&throwFrom)));
        win::endThrowTraces();
    });

    wintest::run("only a thread that asked keeps stacks, until it ends", [] {
        const std::exception_ptr before = caught(3);
        win::beginThrowTraces();
        win::beginThrowTraces();
        win::endThrowTraces(); // the inner end leaves the outer in force
        const std::exception_ptr within = caught(3);
        CHECK(!win::thrownStackTrace(within).empty());
        CHECK(win::thrownStackTrace(before).empty());
        CHECK(win::thrownStackTrace({}).empty());
        bool otherKept = true;
        std::thread([&otherKept] { otherKept = !win::thrownStackTrace(caught(3)).empty(); }).join();
        CHECK(!otherKept);
        win::endThrowTraces();
        CHECK(win::thrownStackTrace(within).empty());
        CHECK(win::thrownStackTrace(caught(3)).empty());
    });

    return wintest::result();
}
