/*
 * Checks system facts read from Windows: the major version, the text scale, the accent colour and
 * the resident memory of the process. The first three are set or read through registry values
 * under the current user or local machine, and each case puts the value back or removes it
 * afterwards.
 */
#include "win_test.h"

#include <vector>

#include "platform/windows/win_os_facts.h"
#include "platform/windows/win_registry.h"

using namespace ovra;
using namespace ovra::win;

int wmain()
{
    wintest::run("the major version is the system's own", [] {
        // The test prefix is set to Windows 10. This program carries no manifest, so the
        // version calls bound to it would say 6.
        const auto current = RegistryKey::open(HKEY_LOCAL_MACHINE,
                                               L"Software\\Microsoft\\Windows NT\\CurrentVersion");
        // A missing key or value reads as 0 and fails the first check.
        const auto recorded = current ? current->dword(L"CurrentMajorVersionNumber") : std::nullopt;
        CHECK_EQ(recorded.value_or(0), DWORD(10));
        CHECK_EQ(majorVersion(), 10);
    });

    wintest::run("text scale follows the accessibility setting", [] {
        RegistryKey key =
            RegistryKey::create(HKEY_CURRENT_USER, L"Software\\Microsoft\\Accessibility");
        struct Case
        {
            DWORD percent;
            double scale;
        };
        // Values such as 0 and 400 fall back to 1.0, while 225 is kept as 2.25.
        for (const Case c :
             {Case{150, 1.5}, Case{100, 1.0}, Case{225, 2.25}, Case{0, 1.0}, Case{400, 1.0}}) {
            key.setDword(L"TextScaleFactor", c.percent);
            CHECK_EQ(textScale(), c.scale);
        }
        key.removeValue(L"TextScaleFactor");
        // A missing value also reads as 1.0.
        CHECK_EQ(textScale(), 1.0);
    });

    wintest::run("the accent colour is read as 0xAARRGGBB", [] {
        RegistryKey key =
            RegistryKey::create(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\DWM");
        key.setDword(L"AccentColor", 0xFF332211); // stored as ABGR
        // Red and blue swap places: the stored bytes FF 33 22 11 come back as FF 11 22 33.
        CHECK(accentColor() == std::uint32_t(0xFF112233));
        key.removeValue(L"AccentColor");
        CHECK(!accentColor());
    });

    wintest::run("resident memory grows with touched memory", [] {
        const std::uint64_t before = residentMemoryBytes();
        CHECK(before > 0);
        // 64 MiB is allocated, and one byte on each 4096-byte page is written so that every page
        // becomes resident.
        std::vector<char> block(64u << 20);
        for (size_t i = 0; i < block.size(); i += 4096)
            block[i] = char(i);
        const std::uint64_t after = residentMemoryBytes();
        // Requires at least 48 MiB of growth, short of the full 64 MiB.
        CHECK(after >= before + (48u << 20));
        // Reads a written byte back, so the loop's writes have a result that is used.
        CHECK(block[4096] == char(4096));
    });

    return wintest::result();
}
