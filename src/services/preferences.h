#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

#include <QObject>
#include <QSet>
#include <QString>

#ifndef Q_MOC_RUN // moc needs nothing from this large header
#include <nlohmann/json.hpp>
#endif
#include <qcoro/qcorotask.h>

#include "model/clash_config.h"
#include "model/config.h"
#include "platform/secret_store.h"
#include "services/key_value_store.h"
#include "services/session_secret_store.h"

namespace ovra {

// The stored configuration cannot be read; the boot sequence backs the store up and resets it.
class CorruptPreferencesException : public std::runtime_error
{
public:
    explicit CorruptPreferencesException(const QString &message);
    QString message() const { return m_message; }
    // "CorruptPreferencesException: <message>"
    QString toString() const;

private:
    QString m_message;
};

// Raises with "config key missing but profiles dir is non-empty" when the profiles folder holds
// an entry but no configuration is stored.
void configForMissingConfigKey(bool profilesDirNonEmpty);

// The one settings store: the configuration under "config", migration keys, the signed-in flag
// and the panel's cached texts, in "shared_preferences.json". Tokens never go into that file:
// "access_token", "user_token" and "remembered_password" live in the secret store (or, without a
// credential service, in memory for this run); a plain token left in the file by an earlier
// version stays there until the credential store has really taken it. "config" is written
// without waiting for the credential store. Every operation waits for the store's one opening,
// which retries once after a short pause.
class Preferences : public QObject
{
    Q_OBJECT

public:
    using Opener = std::function<KeyValueStore(const QString &path)>;

    // Starts opening the store at `path` at once.
    Preferences(QString path, std::shared_ptr<SecretStore> secrets,
                Opener opener = &KeyValueStore::open);

    QCoro::Task<bool> isInit();

    QCoro::Task<bool> saveConfig(Config config);
    QCoro::Task<std::optional<Config>> getConfig();

    QCoro::Task<std::optional<ClashConfig>> getClashConfig();
    QCoro::Task<std::optional<bool>> clearClashConfig();

    QCoro::Task<bool> getBoolByKey(QString key);
    QCoro::Task<std::optional<bool>> saveBoolByKey(QString key, bool value);

    QCoro::Task<bool> getIsLoggedIn();
    QCoro::Task<std::optional<bool>> saveIsLoggedIn(bool value);
    QCoro::Task<std::optional<bool>> clearIsLoggedIn();

    QCoro::Task<std::optional<QString>> getStringByKey(QString key);
    QCoro::Task<std::optional<bool>> saveStringByKey(QString key, QString value);
    QCoro::Task<std::optional<bool>> clearStringByKey(QString key);
    QCoro::Task<std::optional<bool>> clearUserInfo();

    QCoro::Task<bool> clearPreferences();
    // Removes every secret from the credential store, leaving the file alone; works without an
    // opened file.
    QCoro::Task<> clearSecrets();
    // Every key of the file and its value (secrets are not in it); none without a store.
    QCoro::Task<std::optional<std::map<QString, nlohmann::ordered_json>>> dumpAll();

    // Keys whose values go to the secret store instead of the file.
    static const QSet<QString> &secretKeys();

signals:
    void opened();

private:
    QCoro::Task<void> open();
    QCoro::Task<void> ready();
    std::optional<QString> readText(const QString &key);
    bool readBool(const QString &key);
    void dropKey(const QString &key);

    QString m_path;
    std::shared_ptr<SessionSecretStore> m_secrets;
    Opener m_opener;
    bool m_plainSecretLogged = false;
    bool m_openDone = false;
    std::optional<KeyValueStore> m_store;
    std::optional<QString> m_openError;
};

// The process-wide store on the home folder's settings file, created (and opened) on first use.
Preferences &preferences();

} // namespace ovra
