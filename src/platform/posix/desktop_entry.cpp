/*
 * Pure text helpers for desktop entries and mimeapps.list that never touch files: callers read the
 * text, pass it in, and write back what comes out. Each helper splits on '\n', treats a trimmed
 * line wrapped in square brackets as a group header, and matches a key against the trimmed text
 * before the line's first '='. The Exec quoting is shared by the writer of an entry and the code
 * that later compares an entry's Exec value.
 */
#include "platform/posix/desktop_entry.h"

namespace ovra::posix {
namespace {

bool isGroupHeader(const QString &line)
{
    return line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'));
}

} // namespace

// Example: a"b% becomes a\"b%% inside quotes, "a\"b%%", and the final doubling of backslashes
// gives "a\\"b%%"; a backslash in the argument ends up as four.
QString quoteExecArgument(const QString &argument)
{
    QString quoted;
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    // The string-value escape applies on top of the quoting rule.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return quoted;
}

// The first matching line wins, a key in any other group is ignored, and a line starting with '='
// has no key (eq > 0); a key present with an empty value yields an empty string, not none.
std::optional<QString> desktopEntryValue(const QString &text, const QString &key)
{
    bool inEntry = false;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (isGroupHeader(line)) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed() == key)
            return line.mid(eq + 1).trimmed();
    }
    return std::nullopt;
}

QString withDefaultApplication(const QString &text, const QString &mimeType,
                               const QString &desktopFile)
{
    const QString group = QStringLiteral("[Default Applications]");
    const QString entry = mimeType + QLatin1Char('=') + desktopFile;
    QStringList lines = text.split(QLatin1Char('\n'));
    // Text ending in '\n' splits into a trailing empty element; dropping it stops the join below
    // from adding a second newline. Empty text therefore yields "[Default
    // Applications]\nmime=file\n" with no blank line first.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    qsizetype groupAt = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed() == group) {
            groupAt = i;
            break;
        }
    }
    if (groupAt < 0) {
        if (!lines.isEmpty())
            lines << QString();
        lines << group << entry;
        return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
    qsizetype end = groupAt + 1;
    while (end < lines.size() && !isGroupHeader(lines[end].trimmed()))
        ++end;
    // Only the first line with the key inside the group is replaced; later duplicates stay as they
    // are.
    for (qsizetype i = groupAt + 1; i < end; ++i) {
        const qsizetype eq = lines[i].indexOf(QLatin1Char('='));
        if (eq > 0 && lines[i].left(eq).trimmed() == mimeType) {
            lines[i] = entry;
            return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
        }
    }
    // After the group's last non-empty line.
    qsizetype at = end;
    // Example: lines "[Default Applications]", "a=b", "", "[X]" give groupAt 0 and end 3; this
    // loop moves at back to 2, so the entry follows a=b and the blank separator stays before [X].
    while (at > groupAt + 1 && lines[at - 1].trimmed().isEmpty())
        --at;
    lines.insert(at, entry);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace ovra::posix
