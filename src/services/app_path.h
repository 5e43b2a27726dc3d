#pragma once

#include <memory>
#include <optional>
#include <stdexcept>

#include <QString>

namespace ovra {

// A folder the platform could not give; every path built on it fails with this.
class PathError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Every folder and file the program reads or writes. The home folder is the per-user
// application-data folder, created (user-only) on first use; all application data lives under
// it. A folder that cannot be resolved fails each caller that asks for a path built on it.
class AppPath
{
public:
    // Folders from the platform, resolved on first use.
    AppPath();
    // Given folders (tests); none for a folder the platform could not give.
    AppPath(std::optional<QString> home, std::optional<QString> downloads);

    QString homeDirPath() const;
    QString profilesPath() const;
    // <home>/profiles/<id>.yaml. Throws ArgumentError for an id that would leave the folder.
    QString getProfilePath(const QString &id) const;
    QString getProvidersRootPath() const;
    // <home>/profiles/providers/<id>. Throws ArgumentError for an id that would leave the folder.
    QString getProvidersDirPath(const QString &id) const;
    QString configFilePath() const;
    // <home>/temp/validate<fresh id>.yaml: a new name on every call.
    QString validateFilePath() const;
    QString lockFilePath() const;
    QString sharedPreferencesPath() const;
    QString downloadDirPath() const;

    static QString executableDirPath();
    // ".exe" on Windows, nothing elsewhere.
    static QString executableExtension();
    static QString corePath();
    static QString helperPath();

private:
    QString home() const;
    QString downloads() const;

    mutable std::optional<QString> m_home;
    mutable std::optional<QString> m_downloads;
    mutable bool m_resolvedHome = false;
    mutable bool m_resolvedDownloads = false;
};

// The process-wide instance.
AppPath &appPath();

namespace test {
// Replaces the process-wide instance (null: back to the platform's folders).
void setAppPath(std::shared_ptr<AppPath> paths);
// Makes executableDirPath answer `dir` (empty: the running executable's folder again).
void setExecutableDirPath(const QString &dir);
} // namespace test

} // namespace ovra
