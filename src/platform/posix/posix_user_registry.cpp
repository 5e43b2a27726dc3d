// URL schemes and start at login as XDG desktop entries: a handler entry per scheme in
// $XDG_DATA_HOME/applications, made the scheme's default in $XDG_CONFIG_HOME/mimeapps.list, and
// the start-at-login entry in $XDG_CONFIG_HOME/autostart.

#include "platform/user_registry.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "platform/atomic_file.h"
#include "platform/platform_error.h"
#include "platform/posix/desktop_entry.h"

namespace ovra {
namespace {

// Owner read and write, group and others read only.
constexpr auto kPublicFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                             QFileDevice::ReadGroup | QFileDevice::ReadOther;
// registeredUrlSchemes lists only handler files carrying this prefix.
const QString kHandlerPrefix = QStringLiteral("ovra-url-");
const QString kSchemeMime = QStringLiteral("x-scheme-handler/");

// Throws PlatformError when Qt has no writable location; the bool-returning methods below catch it
// and answer false.
QString location(QStandardPaths::StandardLocation which)
{
    const QString dir = QStandardPaths::writableLocation(which);
    if (dir.isEmpty())
        throw PlatformError("the per-user desktop folders are not available");
    return dir;
}

QString applicationsDir()
{
    return location(QStandardPaths::GenericDataLocation) + QStringLiteral("/applications");
}

QString autostartPath(const QString &name)
{
    return location(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart/") + name +
           QStringLiteral(".desktop");
}

// A missing or unreadable file reads as empty text, which withDefaultApplication treats as a fresh
// mimeapps.list.
QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The schemes are registered on every start: a file that already holds the text is left alone
// rather than rewritten and flushed to disk each time.
void writeIfChanged(const QString &path, const QByteArray &bytes)
{
    // The size check skips reading a file whose length already differs; a file that cannot be
    // opened falls through to the write.
    QFile current(path);
    if (current.open(QIODevice::ReadOnly) && current.size() == bytes.size() &&
        current.readAll() == bytes)
        return;
    writeFileAtomically(path, bytes, kPublicFile);
}

// The first character must be a letter and every character an ASCII letter or digit, '+', '-' or
// '.': "web+ovra" passes, "1ab" and "a b" fail.
bool validScheme(const QString &scheme)
{
    if (scheme.isEmpty() || !scheme.front().isLetter())
        return false;
    for (const QChar c : scheme) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('+') &&
            c != QLatin1Char('-') && c != QLatin1Char('.'))
            return false;
    }
    return true;
}

class PosixUserRegistry final : public UserRegistry
{
public:
    // If writing the handler entry throws, mimeapps.list is left untouched. In the template %u is
    // the desktop's field code for the URL; the three-argument arg fills %1 to %3 in one pass, so
    // a '%' in the quoted executable is not substituted again.
    void registerUrlScheme(const QString &scheme, const QString &executable) override
    {
        if (!validScheme(scheme))
            throw PlatformError(("invalid URL scheme: " + scheme).toStdString());
        const QString fileName = kHandlerPrefix + scheme + QStringLiteral(".desktop");
        const QString entry =
            QStringLiteral("[Desktop Entry]\n"
                           "Type=Application\n"
                           "Name=Ovra\n"
                           "Comment=Opens %1 links in Ovra\n"
                           "Exec=%2 %u\n"
                           "MimeType=%3;\n"
                           "NoDisplay=true\n"
                           "Terminal=false\n")
                .arg(scheme, posix::quoteExecArgument(executable), kSchemeMime + scheme);
        writeIfChanged(applicationsDir() + QLatin1Char('/') + fileName, entry.toUtf8());
        // Only this scheme's key is set; every other line of mimeapps.list is written back
        // unchanged.
        const QString mimeApps =
            location(QStandardPaths::GenericConfigLocation) + QStringLiteral("/mimeapps.list");
        const QString updated =
            posix::withDefaultApplication(readText(mimeApps), kSchemeMime + scheme, fileName);
        writeIfChanged(mimeApps, updated.toUtf8());
    }

    // Each prefixed file's MimeType value is split on ';' and only the x-scheme-handler types are
    // kept: "x-scheme-handler/ovra;" gives "ovra". A file without MimeType is skipped. Sorting
    // before removing duplicates gives a stable order.
    QStringList registeredUrlSchemes() override
    {
        QStringList schemes;
        const QDir dir(applicationsDir());
        const QStringList files =
            dir.entryList({kHandlerPrefix + QStringLiteral("*.desktop")}, QDir::Files, QDir::Name);
        for (const QString &file : files) {
            const auto mime =
                posix::desktopEntryValue(readText(dir.filePath(file)), QStringLiteral("MimeType"));
            if (!mime)
                continue;
            for (const QString &type : mime->split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                if (type.startsWith(kSchemeMime))
                    schemes << type.mid(kSchemeMime.size());
            }
        }
        schemes.sort();
        schemes.removeDuplicates();
        return schemes;
    }

    // Counts as enabled only when the entry is not switched off and its Exec equals exactly what
    // enableAutoLaunch writes, so an entry pointing at another executable counts as off. An absent
    // key compares unequal to both marks.
    bool isAutoLaunchEnabled(const QString &name, const QString &executable) override
    {
        QString text;
        try {
            QFile file(autostartPath(name));
            if (!file.open(QIODevice::ReadOnly))
                return false;
            text = QString::fromUtf8(file.readAll());
        } catch (const PlatformError &) {
            return false;
        }
        // The desktop's own switch-off marks, the counterpart of Explorer's approval record.
        const auto hidden = posix::desktopEntryValue(text, QStringLiteral("Hidden"));
        const auto enabled =
            posix::desktopEntryValue(text, QStringLiteral("X-GNOME-Autostart-enabled"));
        if (hidden == QLatin1String("true") || enabled == QLatin1String("false"))
            return false;
        return posix::desktopEntryValue(text, QStringLiteral("Exec")) ==
               posix::quoteExecArgument(executable);
    }

    // The whole entry is rewritten, so earlier Hidden or disabled marks in that file are dropped.
    bool enableAutoLaunch(const QString &name, const QString &executable) override
    {
        const QString entry = QStringLiteral("[Desktop Entry]\n"
                                             "Type=Application\n"
                                             "Name=%1\n"
                                             "Exec=%2\n"
                                             "Terminal=false\n"
                                             "X-GNOME-Autostart-enabled=true\n")
                                  .arg(name, posix::quoteExecArgument(executable));
        try {
            writeFileAtomically(autostartPath(name), entry.toUtf8(), kPublicFile);
        } catch (const PlatformError &) {
            return false;
        }
        return true;
    }

    // A missing entry counts as success; the file is removed rather than marked Hidden.
    bool disableAutoLaunch(const QString &name) override
    {
        try {
            const QString path = autostartPath(name);
            return !QFile::exists(path) || QFile::remove(path);
        } catch (const PlatformError &) {
            return false;
        }
    }
};

} // namespace

std::shared_ptr<UserRegistry> createPlatformUserRegistry()
{
    return std::make_shared<PosixUserRegistry>();
}

} // namespace ovra
