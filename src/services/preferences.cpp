/*
 * Wraps a KeyValueStore file and a SessionSecretStore behind one coroutine API. The constructor
 * starts open(), which keeps either the store or the last opening error, then sets m_openDone and
 * emits opened(); the operations that touch the file first await ready(). Keys in secretKeys() go
 * to the credential store, and removals and the WebDAV password save there are bounded by
 * kSecretStoreTimeout. A value of the wrong JSON kind is logged and removed, except under
 * "config", where damage surfaces as CorruptPreferencesException.
 */
#include "services/preferences.h"

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include "common/async.h"
#include "common/json_depth.h"
#include "common/timing.h"
#include "model/record.h"
#include "platform/keychain_secret_store.h"
#include "platform/secret_store_dav.h"
#include "services/app_path.h"
#include "services/boot_log.h"
#include "services/common_print.h"
#include "services/session_secret_store.h"

namespace ovra {
namespace {

const QString kConfigKey = QStringLiteral("config");
const QString kClashConfigKey = QStringLiteral("clash_config");
const QString kIsLoggedInKey = QStringLiteral("is_logged_in");
const QString kUserInfoKey = QStringLiteral("user_info");

QString kindOf(const nlohmann::ordered_json &value)
{
    return QString::fromLatin1(jsonKindName(value));
}

void logDropped(const QString &key, const nlohmann::ordered_json &value, const char *expected)
{
    bootLog(QStringLiteral("prefs[\"%1\"] holds %2, expected %3 — dropping it")
                .arg(key, kindOf(value), QLatin1String(expected)));
}

// Stores or removes the WebDAV password within a time limit; the outcome is only logged. The
// job owns the store, so a late answer after the limit still finds it.
QCoro::Task<Result<bool>> storeDavPasswordJob(std::shared_ptr<SessionSecretStore> secrets,
                                              std::optional<DAV> dav)
{
    auto job = storeDavPassword(*secrets, std::move(dav));
    const Result<bool> stored = co_await std::move(job);
    co_return stored;
}

QCoro::Task<> saveDavPassword(std::shared_ptr<SessionSecretStore> secrets, std::optional<DAV> dav)
{
    // If the job has not finished within kSecretStoreTimeout, the fallback supplies an error
    // result that quotes the nominal limit in milliseconds, and it is logged below like any other
    // failure.
    auto limited = FutureExt::withTimeout<Result<bool>>(
        storeDavPasswordJob(std::move(secrets), std::move(dav)),
        timing::kSecretStoreTimeout.get(), [] {
            return Result<bool>::error(QStringLiteral("the credential store did not answer in %1 ms")
                                           .arg(timing::kSecretStoreTimeout.nominal().count()));
        });
    const Result<bool> stored = co_await std::move(limited);
    // A failure is only logged as a warning; callers never see it.
    if (stored.isError())
        commonPrint().log(
            QStringLiteral("saving the WebDAV password failed: %1").arg(stored.message),
            LogLevel::warning);
}

QCoro::Task<Result<bool>> removeSecretJob(std::shared_ptr<SessionSecretStore> secrets,
                                          QString key)
{
    auto job = secrets->remove(key);
    const Result<bool> removed = co_await std::move(job);
    co_return removed;
}

// Removes a secret within the credential store's time limit, so a sign-out or a reset never
// hangs on a locked keychain; a failure is logged and answered false.
QCoro::Task<bool> removeSecret(std::shared_ptr<SessionSecretStore> secrets, QString key)
{
    auto limited = FutureExt::withTimeout<Result<bool>>(
        removeSecretJob(std::move(secrets), key), timing::kSecretStoreTimeout.get(), [] {
            return Result<bool>::error(QStringLiteral("the credential store did not answer in %1 ms")
                                           .arg(timing::kSecretStoreTimeout.nominal().count()));
        });
    const Result<bool> removed = co_await std::move(limited);
    if (removed.isError())
        commonPrint().log(QStringLiteral("removing \"%1\" from the credential store failed: %2")
                              .arg(key, removed.message),
                          LogLevel::warning);
    // Answers true only when the removal succeeded in time; a timeout counts as false.
    co_return removed.isSuccess();
}

} // namespace

// The QString is kept beside the std::string base, so message() gives the original text without
// converting back.
CorruptPreferencesException::CorruptPreferencesException(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{}

QString CorruptPreferencesException::toString() const
{
    return QStringLiteral("CorruptPreferencesException: ") + m_message;
}

// A missing config with an empty profiles folder is accepted; only a non-empty folder raises.
void configForMissingConfigKey(bool profilesDirNonEmpty)
{
    if (profilesDirNonEmpty)
        throw CorruptPreferencesException(
            QStringLiteral("config key missing but profiles dir is non-empty"));
}

// m_secrets wraps the given store in a SessionSecretStore that is shared with the background jobs
// above, so they keep it alive while they run.
Preferences::Preferences(QString path, std::shared_ptr<SecretStore> secrets, Opener opener)
    : m_path(std::move(path))
    , m_secrets(std::make_shared<SessionSecretStore>(std::move(secrets)))
    , m_opener(std::move(opener))
{
    // The returned task is not kept; callers learn the outcome through m_openDone and opened().
    open();
}

const QSet<QString> &Preferences::secretKeys()
{
    // A fixed set of three key names; every other key stays in the file.
    static const QSet<QString> keys{QStringLiteral("access_token"), QStringLiteral("user_token"),
                                    QStringLiteral("remembered_password")};
    return keys;
}

QCoro::Task<void> Preferences::open()
{
    // At most two attempts, and the second comes only after a kPreferencesOpenRetry pause. An
    // opener exception on both leaves m_store empty and m_openError holding the last message.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt > 0)
            co_await QCoro::sleepFor(timing::kPreferencesOpenRetry.get());
        try {
            m_store = m_opener(m_path);
            // A retry that succeeds clears the error of the first attempt, so getConfig does not
            // report a failure that no longer holds.
            m_openError.reset();
            break;
        } catch (const std::exception &error) {
            m_openError = QString::fromUtf8(error.what());
        }
    }
    // m_openDone is set whatever the outcome, so ready() never waits on a failed open; it is set
    // before opened() is emitted, so later callers skip the wait.
    m_openDone = true;
    emit opened();
}

QCoro::Task<void> Preferences::ready()
{
    // After opening this returns without suspending; before it, the caller waits for the single
    // opened() emission.
    if (!m_openDone)
        co_await qCoro(this, &Preferences::opened);
}

QCoro::Task<bool> Preferences::isInit()
{
    co_await ready();
    // True only if an attempt produced a store, whether or not the file already existed.
    co_return m_store.has_value();
}

QCoro::Task<bool> Preferences::saveConfig(Config config)
{
    co_await ready();
    if (!m_store)
        co_return false;
    // The settings go first and never wait for the credential store: a slow or locked one would
    // hold back every save and the exit. The WebDAV password, which the JSON leaves out, follows
    // within a time limit.
    const bool saved =
        m_store->setString(kConfigKey, QString::fromStdString(config.toJson().dump()));
    // Started without being awaited; its result only reaches the log.
    saveDavPassword(m_secrets, config.dav);
    co_return saved;
}

QCoro::Task<std::optional<Config>> Preferences::getConfig()
{
    co_await ready();
    // Without a store, the opening failure becomes a CorruptPreferencesException, so the boot
    // sequence treats a file that cannot be opened like a damaged config.
    if (!m_store) {
        if (m_openError)
            throw CorruptPreferencesException(
                QStringLiteral("settings store failed to initialise: ") + *m_openError);
        co_return std::nullopt;
    }
    const auto value = m_store->get(kConfigKey);
    // A missing key answers none, the first-start case; a present key of the wrong kind throws
    // instead.
    if (!value)
        co_return std::nullopt;
    if (!value->is_string())
        throw CorruptPreferencesException(
            QStringLiteral("config key holds %1, expected String").arg(kindOf(*value)));
    Config config;
    try {
        const std::string &text = value->get_ref<const std::string &>();
        if (jsonNestsDeeperThan(text))
            throw CorruptPreferencesException(
                QStringLiteral("config nests deeper than %1 levels").arg(kMaxJsonDepth));
        Json json = Json::parse(text);
        if (!json.is_object())
            throw CorruptPreferencesException(
                QStringLiteral("config decodes to %1, expected object").arg(kindOf(json)));
        config = Config::compatibleFromJson(json);
    } catch (const CorruptPreferencesException &) {
        throw;
    } catch (const std::exception &error) {
        throw CorruptPreferencesException(QStringLiteral("config parse failed: ") +
                                          QString::fromUtf8(error.what()));
    }
    // The password is not in the JSON; it is filled in from the credential store after decoding.
    config.dav = co_await withStoredDavPassword(*m_secrets, config.dav);
    co_return config;
}

QCoro::Task<std::optional<ClashConfig>> Preferences::getClashConfig()
{
    co_await ready();
    if (!m_store)
        co_return std::nullopt;
    const auto value = m_store->get(kClashConfigKey);
    if (!value)
        co_return std::nullopt;
    // Unlike config, every failure here is logged and answered as none, and the stored value is
    // removed so that later reads start from defaults.
    try {
        if (!value->is_string())
            throw std::runtime_error("clash_config holds " + kindOf(*value).toStdString());
        const std::string &text = value->get_ref<const std::string &>();
        if (jsonNestsDeeperThan(text))
            throw std::runtime_error("clash_config nests deeper than " +
                                     std::to_string(kMaxJsonDepth) + " levels");
        const Json json = Json::parse(text);
        if (!json.is_object())
            throw std::runtime_error("clash_config decodes to " + kindOf(json).toStdString() +
                                     ", expected object");
        co_return ClashConfig::fromJson(json);
    } catch (const std::exception &error) {
        bootLog(QStringLiteral("getClashConfig failed, falling back to defaults: ") +
                QString::fromUtf8(error.what()));
    }
    dropKey(kClashConfigKey);
    co_return std::nullopt;
}

QCoro::Task<std::optional<bool>> Preferences::clearClashConfig()
{
    co_await ready();
    if (!m_store)
        co_return std::nullopt;
    // remove answers true even when the key was already absent.
    co_return m_store->remove(kClashConfigKey);
}

void Preferences::dropKey(const QString &key)
{
    // A failed removal is swallowed, so a read never throws because of this cleanup.
    try {
        m_store->remove(key);
    } catch (const std::exception &error) {
        // The read still answers none; the bad value is dropped again next time.
        bootLog(QStringLiteral("prefs: removing \"%1\" failed: %2")
                    .arg(key, QString::fromUtf8(error.what())));
    }
}

std::optional<QString> Preferences::readText(const QString &key)
{
    // m_store must be set; each caller checks it after ready().
    const auto value = m_store->get(key);
    if (!value)
        return std::nullopt;
    if (value->is_string())
        return QString::fromStdString(value->get<std::string>());
    // A value of another kind, a number for example, is logged, removed from the file and read as
    // missing.
    logDropped(key, *value, "String");
    dropKey(key);
    return std::nullopt;
}

bool Preferences::readBool(const QString &key)
{
    const auto value = m_store->get(key);
    // Missing and false give the same answer, so a stored false cannot be told apart from a key
    // never set.
    if (!value)
        return false;
    if (value->is_boolean())
        return value->get<bool>();
    logDropped(key, *value, "bool");
    dropKey(key);
    return false;
}

QCoro::Task<bool> Preferences::getBoolByKey(QString key)
{
    co_await ready();
    // Answers false without a store, while saveBoolByKey answers none in the same case.
    co_return m_store ? readBool(key) : false;
}

QCoro::Task<std::optional<bool>> Preferences::saveBoolByKey(QString key, bool value)
{
    co_await ready();
    if (!m_store)
        co_return std::nullopt;
    // A failed write throws from setBool rather than answering false.
    co_return m_store->setBool(key, value);
}

QCoro::Task<bool> Preferences::getIsLoggedIn()
{
    co_return co_await getBoolByKey(kIsLoggedInKey);
}

QCoro::Task<std::optional<bool>> Preferences::saveIsLoggedIn(bool value)
{
    co_return co_await saveBoolByKey(kIsLoggedInKey, value);
}

QCoro::Task<std::optional<bool>> Preferences::clearIsLoggedIn()
{
    co_await ready();
    if (!m_store)
        co_return std::nullopt;
    co_return m_store->remove(kIsLoggedInKey);
}

QCoro::Task<std::optional<QString>> Preferences::getStringByKey(QString key)
{
    co_await ready();
    if (!m_store)
        co_return std::nullopt;
    if (secretKeys().contains(key)) {
        // An earlier version kept this value in the file: it moves to the credential store, and
        // leaves the file only once that store really holds it; without one it stays where it
        // is, or the user would be signed out on the next start. A value set during this run
        // is newer than that copy.
        if (!m_secrets->holdsForRun(key)) {
            if (const std::optional<QString> plain = readText(key)) {
                // Awaited without a time limit, unlike removals.
                const Result<bool> moved = co_await m_secrets->persist(key, *plain);
                if (moved.isSuccess()) {
                    dropKey(key);
                } else if (!m_plainSecretLogged) {
                    // Logged once per Preferences object, however many secret reads fail to move.
                    m_plainSecretLogged = true;
                    commonPrint().log(QStringLiteral("credential store unavailable, \"%1\" stays "
                                                     "in the settings file for now: %2")
                                          .arg(key, moved.message),
                                      LogLevel::warning);
                }
                // The plain value is answered whether or not the move succeeded.
                co_return plain;
            }
        }
        // Without a plain copy, or once this run holds the value, the answer is whatever the
        // credential store gives.
        const Result<QString> secret = co_await m_secrets->read(key);
        co_return secret.data;
    }
    co_return readText(key);
}

QCoro::Task<std::optional<bool>> Preferences::saveStringByKey(QString key, QString value)
{
    co_await ready();
    if (!m_store)
        co_return std::nullopt;
    if (secretKeys().contains(key)) {
        // Secret values are never written to the file; the answer is the credential store's
        // success, not the file's.
        const Result<bool> written = co_await m_secrets->write(key, value);
        // Once the credential store holds the new value, an older plain copy must not come
        // back in its place.
        if (written.isSuccess() && !m_secrets->holdsForRun(key) && m_store->get(key))
            dropKey(key);
        co_return written.isSuccess();
    }
    co_return m_store->setString(key, value);
}

QCoro::Task<std::optional<bool>> Preferences::clearStringByKey(QString key)
{
    co_await ready();
    if (!m_store)
        co_return std::nullopt;
    if (secretKeys().contains(key)) {
        // Bounded by the time limit, this answers false on failure or timeout; the plain copy is
        // dropped either way.
        auto remove = removeSecret(m_secrets, key);
        const bool removed = co_await std::move(remove);
        if (m_store->get(key))
            dropKey(key); // a plain copy left by an earlier version
        // Only the credential store's outcome is reported, not whether a plain copy was found.
        co_return removed;
    }
    co_return m_store->remove(key);
}

QCoro::Task<std::optional<bool>> Preferences::clearUserInfo()
{
    co_return co_await clearStringByKey(kUserInfoKey);
}

QCoro::Task<bool> Preferences::clearPreferences()
{
    co_await ready();
    if (!m_store)
        co_return false;
    // Secrets go first, each removal bounded by the time limit, and only then is the file reset to
    // an empty object.
    auto secrets = clearSecrets();
    co_await std::move(secrets);
    co_return m_store->clear();
}

QCoro::Task<> Preferences::clearSecrets()
{
    // One key at a time, each awaited before the next.
    for (const QString &key : secretKeys()) {
        auto remove = removeSecret(m_secrets, key);
        co_await std::move(remove);
    }
    // The WebDAV password belongs to the configuration that goes with the rest.
    auto dav = saveDavPassword(m_secrets, std::nullopt);
    // Awaited here, unlike in saveConfig, so a reset finishes only after the password step has
    // ended or timed out.
    co_await std::move(dav);
}

QCoro::Task<std::optional<std::map<QString, nlohmann::ordered_json>>> Preferences::dumpAll()
{
    co_await ready();
    if (!m_store)
        co_return std::nullopt;
    // A std::map orders the result by QString comparison, not by the key order of the file.
    std::map<QString, nlohmann::ordered_json> all;
    for (const auto &[key, value] : m_store->all().items())
        all.emplace(QString::fromStdString(key), value);
    co_return all;
}

Preferences &preferences()
{
    // Allocated once and never deleted, so the reference stays valid for the rest of the process;
    // appPath() and secretStore() are consulted only on the first call.
    static Preferences *instance =
        new Preferences(appPath().sharedPreferencesPath(), secretStore());
    return *instance;
}

} // namespace ovra
