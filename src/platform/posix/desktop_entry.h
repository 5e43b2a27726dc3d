#pragma once

#include <optional>

#include <QString>
#include <QStringList>

// Small readers and writers of freedesktop.org desktop entries and of mimeapps.list.

namespace ovra::posix {

// One Exec argument, quoted as the desktop-entry format asks (reserved characters inside
// double quotes escaped, then the string-value escape of backslashes; "%" doubled).
QString quoteExecArgument(const QString &argument);

// The value of `key` in the group "[Desktop Entry]" of the entry text; none when absent.
std::optional<QString> desktopEntryValue(const QString &text, const QString &key);

// `text` (a mimeapps.list, possibly empty) with `mimeType=desktopFile` in the group
// "[Default Applications]", replacing an earlier value of the key; other lines stay as they are.
QString withDefaultApplication(const QString &text, const QString &mimeType,
                               const QString &desktopFile);

} // namespace ovra::posix
