/*
 * CoreController turns each operation into a call on the CoreService it was given, awaits the
 * answer and decodes it into records. Paths come from the shared CorePaths, which is asked anew at
 * each use. Large answers such as the proxies and external providers are decoded on QtConcurrent
 * workers. runOnWorker wraps the job so that a value or any exception travels back, and
 * awaitOutcome rethrows it in the awaiting coroutine. init copies the geodata first and only then
 * asks the service to initialise the core.
 */
#include "core/core_controller.h"

#include <exception>
#include <string_view>
#include <unordered_map>
#include <utility>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include "common/app_log.h"
#include "core/json_reader.h"
#include "model/enums.h"

namespace ovra {

namespace {

// A worker's answer: its value or what it threw, to be rethrown on the event loop (QFuture
// would only carry QException subclasses).
template <class T> struct Outcome
{
    // Empty exactly when `error` is set.
    std::optional<T> value;
    std::exception_ptr error;

    // Moves the value out, so it is meant to be called once.
    T take()
    {
        if (error)
            std::rethrow_exception(error);
        return std::move(*value);
    }
};

// Not a coroutine itself: the function object is moved straight into the worker.
template <class T, class Fn> QFuture<Outcome<T>> runOnWorker(Fn fn)
{
    // Catching everything keeps exceptions from leaving the worker, so a failing job still
    // produces an Outcome.
    return QtConcurrent::run([fn = std::move(fn)]() mutable {
        Outcome<T> out;
        try {
            out.value.emplace(fn());
        } catch (...) {
            out.error = std::current_exception();
        }
        return out;
    });
}

// The worker's exception, if any, is rethrown here and reaches whoever awaits the returned task.
template <class T> QCoro::Task<T> awaitOutcome(QFuture<Outcome<T>> future)
{
    Outcome<T> outcome = co_await future;
    co_return outcome.take();
}

// Answers arrive as text, and readJson takes UTF-8 bytes, so the text is re-encoded first.
Json parseAnswer(const QString &text)
{
    return readJson(text.toUtf8());
}

} // namespace

CoreController::CoreController(CoreService &service, std::shared_ptr<CorePaths> paths)
    : m_service(service)
    , m_paths(std::move(paths))
    , m_assetsDir(defaultAssetsDir())
{}

void CoreController::setPaths(std::shared_ptr<CorePaths> paths)
{
    // A null pointer falls back to the home-directory paths, so setPaths never leaves `m_paths`
    // null.
    m_paths = paths ? std::move(paths) : std::make_shared<HomeDirCorePaths>();
}

QString CoreController::defaultAssetsDir()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("assets"));
}

const QStringList &CoreController::geodataFiles()
{
    static const QStringList files{QStringLiteral("GEOIP.metadb"), QStringLiteral("GEOIP.dat"),
                                   QStringLiteral("GEOSITE.dat"), QStringLiteral("ASN.mmdb")};
    return files;
}

QCoro::Task<> CoreController::initGeo()
{
    const QString home = co_await m_paths->homeDirPath();
    // mkpath also succeeds when the folder already exists; it fails only when the folder cannot be
    // made.
    if (!QDir().mkpath(home))
        throw CoreError("cannot create the home directory " + home.toStdString());
    const QDir homeDir(home);
    const QDir assets(QDir(m_assetsDir).filePath(QStringLiteral("data")));
    for (const QString &name : geodataFiles()) {
        const QString target = homeDir.filePath(name);
        // A file already present is kept as it is, even if it differs from the asset; only missing
        // files are copied.
        if (QFileInfo::exists(target))
            continue;
        QFile asset(assets.filePath(name));
        QString failure;
        if (!asset.open(QIODevice::ReadOnly)) {
            failure = QStringLiteral("cannot load the asset %1: %2")
                          .arg(asset.fileName(), asset.errorString());
        } else {
            // QSaveFile writes to a temporary file and renames it on commit, so a failed write
            // leaves no half-written target.
            QSaveFile file(target);
            const QByteArray bytes = asset.readAll();
            // A short write counts as a failure, just like a failed open or commit.
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
                !file.commit())
                failure = QStringLiteral("cannot write %1: %2").arg(target, file.errorString());
        }
        // The first failure stops the loop, so the files after it are not copied; the error is
        // reported as fatal and then thrown.
        if (!failure.isEmpty()) {
            coreFatal(QStringLiteral("Geodata: ") + failure);
            throw CoreError(failure.toStdString());
        }
    }
}

QCoro::Task<bool> CoreController::init(int version)
{
    // If initGeo throws, the service's init is never reached.
    co_await initGeo();
    const QString home = co_await m_paths->homeDirPath();
    InitParams params{home, version};
    co_return co_await m_service.init(std::move(params));
}

// This forwards the service's task unchanged, so it is a plain function rather than a coroutine.
QCoro::Task<bool> CoreController::isInit()
{
    return m_service.isInit();
}

QCoro::Task<QString> CoreController::preload()
{
    return m_service.preload();
}

bool CoreController::isCompleted() const
{
    return m_service.isCompleted();
}

QCoro::Task<> CoreController::shutdown()
{
    co_await m_service.shutdown();
}

QCoro::Task<> CoreController::destroy()
{
    co_await m_service.destroy();
}

QCoro::Task<Json> CoreController::getConfig(QString profileId)
{
    const QString path = co_await m_paths->getProfilePath(profileId);
    const Result<Json> result = co_await m_service.getConfig(path);
    // An error answer throws. A missing or non-object success answer gives an empty object
    // instead.
    if (result.isError())
        throw CoreError(result.message.toStdString());
    if (!result.data || !result.data->is_object())
        co_return Json::object();
    co_return *result.data;
}

QList<Group> buildGroups(Json proxies, const QString &defaultTestUrl, const DelayMap &delayMap,
                         const SelectedMap &selectedMap, ProxiesSortType sortType)
{
    // A non-object answer throws. An empty object gives an empty list without looking for
    // "GLOBAL".
    if (!proxies.is_object())
        throwJsonKind("object", proxies);
    if (proxies.empty())
        return {};
    // The ordered object searches its keys one by one; thousands of proxies need an index.
    std::unordered_map<std::string_view, const Json *> entries;
    // The string views point into the keys of `proxies`, which is not modified afterwards, so they
    // stay valid for the whole build.
    entries.reserve(proxies.size());
    for (auto it = proxies.begin(); it != proxies.end(); ++it)
        entries.emplace(it.key(), &it.value());
    // A name that is not a string, or that is not a key in the answer, gives nullptr.
    const auto entryOf = [&](const Json &name) -> const Json * {
        if (!name.is_string())
            return nullptr;
        const auto it = entries.find(name.get_ref<const std::string &>());
        return it == entries.end() ? nullptr : it->second;
    };

    const Json *global = entryOf("GLOBAL");
    if (!global)
        throw CoreError("the proxies answer has no GLOBAL entry");
    const auto globalAll = global->is_object() ? global->find("all") : global->end();
    // "GLOBAL" must be an object whose "all" is an array; otherwise the build fails.
    if (!global->is_object() || globalAll == global->end() || !globalAll->is_array())
        throw CoreError("the GLOBAL entry has no \"all\" list");

    const QStringList groupTypes = groupTypeValueList();
    // "GLOBAL" comes first whatever its type. The other groups follow in the order of GLOBAL's
    // "all" list.
    std::vector<std::pair<std::string, const Json *>> groupEntries{{"GLOBAL", global}};
    for (const Json &name : *globalAll) {
        const Json *entry = entryOf(name);
        if (!entry || !entry->is_object())
            continue;
        const auto type = entry->find("type");
        // Only entries whose "type" is one of the group type names become groups; plain proxies
        // are skipped.
        if (type != entry->end() && type->is_string() &&
            groupTypes.contains(QString::fromStdString(type->get<std::string>())))
            groupEntries.emplace_back(name.get<std::string>(), entry);
    }

    QList<Group> groups;
    groups.reserve(qsizetype(groupEntries.size()));
    for (const auto &[groupName, source] : groupEntries) {
        // Only the members' own fields are read, so their lists need no replacing here.
        Json entry = *source;
        if (entry.is_object()) {
            // Member names are replaced by their entries, and unknown names are dropped. For
            // example, with ["A","X"] where only "A" exists, the list becomes [A's object].
            Json members = Json::array();
            if (const auto all = entry.find("all"); all != entry.end() && all->is_array()) {
                for (const Json &name : *all) {
                    if (const Json *member = entryOf(name))
                        members.push_back(*member);
                }
            }
            entry["all"] = std::move(members);
        }
        try {
            groups.push_back(Group::fromJson(entry));
        } catch (const JsonTypeError &e) {
            // Rethrown with the group name added, so the message shows which group failed to read.
            throw e.atKey(groupName);
        }
    }
    return computeSort(defaultTestUrl, delayMap, groups, selectedMap, sortType);
}

QCoro::Task<QList<Group>> CoreController::getProxiesGroups(QString defaultTestUrl,
                                                           DelayMap delayMap,
                                                           SelectedMap selectedMap,
                                                           ProxiesSortType sortType)
{
    Json proxies = co_await m_service.getProxies();
    // (GCC 12 destroys a capturing lambda written inside a co_await expression twice: every
    // worker job below is built in its own statement.)
    auto job = [proxies = std::move(proxies), defaultTestUrl = std::move(defaultTestUrl),
                delayMap = std::move(delayMap), selectedMap = std::move(selectedMap), sortType]() {
        return buildGroups(proxies, defaultTestUrl, delayMap, selectedMap, sortType);
    };
    auto future = runOnWorker<QList<Group>>(std::move(job));
    co_return co_await awaitOutcome(std::move(future));
}

QCoro::Task<QList<ExternalProvider>> CoreController::getExternalProviders()
{
    const QString text = co_await m_service.getExternalProviders();
    // An empty answer gives an empty list without starting a worker.
    if (text.isEmpty())
        co_return QList<ExternalProvider>{};
    auto job = [text] { return JsonCodec<QList<ExternalProvider>>::read(parseAnswer(text)); };
    auto future = runOnWorker<QList<ExternalProvider>>(std::move(job));
    co_return co_await awaitOutcome(std::move(future));
}

QCoro::Task<std::optional<ExternalProvider>> CoreController::getExternalProvider(QString name)
{
    const QString text = co_await m_service.getExternalProvider(name);
    if (text.isEmpty())
        co_return std::nullopt;
    // This single record is parsed on the event loop, not on a worker.
    co_return ExternalProvider::fromJson(parseAnswer(text));
}

QCoro::Task<QString> CoreController::updateExternalProvider(QString name)
{
    return m_service.updateExternalProvider(std::move(name));
}

QCoro::Task<QString> CoreController::sideLoadExternalProvider(QString providerName, QString data)
{
    return m_service.sideLoadExternalProvider(std::move(providerName), std::move(data));
}

QCoro::Task<QString> CoreController::setupConfig(SetupParams params,
                                                 std::function<void()> preloadInvoke)
{
    // The request is under way (encoding on its worker) but not yet written.
    QCoro::Task<QString> call = m_service.setupConfig(std::move(params));
    // This runs between the start of the request and the wait for its answer.
    if (preloadInvoke)
        preloadInvoke();
    co_return co_await std::move(call);
}

QCoro::Task<QString> CoreController::updateConfig(UpdateParams params)
{
    return m_service.updateConfig(std::move(params));
}

QCoro::Task<QString> CoreController::changeProxy(ChangeProxyParams params)
{
    return m_service.changeProxy(std::move(params));
}

QCoro::Task<Traffic> CoreController::getTraffic(bool onlyStatisticsProxy)
{
    const QString text = co_await m_service.getTraffic(onlyStatisticsProxy);
    // An empty answer gives a zero Traffic record instead of a parse.
    if (text.isEmpty())
        co_return Traffic{};
    co_return Traffic::fromJson(parseAnswer(text));
}

QCoro::Task<Traffic> CoreController::getTotalTraffic(bool onlyStatisticsProxy)
{
    const QString text = co_await m_service.getTotalTraffic(onlyStatisticsProxy);
    if (text.isEmpty())
        co_return Traffic{};
    co_return Traffic::fromJson(parseAnswer(text));
}

void CoreController::resetTraffic()
{
    m_service.resetTraffic();
}

QCoro::Task<Delay> CoreController::getDelay(QString url, QString proxyName)
{
    const QString text = co_await m_service.asyncTestDelay(std::move(url), std::move(proxyName));
    // There is no check for an empty answer here; the text always goes to the parser.
    co_return Delay::fromJson(parseAnswer(text));
}

void CoreController::closeConnections()
{
    m_service.closeConnections();
}

QCoro::Task<bool> CoreController::startListener()
{
    return m_service.startListener();
}

QCoro::Task<bool> CoreController::stopListener()
{
    return m_service.stopListener();
}

void CoreController::startLog()
{
    m_service.startLog();
}

void CoreController::stopLog()
{
    m_service.stopLog();
}

QCoro::Task<qint64> CoreController::getMemory()
{
    const QString text = co_await m_service.getMemory();
    // An empty answer gives 0. "1048576" gives 1048576, while "12kb" fails the base-10 parse and
    // throws CoreError.
    if (text.isEmpty())
        co_return 0;
    bool ok = false;
    const qint64 bytes = text.toLongLong(&ok, 10);
    if (!ok)
        throw CoreError("the core's memory is not a decimal integer: " + text.toStdString());
    co_return bytes;
}

QCoro::Task<> CoreController::requestGc()
{
    co_await m_service.forceGc();
}

QCoro::Task<QString> CoreController::deleteFile(QString path)
{
    return m_service.deleteFile(std::move(path));
}

QCoro::Task<QString> CoreController::validateConfigFromBytes(QByteArray bytes)
{
    const QString path = co_await m_paths->validateFilePath();
    // The path and bytes are captured by value for the worker. The job returns an error text
    // instead of throwing, and "" means the file was written.
    auto write = [path, bytes] {
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            return QStringLiteral("cannot create the folder of %1").arg(path);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size() || !file.flush())
            return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return QString();
    };
    QFuture<QString> written = QtConcurrent::run(std::move(write));
    const QString failure = co_await written;
    // A write failure throws before the core is asked anything.
    if (!failure.isEmpty())
        throw CoreError(failure.toStdString());
    const QString answer = co_await m_service.validateConfig(path);
    // The file is removed whatever the core answered; the answer text is passed on as it is.
    QFile::remove(path);
    co_return answer;
}

CoreController &coreController()
{
    // Allocated once and never deleted, so it lives for the whole process. It uses the
    // process-wide service and the default home-directory paths.
    static CoreController *instance = new CoreController(coreService());
    return *instance;
}

} // namespace ovra
