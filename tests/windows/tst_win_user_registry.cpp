// Reads back the registry values Windows keeps. (Wine does not merge the user's classes into
// HKEY_CLASSES_ROOT, so the shell cannot open a link here; the command line is split the way the
// C runtime splits it instead.)

#include "win_test.h"

#include <shellapi.h>

#include "platform/windows/win_registry.h"
#include "platform/windows/win_user_registry.h"

using namespace ovra;
using namespace ovra::win;

namespace {

const std::wstring kRun = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::wstring kApproved =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

std::optional<std::wstring> readString(const std::wstring &key, const std::wstring &name)
{
    const auto opened = RegistryKey::open(HKEY_CURRENT_USER, key);
    return opened ? opened->string(name) : std::nullopt;
}

std::optional<std::vector<std::uint8_t>> readBinary(const std::wstring &key,
                                                    const std::wstring &name)
{
    const auto opened = RegistryKey::open(HKEY_CURRENT_USER, key);
    return opened ? opened->binary(name) : std::nullopt;
}

// The arguments a command line gives a program, as the C runtime splits them.
std::vector<std::wstring> splitCommandLine(const std::wstring &line)
{
    int count = 0;
    wchar_t **args = CommandLineToArgvW(line.c_str(), &count);
    std::vector<std::wstring> out(args, args + count);
    LocalFree(args);
    return out;
}

} // namespace

int wmain()
{
    const std::wstring programPath = L"C:\\Program Files\\Ovra App\\ovra.exe";

    wintest::run("each scheme gets URL Protocol and an open command passing the link whole", [&] {
        const std::wstring link = L"ovra://install-config?url=https%3A%2F%2Fa.example%2Fsub&x=1 y";
        for (const wchar_t *scheme : {L"ovra", L"clashmeta", L"korvena"}) {
            registerUrlScheme(scheme, programPath);
            const std::wstring key = std::wstring(L"Software\\Classes\\") + scheme;
            CHECK_EQ(readString(key, L"URL Protocol").value_or(L"<missing>"), std::wstring());
            const auto command = readString(key + L"\\shell\\open\\command", L"");
            CHECK_EQ(command.value_or(L""),
                     std::wstring(L"\"C:\\Program Files\\Ovra App\\ovra.exe\" \"%1\""));
            // The shell puts the link in place of %1: the program gets it as one argument.
            std::wstring line = command.value_or(L"");
            line.replace(line.find(L"%1"), 2, link);
            const auto args = splitCommandLine(line);
            CHECK_EQ(args.size(), size_t(2));
            CHECK_EQ(args.at(0), programPath);
            CHECK_EQ(args.at(1), link);
        }
        CHECK(registeredUrlSchemes(programPath) ==
              (std::vector<std::wstring>{L"clashmeta", L"korvena", L"ovra"}));
    });

    wintest::run("registering again replaces the handler; only this program's schemes count", [&] {
        registerUrlScheme(L"ovra", L"C:\\Other\\other.exe");
        CHECK(registeredUrlSchemes(programPath) ==
              (std::vector<std::wstring>{L"clashmeta", L"korvena"}));
        CHECK(registeredUrlSchemes(L"C:\\Other\\other.exe") == std::vector<std::wstring>{L"ovra"});
        registerUrlScheme(L"ovra", programPath);
        CHECK_EQ(registeredUrlSchemes(programPath).size(), size_t(3));
    });

    wintest::run("a malformed scheme is refused before anything is written", [&] {
        for (const wchar_t *scheme : {L"", L"1ovra", L"ovra\\shell", L"ov ra", L"ovra:"}) {
            CHECK_THROWS(registerUrlScheme(scheme, programPath));
        }
        CHECK(!RegistryKey::open(HKEY_CURRENT_USER, L"Software\\Classes\\ovra\\shell\\shell"));
    });

    wintest::run("start at login writes and removes the quoted Run value and its approval", [&] {
        CHECK(disableAutoLaunch(L"Ovra"));
        CHECK(!isAutoLaunchEnabled(L"Ovra", programPath));

        CHECK(enableAutoLaunch(L"Ovra", programPath));
        CHECK_EQ(readString(kRun, L"Ovra").value_or(L""),
                 std::wstring(L"\"C:\\Program Files\\Ovra App\\ovra.exe\""));
        const auto record = readBinary(kApproved, L"Ovra");
        CHECK(record == (std::vector<std::uint8_t>{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        CHECK(isAutoLaunchEnabled(L"Ovra", programPath));
        CHECK(isAutoLaunchEnabled(L"Ovra", L"c:\\program files\\ovra app\\OVRA.EXE"));
        CHECK(!isAutoLaunchEnabled(L"Ovra", L"C:\\Other\\ovra.exe"));

        CHECK(disableAutoLaunch(L"Ovra"));
        CHECK(!readString(kRun, L"Ovra"));
        CHECK(!readBinary(kApproved, L"Ovra"));
        CHECK(!isAutoLaunchEnabled(L"Ovra", programPath));
        CHECK(disableAutoLaunch(L"Ovra")); // nothing left to remove
    });

    wintest::run("Explorer's approval record decides whether the entry is on", [&] {
        struct Case
        {
            std::vector<std::uint8_t> record;
            bool enabled;
        };
        const Case cases[] = {
            {{3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false}, // switched off in Task Manager
            {{6, 0}, true},
            {{1}, true}, // too short to mean anything
            {{}, true},
        };
        for (const Case &c : cases) {
            CHECK(enableAutoLaunch(L"Ovra", programPath));
            RegistryKey::create(HKEY_CURRENT_USER, kApproved).setBinary(L"Ovra", c.record);
            CHECK_EQ(isAutoLaunchEnabled(L"Ovra", programPath), c.enabled);
        }
        // Enabling again switches a record that was turned off back on.
        RegistryKey::create(HKEY_CURRENT_USER, kApproved).setBinary(L"Ovra", {3, 0});
        CHECK(enableAutoLaunch(L"Ovra", programPath));
        CHECK(isAutoLaunchEnabled(L"Ovra", programPath));
        // An unquoted value written by an older build no longer counts, so it gets rewritten.
        RegistryKey::create(HKEY_CURRENT_USER, kRun).setString(L"Ovra", programPath);
        CHECK(!isAutoLaunchEnabled(L"Ovra", programPath));
        CHECK(disableAutoLaunch(L"Ovra"));
    });

    return wintest::result();
}
