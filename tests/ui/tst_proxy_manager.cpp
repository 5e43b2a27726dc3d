/*
 * Checks ProxyManager against a fake native system proxy that records each call it receives. Each
 * test builds a GlobalState on a fresh fixture and attaches a SharedState and a ProxyManager to
 * it. It then edits the state and calls notifyChanged to drive the manager. describe flattens the
 * recorded calls to strings, so a whole call sequence compares in one QCOMPARE. Port 7891 and the
 * bypass domains localhost and *.lan, set in init, appear in every expected StartProxy string.
 */
#include <QTest>

#include "app/global_state.h"
#include "app/support/app_fakes.h"
#include "platform/fakes/fake_platform.h"
#include "ui/shell/proxy_manager.h"
#include "viewmodel/shared_state.h"
#include "viewmodel/view_model_context.h"

using namespace ovra;

namespace {

// Only StartProxy carries arguments worth comparing; any other call reduces to its method name. A
// StartProxy with port 7891 and bypass localhost and *.lan reads "StartProxy 7891
// [localhost,*.lan]", and an empty bypass list gives "[]".
QString describe(const fake::MethodCall &call)
{
    if (call.method != QLatin1String("StartProxy"))
        return call.method;
    const QVariantMap args = call.arguments.toMap();
    return QStringLiteral("StartProxy %1 [%2]")
        .arg(args.value(QStringLiteral("port")).toString(),
             args.value(QStringLiteral("bypassDomain")).toStringList().join(QLatin1Char(',')));
}

QStringList describe(const QList<fake::MethodCall> &calls)
{
    QStringList out;
    for (const auto &call : calls)
        out << describe(call);
    return out;
}

} // namespace

class TestProxyManager : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void clearsAtLaunchAndSetsAfterStart();
    void disabledSystemProxyOnlyEverClears();
    void portOrBypassChangeWhileSetSetsAgain();
    void failingPluginIsNotRetried();
    void noPluginDoesNothing();

private:
    std::unique_ptr<test::AppFixture> m_fixture;
    std::unique_ptr<GlobalState> m_state;
};

void TestProxyManager::init()
{
    // The old state is destroyed before the fixture is replaced, so it never outlives the services
    // it was built on.
    m_state.reset();
    m_fixture = std::make_unique<test::AppFixture>();
    m_state = std::make_unique<GlobalState>(m_fixture->services());
    m_state->config.patchClashConfig.mixedPort = 7891;
    m_state->config.networkProps.bypassDomain = {QStringLiteral("localhost"),
                                                 QStringLiteral("*.lan")};
    m_state->config.networkProps.systemProxy = true;
}

void TestProxyManager::clearsAtLaunchAndSetsAfterStart()
{
    fake::ScopedSystemProxy native;
    SharedState shared(*m_state);
    ProxyManager manager(shared.context(), pluginSystemProxyCalls());
    // A proxy an earlier run left set is cleared at launch.
    QCOMPARE(describe(native->calls), QStringList{"StopProxy"});

    // A runTime holding any value, even 0, counts as running, and that makes the manager set the
    // proxy.
    m_state->appState.runTime = 0;
    m_state->notifyChanged();
    QCOMPARE(describe(native->calls),
             QStringList({"StopProxy", "StartProxy 7891 [localhost,*.lan]"}));

    // The run time counting up is no change of the proxy state.
    m_state->appState.runTime = 1000;
    m_state->notifyChanged();
    QCOMPARE(native->calls.size(), 2);

    m_state->appState.runTime.reset();
    m_state->notifyChanged();
    QCOMPARE(describe(native->calls).last(), QStringLiteral("StopProxy"));

    // Switching the setting while running sets and clears at once.
    m_state->appState.runTime = 0;
    m_state->notifyChanged();
    m_state->config.networkProps.systemProxy = false;
    m_state->notifyChanged();
    // Calls 0 to 2 are the launch clear, the first set and the clear at stop, so mid(3) keeps just
    // the last two.
    QCOMPARE(describe(native->calls).mid(3),
             QStringList({"StartProxy 7891 [localhost,*.lan]", "StopProxy"}));
}

void TestProxyManager::disabledSystemProxyOnlyEverClears()
{
    m_state->config.networkProps.systemProxy = false;
    fake::ScopedSystemProxy native;
    SharedState shared(*m_state);
    ProxyManager manager(shared.context(), pluginSystemProxyCalls());
    for (int i = 0; i < 2; ++i) {
        m_state->appState.runTime = 0;
        m_state->notifyChanged();
        m_state->appState.runTime.reset();
        m_state->notifyChanged();
    }
    // One StopProxy at launch plus one for each of the four runTime changes gives five. With
    // systemProxy off, starting clears rather than sets.
    QCOMPARE(describe(native->calls), QStringList(5, QStringLiteral("StopProxy")));
}

void TestProxyManager::portOrBypassChangeWhileSetSetsAgain()
{
    fake::ScopedSystemProxy native;
    SharedState shared(*m_state);
    ProxyManager manager(shared.context(), pluginSystemProxyCalls());
    m_state->appState.runTime = 0;
    m_state->notifyChanged();
    m_state->config.patchClashConfig.mixedPort = 8000;
    m_state->notifyChanged();
    // An empty bypass list is still a change, so the manager sets the proxy again and the call
    // shows "[]".
    m_state->config.networkProps.bypassDomain = {};
    m_state->notifyChanged();
    QCOMPARE(describe(native->calls),
             QStringList({"StopProxy", "StartProxy 7891 [localhost,*.lan]",
                          "StartProxy 8000 [localhost,*.lan]", "StartProxy 8000 []"}));
    // An unrelated store change calls nothing.
    m_state->appState.checkIpNum += 1;
    m_state->notifyChanged();
    QCOMPARE(native->calls.size(), 4);
}

void TestProxyManager::failingPluginIsNotRetried()
{
    fake::ScopedSystemProxy native;
    native->failure = QStringLiteral("access denied");
    SharedState shared(*m_state);
    ProxyManager manager(shared.context(), pluginSystemProxyCalls());
    // The failing launch clear is recorded once, and a notify with nothing changed does not try it
    // again.
    QCOMPARE(native->calls.size(), 1);
    m_state->notifyChanged();
    QCOMPARE(native->calls.size(), 1);
    // With the failure gone, a real change of the running state reaches the plugin as usual.
    native->failure.reset();
    m_state->appState.runTime = 0;
    m_state->notifyChanged();
    QCOMPARE(describe(native->calls).last(), QStringLiteral("StartProxy 7891 [localhost,*.lan]"));
}

void TestProxyManager::noPluginDoesNothing()
{
    fake::ScopedSystemProxy native;
    SharedState shared(*m_state);
    // A default-constructed SystemProxyCalls gives the manager no plugin, so no call reaches the
    // fake.
    ProxyManager manager(shared.context(), SystemProxyCalls());
    m_state->appState.runTime = 0;
    m_state->notifyChanged();
    QVERIFY(native->calls.isEmpty());
}

QTEST_MAIN(TestProxyManager)
#include "tst_proxy_manager.moc"
