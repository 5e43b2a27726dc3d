// The resident set from /proc/self/statm (its second field, in pages).

#include "platform/process_memory.h"

#include <unistd.h>

#include <fstream>

namespace ovra {

qint64 residentMemoryBytes()
{
    std::ifstream statm("/proc/self/statm");
    long long size = 0;
    long long resident = 0;
    if (!(statm >> size >> resident))
        return 0;
    const long page = sysconf(_SC_PAGESIZE);
    return page > 0 ? resident * page : 0;
}

} // namespace ovra
