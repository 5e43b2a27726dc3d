// Runs a fuzz target over files and folders of inputs: the corpus replay of the normal build.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz_check.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file as raw bytes and passes them to the target. A failed check inside the
// target aborts the process, so reaching the return means the input passed; only a file that
// cannot be opened is counted as a failure here.
int runFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
    }
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    // The path is printed before the run, so when a check aborts, the last line on stderr names
    // the input that caused it.
    std::fprintf(stderr, "%s\n", path.c_str());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    int failures = 0;
    int inputs = 0;
    for (int i = 1; i < argc; ++i) {
        const fs::path root(argv[i]);
        if (!fs::is_directory(root)) {
            failures += runFile(root);
            ++inputs;
            continue;
        }
        std::vector<fs::path> files;
        for (const auto &entry : fs::recursive_directory_iterator(root))
            if (entry.is_regular_file())
                files.push_back(entry.path());
        // Sorting makes the replay order of a folder the same from run to run.
        std::sort(files.begin(), files.end());
        for (const auto &file : files) {
            failures += runFile(file);
            ++inputs;
        }
    }
    // A run with no inputs fails, so a wrong corpus path is not taken for a passing replay.
    if (inputs == 0) {
        std::fprintf(stderr, "no inputs\n");
        return 1;
    }
    std::printf("%d inputs replayed\n", inputs);
    return failures == 0 ? 0 : 1;
}
