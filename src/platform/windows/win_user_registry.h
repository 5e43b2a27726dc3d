#pragma once

// The per-user registrations that outlive the program, kept in the current user's hive: URL
// schemes under Software\Classes and the start-at-login entry under the Run key (with Explorer's
// approval record beside it).

#include <string>
#include <vector>

namespace ovra::win {

// The open command of a scheme handler: the executable quoted, then "%1" quoted, so the shell
// hands the whole link over as one argument.
std::wstring urlSchemeCommand(const std::wstring &executable);

// Writes Software\Classes\<scheme> ("URL Protocol", empty) and its shell\open\command, replacing
// what is there. Throws PlatformError for a malformed scheme or a failed write.
void registerUrlScheme(const std::wstring &scheme, const std::wstring &executable);

// The schemes whose handler is `executable`, sorted.
std::vector<std::wstring> registeredUrlSchemes(const std::wstring &executable);

// The Run value's command: the executable in double quotes.
std::wstring autoLaunchCommand(const std::wstring &executable);

// Whether the Run value `name` starts exactly `executable` and Explorer's approval record does
// not mark it switched off.
bool isAutoLaunchEnabled(const std::wstring &name, const std::wstring &executable);
// Writes the Run value and an approval record that switches it on; false when either fails.
bool enableAutoLaunch(const std::wstring &name, const std::wstring &executable);
// Removes both; true when neither is left.
bool disableAutoLaunch(const std::wstring &name);

} // namespace ovra::win
