/*
 * Writes a file so that readers see either the old content or the whole new content, and creates
 * missing folders on the way. writeFileAtomically first builds the parent folder chain through
 * makeUserDirectory, then streams the bytes through QSaveFile in two halves and commits. Between
 * the halves it runs an optional process-wide hook, which only the test namespace sets. Every
 * failure becomes a PlatformError whose text comes from errorText.
 */
#include "platform/atomic_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/platform_error.h"

namespace ovra {
namespace {

// A function-local static, so the hook is ready on first use from any caller; it stays empty
// unless a test installs one, and then writes go straight through.
std::function<void()> &interruptHook()
{
    static std::function<void()> hook;
    return hook;
}

// The text reads as "action path: reason", for example "cannot write C:\data\x.json: Access is
// denied", with separators shown in the platform's own style.
QString errorText(const QString &action, const QString &path, const QString &reason)
{
    return QStringLiteral("%1 %2: %3").arg(action, QDir::toNativeSeparators(path), reason);
}

} // namespace

// Recursion climbs until it reaches an existing folder (the root always is one), then creates each
// missing level on the way back down, owner-only.
void makeUserDirectory(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (QFileInfo(absolute).isDir())
        return;
    makeUserDirectory(QFileInfo(absolute).path());
    QDir parent(QFileInfo(absolute).path());
    // A failed mkdir counts only if the folder still does not exist, so a folder that appeared
    // meanwhile is not an error.
    if (!parent.mkdir(QFileInfo(absolute).fileName(),
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner) &&
        !QFileInfo(absolute).isDir()) {
        throw PlatformError(
            errorText(QStringLiteral("cannot create folder"), absolute, QStringLiteral("failed"))
                .toStdString());
    }
}

void writeFileAtomically(const QString &path, const QByteArray &bytes,
                         QFileDevice::Permissions permissions)
{
    makeUserDirectory(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // QSaveFile writes a new file beside the target and renames it over the target on commit;
    // the rename is the only step that changes what readers see.
    if (!file.open(QIODevice::WriteOnly))
        throw PlatformError(
            errorText(QStringLiteral("cannot write"), path, file.errorString()).toStdString());
    // Set the mode on the new file before any byte lands in it.
    if (!file.setPermissions(permissions))
        throw PlatformError(
            errorText(QStringLiteral("cannot set permissions of"), path, file.errorString())
                .toStdString());
    // The split point rounds down: 7 bytes go as 3 then 4, and 0 bytes give two empty writes
    // before the commit.
    const qsizetype half = bytes.size() / 2;
    if (file.write(bytes.constData(), half) != half)
        throw PlatformError(
            errorText(QStringLiteral("cannot write"), path, file.errorString()).toStdString());
    // The flush pushes the first half into the temporary file, so a test that ends the process in
    // the hook leaves a partial temporary file beside an untouched target.
    if (interruptHook()) {
        file.flush();
        interruptHook()();
    }
    if (file.write(bytes.constData() + half, bytes.size() - half) != bytes.size() - half)
        throw PlatformError(
            errorText(QStringLiteral("cannot write"), path, file.errorString()).toStdString());
    // Any throw before this point destroys the QSaveFile without a commit, which discards the
    // temporary file and leaves the target as it was.
    if (!file.commit())
        throw PlatformError(
            errorText(QStringLiteral("cannot write"), path, file.errorString()).toStdString());
}

namespace test {
// Passing an empty function switches the hook off again.
void setAtomicWriteInterruptHook(std::function<void()> hook)
{
    interruptHook() = std::move(hook);
}
} // namespace test

} // namespace ovra
