/*
 * Reports resident memory by converting win::residentMemoryBytes to qint64.
 */
#include "platform/process_memory.h"

#include "platform/windows/win_os_facts.h"

namespace ovra {

qint64 residentMemoryBytes()
{
    return qint64(win::residentMemoryBytes());
}

} // namespace ovra
