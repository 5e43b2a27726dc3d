/*
 * Keeps file deletion and writing inside the home directory. Both entry points clean the requested
 * path, resolve an existing folder to its canonical form, and compare it with the canonical home.
 * They then act on that folder's canonical path joined with the final name, so a link in the last
 * component is removed or replaced itself rather than followed. Deleting a folder goes through a
 * recursive helper that stops at the first entry it cannot remove and reports that entry. Writing
 * creates missing folders only after checking that the nearest existing ancestor lies below home,
 * and checks the resolved folder again afterwards.
 */
#include "home_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace ovra::standin {
namespace {

// Removes depth first. On the first failure it returns false and leaves the rest in place, with
// failed naming the innermost path that could not go.
bool removeTree(const QString &dirPath, QString &failed)
{
    QDir dir(dirPath);
    const auto entries =
        dir.entryInfoList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        const QString path = entry.filePath();
        bool ok;
        // A link to a folder is removed as a link, so the contents of its target are never
        // touched.
        if (entry.isSymLink() || !entry.isDir())
            ok = QFile::remove(path);
        else
            ok = removeTree(path, failed);
        if (!ok) {
            // A nested call that failed has already set failed, so only the deepest failing path
            // is reported.
            if (failed.isEmpty())
                failed = path;
            return false;
        }
    }
    if (!QDir().rmdir(dirPath)) {
        failed = dirPath;
        return false;
    }
    return true;
}

// A textual comparison of canonical paths. The added '/' stops a sibling from matching: with home
// "/a/h", "/a/h/x" is below but "/a/hx" is not.
bool isBelow(const QString &canonicalPath, const QString &home)
{
    return canonicalPath == home || canonicalPath.startsWith(home + '/');
}

} // namespace

std::string deleteBelow(const QString &homeDir, const QString &path)
{
    // An empty home directory means setup never ran.
    if (homeDir.isEmpty())
        return "the core is not initialised";
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return "not an absolute path: " + path.toStdString();
    // canonicalFilePath gives an empty text for a path that does not exist.
    const QString home = QFileInfo(homeDir).canonicalFilePath();
    if (home.isEmpty())
        return "the home directory does not exist";

    const QFileInfo cleaned(QDir::cleanPath(path));
    const QString name = cleaned.fileName();
    if (name.isEmpty() || name == "." || name == "..")
        return "refusing to delete " + path.toStdString();
    // Only the folder is resolved, not the final name, so a link named by the path is judged by
    // where it sits, not where it points.
    const QString parent = QFileInfo(cleaned.absolutePath()).canonicalFilePath();
    if (parent.isEmpty())
        return {}; // its folder does not exist, so neither does it
    if (!isBelow(parent, home))
        return "refusing to delete outside the home directory: " + path.toStdString();

    const QString target = parent + '/' + name;
    const QFileInfo info(target);
    // A dangling link does not exist as a file but is still a link, so it is removed.
    if (!info.exists() && !info.isSymLink())
        return {};
    if (info.isSymLink() || !info.isDir()) {
        if (!QFile::remove(target))
            return "cannot delete " + target.toStdString();
        return {};
    }
    QString failed;
    if (!removeTree(target, failed))
        return "cannot delete " + failed.toStdString();
    return {};
}

std::string writeBelow(const QString &homeDir, const QString &path, const QByteArray &bytes)
{
    // An empty home and a missing home give the same reason here.
    const QString home = homeDir.isEmpty() ? QString() : QFileInfo(homeDir).canonicalFilePath();
    if (home.isEmpty())
        return "the home directory does not exist";
    if (!QDir::isAbsolutePath(path))
        return "not an absolute path: " + path.toStdString();
    const QFileInfo cleaned(QDir::cleanPath(path));
    const QString name = cleaned.fileName();
    if (name.isEmpty() || name == "." || name == "..")
        return "refusing to write " + path.toStdString();

    // The nearest folder that exists decides where the missing ones would be created.
    QString existing = cleaned.absolutePath();
    // Walks up to the nearest folder that exists. Writing "/h/a/b/f" with only "/h" present stops
    // at "/h". At the root, absolutePath returns its input, which ends the loop.
    while (!QFileInfo::exists(existing)) {
        const QString up = QFileInfo(existing).absolutePath();
        if (up == existing)
            break;
        existing = up;
    }
    const QString anchor = QFileInfo(existing).canonicalFilePath();
    if (anchor.isEmpty() || !isBelow(anchor, home))
        return "refusing to write outside the home directory: " + path.toStdString();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(cleaned.absolutePath()))
        return "cannot create the folder of " + path.toStdString();
    // The first check covered only the nearest existing ancestor, so the full folder is resolved
    // and checked again, and the write goes to this resolved path.
    const QString parent = QFileInfo(cleaned.absolutePath()).canonicalFilePath();
    if (!isBelow(parent, home))
        return "refusing to write outside the home directory: " + path.toStdString();

    // QSaveFile writes a temporary file and renames it over the name on commit. A link there is
    // replaced rather than written through, and a failed write leaves the old file as it was.
    QSaveFile file(parent + '/' + name);
    // A short write counts as a failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return "cannot write " + path.toStdString() + ": " + file.errorString().toStdString();
    return {};
}

} // namespace ovra::standin
