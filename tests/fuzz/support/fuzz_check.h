#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

// A failed check in a fuzz target aborts, so that libFuzzer keeps the input as a crash and the
// corpus replay fails on it.
#define FUZZ_CHECK(condition, what)                                                                \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: check failed: %s\n%s\n", __FILE__, __LINE__, #condition,  \
                         std::string(what).c_str());                                               \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, std::size_t size);
