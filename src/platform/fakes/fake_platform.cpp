/*
 * Records each request in public fields for a test to inspect, then answers from values the test
 * preset. Most methods record first and only then check a failure switch, so a failing call still
 * shows up in the log. FakeUserRegistry::registerUrlScheme and FakeUserShare check the switch
 * first and record nothing on failure. FakeServiceControl hands out its queued answers in order.
 */
#include "platform/fakes/fake_platform.h"

#include "platform/platform_error.h"

namespace ovra::fake {

QVariant FakeSystemProxy::invokeMethod(const QString &method, const QVariant &arguments)
{
    calls.push_back({method, arguments});
    // The call is already logged when this throws.
    if (failure)
        throw PlatformError(failure->toStdString());
    return answer;
}

QVariant FakeWindowEvents::send(const QString &method, const QVariant &arguments)
{
    if (!m_handler)
        return {};
    return m_handler(method, arguments);
}

QCoro::Task<ServiceQuery> FakeServiceControl::query(const QString &service)
{
    queried.push_back(service);
    // The throw happens inside the coroutine, so it reaches whoever awaits the task, and no answer
    // is used up.
    if (failToStart)
        throw PlatformError("sc: cannot start the service control tool");
    // The queue must hold at least one answer. The last one is never popped, so with answers A, B
    // the queries return A, B, B, B.
    const ServiceQuery answer = answers.front();
    if (answers.size() > 1)
        answers.pop_front();
    co_return answer;
}

ServiceQuery FakeServiceControl::installed(const QString &state)
{
    // Exit code 0 with the state named after the numeric code 4; installed("STOPPED") gives a
    // "STATE : 4  STOPPED" line.
    return ServiceQuery{0, QStringLiteral("SERVICE_NAME: KorvenaHelperService\n"
                                          "        STATE              : 4  %1\n")
                               .arg(state)};
}

ServiceQuery FakeServiceControl::absent()
{
    // 1060 appears both as the exit code and in the message text.
    return ServiceQuery{1060, QStringLiteral("[SC] OpenService FAILED 1060:\n")};
}

int FakeElevation::runas(const QString &program, const QString &arguments)
{
    requests.push_back({program, arguments});
    if (onRequest)
        onRequest();
    return resultCode;
}

void FakeUserRegistry::registerUrlScheme(const QString &scheme, const QString &executable)
{
    // Both the map and the call-order list stay unchanged on failure.
    if (failure)
        throw PlatformError(failure->toStdString());
    schemes.insert(scheme, executable);
    registrations << scheme;
}

QStringList FakeUserRegistry::registeredUrlSchemes()
{
    return schemes.keys();
}

bool FakeUserRegistry::isAutoLaunchEnabled(const QString &name, const QString &executable)
{
    // A name with no approval entry counts as approved, so a test only has to fill autoLaunch.
    // Setting an approval to false models a desktop that switched the entry off.
    return autoLaunch.value(name) == executable && autoLaunchApproved.value(name, true);
}

bool FakeUserRegistry::enableAutoLaunch(const QString &name, const QString &executable)
{
    // The counter rises even when the call fails.
    ++enableCalls;
    if (failure)
        return false;
    autoLaunch.insert(name, executable);
    autoLaunchApproved.insert(name, true);
    return true;
}

bool FakeUserRegistry::disableAutoLaunch(const QString &name)
{
    ++disableCalls;
    if (failure)
        return false;
    autoLaunch.remove(name);
    autoLaunchApproved.remove(name);
    return true;
}

void FakeGlobalHotKeys::registerHotKey(const GlobalHotKey &hotKey, std::function<void()> onKeyDown)
{
    // A refused key is not stored, so registered() does not list it.
    if (refused.contains(hotKey.keyCode))
        throw PlatformError("hot key refused");
    m_keys.push_back({hotKey, std::move(onKeyDown)});
}

void FakeGlobalHotKeys::unregisterAll()
{
    ++unregisterAllCalls;
    m_keys.clear();
}

QList<GlobalHotKey> FakeGlobalHotKeys::registered() const
{
    QList<GlobalHotKey> keys;
    for (const auto &entry : m_keys)
        keys << entry.first;
    return keys;
}

// Only the first key with this id runs. A match with an empty handler still answers true.
bool FakeGlobalHotKeys::press(const QString &id)
{
    for (const auto &entry : m_keys) {
        if (entry.first.id == id) {
            if (entry.second)
                entry.second();
            return true;
        }
    }
    return false;
}

QString FakeUserShare::desktopDirectory()
{
    if (failure)
        throw PlatformError(failure->toStdString());
    return desktop;
}

void FakeUserShare::shareText(const QString &text, const QString &subject)
{
    if (failure)
        throw PlatformError(failure->toStdString());
    shares.push_back({{}, text, subject});
}

void FakeUserShare::shareFiles(const QStringList &paths, const QString &text)
{
    if (failure)
        throw PlatformError(failure->toStdString());
    shares.push_back({paths, text, {}});
}

} // namespace ovra::fake
