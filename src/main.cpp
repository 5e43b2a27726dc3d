#include <cstdio>

#include "build_info.h"

int main()
{
    // The window and the boot sequence are not built yet.
    std::printf("Ovra %s: the foundation is built, but there is no window to show yet.\n",
                ovra::buildVersion());
    return 0;
}
