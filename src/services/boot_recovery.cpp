/*
 * Recovers from a settings store that cannot be read. bootErrorText and isCorruptPreferences
 * rethrow a stored exception to tell a corrupt store apart from other errors.
 * CorruptPreferencesReset::run first moves the profiles folder aside. resetSettings then either
 * backs up and deletes the settings file, clearing the store's secrets, or, with no file,
 * snapshots and clears an opened store. If no reset succeeds, the profiles move is undone. All
 * backups of one reset share the same timestamp in their names.
 */
#include "services/boot_recovery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

#include "common/exception_text.h"
#include "platform/atomic_file.h"
#include "platform/platform_error.h"
#include "services/boot_log.h"
#include "services/preferences.h"

namespace ovra {
namespace {

// Renames without following a link planted at either name.
void renamePath(const QString &from, const QString &to)
{
    // A dangling link is checked separately because exists() follows links and would miss it, so a
    // rename never replaces anything already at the target.
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink())
        throw PlatformError(("target exists: " + to).toStdString());
    if (!QDir().rename(from, to))
        throw PlatformError(("cannot rename " + from + " to " + to).toStdString());
}

} // namespace

QString bootErrorText(const std::exception_ptr &error)
{
    try {
        // Rethrowing is how the type held by an exception_ptr is tested; the corrupt-store handler
        // is listed first so it wins over the catch-all.
        std::rethrow_exception(error);
    } catch (const CorruptPreferencesException &corrupt) {
        return corrupt.toString();
    } catch (...) {
        return exceptionText(std::current_exception());
    }
}

bool isCorruptPreferences(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const CorruptPreferencesException &) {
        return true;
    } catch (...) {
        return false;
    }
}

CorruptPreferencesReset::CorruptPreferencesReset(QString profilesPath, QString settingsFilePath,
                                                 Preferences *store, qint64 timestamp)
    : m_profiles(std::move(profilesPath))
    , m_settingsFile(std::move(settingsFilePath))
    , m_store(store)
    , m_timestamp(timestamp)
{}

QString CorruptPreferencesReset::profilesBackupPath() const
{
    return m_profiles + QStringLiteral(".corrupt-%1.bak").arg(m_timestamp);
}

QString CorruptPreferencesReset::settingsBackupPath() const
{
    return m_settingsFile + QStringLiteral(".corrupt-%1.bak").arg(m_timestamp);
}

QString CorruptPreferencesReset::snapshotPath() const
{
    return m_settingsFile + QStringLiteral(".corrupt-%1.snapshot.json").arg(m_timestamp);
}

QCoro::Task<bool> CorruptPreferencesReset::run()
{
    // Records where the profiles folder went, so that a failed reset can move it back.
    std::optional<QString> moved;
    try {
        const QFileInfo profiles(m_profiles);
        // A link in the profiles folder's place is moved as the link, never followed.
        if (profiles.isDir() || profiles.isSymLink()) {
            const QString target = profilesBackupPath();
            renamePath(m_profiles, target);
            moved = target;
            bootLog(QStringLiteral("profiles dir moved to %1").arg(target));
        }
    } catch (...) {
        // A failed move stops the reset before the settings are touched, so both stay where they
        // were.
        bootLog(QStringLiteral("profiles backup failed, aborting reset: %1")
                    .arg(exceptionText(std::current_exception())));
        co_return false;
    }

    bool reset = false;
    try {
        // An exception from resetSettings counts as a failed reset and leads to the rollback
        // below.
        reset = co_await resetSettings();
    } catch (...) {
        bootLog(QStringLiteral("preferences reset failed: %1")
                    .arg(exceptionText(std::current_exception())));
    }
    if (reset)
        co_return true;
    rollbackProfilesMove(moved, m_profiles);
    co_return false;
}

QCoro::Task<bool> CorruptPreferencesReset::resetSettings()
{
    const QFileInfo file(m_settingsFile);
    // A dangling link counts as present, so it is moved aside instead of falling through to the
    // store branch.
    if (file.exists() || file.isSymLink()) {
        const QString backup = settingsBackupPath();
        if (file.isSymLink()) {
            // Back up the link itself; never copy what it points at.
            renamePath(m_settingsFile, backup);
        } else {
            // The backup is made private before the original is deleted; if the copy or the delete
            // throws, run rolls the profiles move back.
            if (!QFile::copy(m_settingsFile, backup))
                throw PlatformError(
                    ("cannot copy " + m_settingsFile + " to " + backup).toStdString());
            QFile::setPermissions(backup, kUserOnly);
            if (!QFile::remove(m_settingsFile))
                throw PlatformError(("cannot delete " + m_settingsFile).toStdString());
        }
        bootLog(QStringLiteral("reset corrupt preferences, backup at %1").arg(backup));
        // The sign-in tokens and passwords belong to the settings just reset; left in the
        // credential store they would outlive the reset, and the next start would be signed
        // out while still holding the old session's token.
        if (m_store) {
            auto secrets = m_store->clearSecrets();
            co_await std::move(secrets);
        }
        co_return true;
    }

    // Without a settings file, only an opened store can be reset; a null store or one that is not
    // initialised ends in failure.
    bool opened = false;
    if (m_store) {
        // Awaited apart from any condition: g++ 12 mis-compiles a co_await inside one.
        const bool init = co_await m_store->isInit();
        opened = init;
    }
    if (opened) {
        try {
            const auto all = co_await m_store->dumpAll();
            if (all) {
                // ordered_json keeps the keys in the order dumpAll returned them.
                nlohmann::ordered_json snapshot = nlohmann::ordered_json::object();
                for (const auto &[key, value] : *all)
                    snapshot[key.toStdString()] = value;
                const QString path = snapshotPath();
                writeFileAtomically(path, QByteArray::fromStdString(snapshot.dump()));
                bootLog(QStringLiteral("preferences snapshot at %1").arg(path));
            }
        } catch (...) {
            // A failed snapshot is logged but does not stop the store from being cleared.
            bootLog(QStringLiteral("preferences snapshot failed (continuing): %1")
                        .arg(exceptionText(std::current_exception())));
        }
        // Only a clear that reports success counts as a reset; false falls through to the failure
        // log.
        const bool cleared = co_await m_store->clearPreferences();
        if (cleared) {
            bootLog(QStringLiteral("reset corrupt preferences by clearing the store"));
            co_return true;
        }
    }
    bootLog(QStringLiteral("preferences reset unavailable or clear() reported failure"));
    co_return false;
}

void CorruptPreferencesReset::rollbackProfilesMove(const std::optional<QString> &backup,
                                                   const QString &profilesPath)
{
    // Without a backup the profiles folder was never moved, so there is nothing to restore.
    if (!backup)
        return;
    try {
        // renamePath refuses when a new profiles folder has appeared in the meantime, so both are
        // kept, and the log names where the old data now is.
        renamePath(*backup, profilesPath);
        bootLog(QStringLiteral("profiles dir rollback ok"));
    } catch (...) {
        bootLog(QStringLiteral("profiles dir rollback failed (data kept at %1): %2")
                    .arg(*backup, exceptionText(std::current_exception())));
    }
}

} // namespace ovra
