#pragma once

#include <exception>
#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

namespace ovra {

class Preferences;

// The error's text form as the boot sequence logs and shows it ("CorruptPreferencesException:
// <message>" for a corrupt store, the message otherwise).
QString bootErrorText(const std::exception_ptr &error);
bool isCorruptPreferences(const std::exception_ptr &error);

// Backs up and resets stored settings that cannot be read, so that the next start begins with
// the defaults. Every step is written to the start-up log. Only ever run while this process
// holds the single-instance lock: it moves and deletes files another instance would be using.
class CorruptPreferencesReset
{
public:
    // `store` may be none (no store was opened). `timestamp` names the backups (milliseconds
    // since the epoch, local clock, one value per reset).
    CorruptPreferencesReset(QString profilesPath, QString settingsFilePath, Preferences *store,
                            qint64 timestamp);

    // Moves the profiles folder to "<profiles>.corrupt-<t>.bak", then copies the settings file to
    // "<file>.corrupt-<t>.bak" and deletes it, or, without a file, writes the open store's
    // snapshot to "<file>.corrupt-<t>.snapshot.json" and clears the store. True when the
    // settings were reset; otherwise the profiles folder is moved back and the answer is false.
    QCoro::Task<bool> run();

    // Moves the backup back to the profiles path; nothing without a backup.
    static void rollbackProfilesMove(const std::optional<QString> &backup,
                                     const QString &profilesPath);

    QString profilesBackupPath() const;
    QString settingsBackupPath() const;
    QString snapshotPath() const;

private:
    QCoro::Task<bool> resetSettings();

    QString m_profiles;
    QString m_settingsFile;
    Preferences *m_store;
    qint64 m_timestamp;
};

} // namespace ovra
