#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include "platform/connectivity.h"
#include "platform/desktop_appearance.h"
#include "platform/elevation.h"
#include "platform/global_hot_keys.h"
#include "platform/os_facts.h"
#include "platform/service_control.h"
#include "platform/system_proxy.h"
#include "platform/user_registry.h"
#include "platform/user_share.h"
#include "platform/window_events.h"

// In-memory stand-ins of the platform facilities for tests: each records what it was asked and
// answers what the test set.

namespace ovra::fake {

struct MethodCall
{
    QString method;
    QVariant arguments;
};

class FakeSystemProxy final : public SystemProxy
{
public:
    QVariant invokeMethod(const QString &method, const QVariant &arguments) override;

    QList<MethodCall> calls;
    QVariant answer = true;
    // When set, every call throws PlatformError with this text.
    std::optional<QString> failure;
};

class FakeWindowEvents final : public WindowEvents
{
public:
    void setMethodCallHandler(MethodCallHandler handler) override
    {
        m_handler = std::move(handler);
    }
    bool hasHandler() const { return static_cast<bool>(m_handler); }
    // Sends a call from the native side; no value when no handler is set.
    QVariant send(const QString &method, const QVariant &arguments = {});

private:
    MethodCallHandler m_handler;
};

class FakeServiceControl final : public ServiceControl
{
public:
    QCoro::Task<ServiceQuery> query(const QString &service) override;

    // The answers in order; the last one repeats once the others are used up.
    std::deque<ServiceQuery> answers{ServiceQuery{1060, QString()}};
    QList<QString> queried;
    // When set, query throws PlatformError (the tool cannot be started).
    bool failToStart = false;

    // "sc query" output of a service in the given state ("RUNNING", "STOPPED").
    static ServiceQuery installed(const QString &state);
    static ServiceQuery absent();
};

class FakeElevation final : public Elevation
{
public:
    int runas(const QString &program, const QString &arguments) override;

    QList<std::pair<QString, QString>> requests;
    int resultCode = 42;
    // Run after each request is recorded (a test can mark the service installed there).
    std::function<void()> onRequest;
};

class FakeOsFacts final : public OsFacts
{
public:
    int majorVersion() override { return version; }
    double textScale() override { return scale; }
    std::optional<quint32> accentColor() override { return accent; }

    int version = 10;
    double scale = 1.0;
    std::optional<quint32> accent;
};

class FakeUserRegistry final : public UserRegistry
{
public:
    void registerUrlScheme(const QString &scheme, const QString &executable) override;
    QStringList registeredUrlSchemes() override;
    bool isAutoLaunchEnabled(const QString &name, const QString &executable) override;
    bool enableAutoLaunch(const QString &name, const QString &executable) override;
    bool disableAutoLaunch(const QString &name) override;

    // Scheme to handler executable; registrations in call order.
    QMap<QString, QString> schemes;
    QStringList registrations;
    // Start-at-login entries: name to command, and whether the desktop switched each off.
    QMap<QString, QString> autoLaunch;
    QMap<QString, bool> autoLaunchApproved;
    int enableCalls = 0;
    int disableCalls = 0;
    // When set, registerUrlScheme throws PlatformError and enable/disable answer false.
    std::optional<QString> failure;
};

class FakeGlobalHotKeys final : public GlobalHotKeys
{
public:
    void registerHotKey(const GlobalHotKey &hotKey, std::function<void()> onKeyDown) override;
    void unregisterAll() override;
    QList<GlobalHotKey> registered() const override;

    // Runs the key-down handler of the registered key with this id; false when none.
    bool press(const QString &id);

    int unregisterAllCalls = 0;
    // Key codes the system refuses (PlatformError).
    QList<quint32> refused;

private:
    QList<std::pair<GlobalHotKey, std::function<void()>>> m_keys;
};

class FakeConnectivity final : public Connectivity
{
public:
    QList<ConnectivityKind> current() override { return kinds; }
    // Sets the kinds and reports them when they differ.
    void report(const QList<ConnectivityKind> &next)
    {
        if (next == kinds)
            return;
        kinds = next;
        emit changed(kinds);
    }

    QList<ConnectivityKind> kinds{ConnectivityKind::ethernet};
};

// Installs a fake as the process-wide facility for the life of the object.
template <class Fake, class Interface> class ScopedFake
{
public:
    using Setter = void (*)(std::shared_ptr<Interface>);
    explicit ScopedFake(Setter setter)
        : m_setter(setter)
        , m_fake(std::make_shared<Fake>())
    {
        m_setter(m_fake);
    }
    ~ScopedFake() { m_setter(nullptr); }
    ScopedFake(const ScopedFake &) = delete;
    ScopedFake &operator=(const ScopedFake &) = delete;

    Fake *operator->() const { return m_fake.get(); }
    Fake &operator*() const { return *m_fake; }
    std::shared_ptr<Fake> get() const { return m_fake; }

private:
    Setter m_setter;
    std::shared_ptr<Fake> m_fake;
};

struct ScopedSystemProxy : ScopedFake<FakeSystemProxy, SystemProxy>
{
    ScopedSystemProxy()
        : ScopedFake(&setSystemProxy)
    {}
};
struct ScopedWindowEvents : ScopedFake<FakeWindowEvents, WindowEvents>
{
    ScopedWindowEvents()
        : ScopedFake(&setWindowEvents)
    {}
};
struct ScopedServiceControl : ScopedFake<FakeServiceControl, ServiceControl>
{
    ScopedServiceControl()
        : ScopedFake(&setServiceControl)
    {}
};
struct ScopedElevation : ScopedFake<FakeElevation, Elevation>
{
    ScopedElevation()
        : ScopedFake(&setElevation)
    {}
};
struct ScopedOsFacts : ScopedFake<FakeOsFacts, OsFacts>
{
    ScopedOsFacts()
        : ScopedFake(&setOsFacts)
    {}
};

struct ScopedUserRegistry : ScopedFake<FakeUserRegistry, UserRegistry>
{
    ScopedUserRegistry()
        : ScopedFake(&setUserRegistry)
    {}
};
struct ScopedGlobalHotKeys : ScopedFake<FakeGlobalHotKeys, GlobalHotKeys>
{
    ScopedGlobalHotKeys()
        : ScopedFake(&setGlobalHotKeys)
    {}
};
struct ScopedConnectivity : ScopedFake<FakeConnectivity, Connectivity>
{
    ScopedConnectivity()
        : ScopedFake(&setConnectivity)
    {}
};

class FakeDesktopAppearance final : public DesktopAppearance
{
public:
    bool isDark() override { return dark; }
    // Switches the desktop, reporting a change.
    void set(bool next)
    {
        if (next == dark)
            return;
        dark = next;
        emit changed();
    }

    bool dark = false;
};
struct ScopedDesktopAppearance : ScopedFake<FakeDesktopAppearance, DesktopAppearance>
{
    ScopedDesktopAppearance()
        : ScopedFake(&setDesktopAppearance)
    {}
};

class FakeUserShare final : public UserShare
{
public:
    QString desktopDirectory() override;
    void shareText(const QString &text, const QString &subject) override;
    void shareFiles(const QStringList &paths, const QString &text) override;

    struct Shared
    {
        QStringList files; // empty for a text
        QString text;
        QString subject;
    };
    // The folder handed out (the test points it at a temporary one).
    QString desktop;
    QList<Shared> shares;
    // When set, every call throws PlatformError with this text.
    std::optional<QString> failure;
};
struct ScopedUserShare : ScopedFake<FakeUserShare, UserShare>
{
    ScopedUserShare()
        : ScopedFake(&setUserShare)
    {}
};

} // namespace ovra::fake
