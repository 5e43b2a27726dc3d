/*
 * Tests the hot-key manager, which turns configured bindings into global hot keys on a fake
 * registry and runs their actions when a key is pressed. HotKeyRig builds a real GlobalState and
 * AppController over test fakes. Its make() creates the manager over a SharedState that is built
 * once per rig, so every manager in one rig shares the same context. Each test either sets
 * config.hotKeyActions before make(), or changes it afterwards and calls notifyChanged(). It then
 * checks what the fake registered, how often the fake was cleared, and what a press changed.
 */
#include <QTest>
#include <QWidget>

#include "app/app_controller.h"
#include "app/global_state.h"
#include "app/support/app_fakes.h"
#include "platform/fakes/fake_platform.h"
#include "ui/shell/hot_key_manager.h"
#include "viewmodel/shared_state.h"
#include "viewmodel/view_model_context.h"

using namespace ovra;

namespace {

// Builds one HotKeyAction from its three parts; a missing key or an empty modifier set lets a test
// build bindings that the manager has to skip.
HotKeyAction binding(HotAction action, std::optional<std::int64_t> key,
                     OrderedSet<KeyboardModifier> modifiers)
{
    HotKeyAction result;
    result.action = action;
    result.key = key;
    result.modifiers = std::move(modifiers);
    return result;
}

// Members are initialised in declaration order, and that order matters: state needs the fixture's
// services, and the controller needs state.
struct HotKeyRig
{
    test::AppFixture fixture;
    GlobalState state{fixture.services()};
    AppController controller{state};
    // Held through a shared pointer so the test can still read the fake's registrations, refusals
    // and counters after the manager receives it.
    std::shared_ptr<fake::FakeGlobalHotKeys> keys = std::make_shared<fake::FakeGlobalHotKeys>();
    QWidget window;
    // Counts calls to the toggle callback that make() hands to the manager.
    int toggles = 0;

    std::unique_ptr<SharedState> shared;

    // Links the controller back into the state; the state is built before the controller, so this
    // cannot happen in its initialiser.
    HotKeyRig() { state.setAppController(&controller); }

    std::unique_ptr<HotKeyManager> make()
    {
        // The SharedState is created lazily on the first make(), so later calls reuse the same
        // context.
        if (!shared)
            shared = std::make_unique<SharedState>(state);
        return std::make_unique<HotKeyManager>(&window, shared->context(), keys,
                                               [this] { ++toggles; });
    }
};

} // namespace

class TestHotKeyManager : public QObject
{
    Q_OBJECT

private slots:
    void launchWithNoBindingsClearsAndRegistersNothing();
    void onlyBindingsWithKeyAndModifiersAreRegistered();
    void refusedKeyDoesNotStopTheOthers();
    void modeKeyCyclesBackToTheFirstMode();
    void viewKeyTogglesTheWindow();
    void changedListRegistersAgain();
};

void TestHotKeyManager::launchWithNoBindingsClearsAndRegistersNothing()
{
    HotKeyRig rig;
    auto manager = rig.make();
    // Construction clears the registry once, even when there is nothing to register.
    QCOMPARE(rig.keys->unregisterAllCalls, 1);
    QVERIFY(rig.keys->registered().isEmpty());
}

void TestHotKeyManager::onlyBindingsWithKeyAndModifiersAreRegistered()
{
    HotKeyRig rig;
    // Only the third binding has both a key and modifiers: the first has no modifiers and the
    // second has no key, so exactly one hot key is registered.
    rig.state.config.hotKeyActions = {
        binding(HotAction::start, 0x04, {}),
        binding(HotAction::view, std::nullopt, {KeyboardModifier::control}),
        binding(HotAction::mode, 0x10, {KeyboardModifier::control, KeyboardModifier::shift}),
    };
    auto manager = rig.make();
    const QList<GlobalHotKey> registered = rig.keys->registered();
    QCOMPARE(registered.size(), 1);
    QCOMPARE(registered.first().keyCode, 0x10u);
    // Modifiers reach the registry as lowercase names, in the order of the set.
    QCOMPARE(registered.first().modifiers, (QStringList{"control", "shift"}));
    QCOMPARE(registered.first().id.size(), 36);
}

void TestHotKeyManager::refusedKeyDoesNotStopTheOthers()
{
    HotKeyRig rig;
    // The fake refuses key 0x05, so the first binding fails; the second binding must still be
    // tried and registered.
    rig.keys->refused = {0x05};
    rig.state.config.hotKeyActions = {
        binding(HotAction::start, 0x05, {KeyboardModifier::alt}),
        binding(HotAction::view, 0x06, {KeyboardModifier::alt}),
    };
    auto manager = rig.make();
    QCOMPARE(rig.keys->registered().size(), 1);
    QCOMPARE(rig.keys->registered().first().keyCode, 0x06u);
}

void TestHotKeyManager::modeKeyCyclesBackToTheFirstMode()
{
    HotKeyRig rig;
    // Starting from rule, three presses give global, direct and then rule again, which shows that
    // the cycle wraps around after the last mode.
    rig.state.config.patchClashConfig.mode = Mode::rule;
    rig.state.config.hotKeyActions = {binding(HotAction::mode, 0x10, {KeyboardModifier::meta})};
    auto manager = rig.make();
    const QString id = rig.keys->registered().first().id;
    QList<Mode> seen;
    for (int i = 0; i < 3; ++i) {
        QVERIFY(rig.keys->press(id));
        seen << rig.state.config.patchClashConfig.mode;
    }
    QCOMPARE(seen, (QList<Mode>{Mode::global, Mode::direct, Mode::rule}));
}

void TestHotKeyManager::viewKeyTogglesTheWindow()
{
    HotKeyRig rig;
    test::RecordingAppUi ui;
    rig.state.config.hotKeyActions = {binding(HotAction::view, 0x11, {KeyboardModifier::fn})};
    auto manager = rig.make();
    QVERIFY(rig.keys->press(rig.keys->registered().first().id));
    // The controller asks the window whether it is visible; unknown counts as visible.
    QCOMPARE(ui.hidden + rig.toggles + int(ui.windowVisible.size()), 1);
}

void TestHotKeyManager::changedListRegistersAgain()
{
    HotKeyRig rig;
    auto manager = rig.make();
    // Replacing the binding list and notifying makes the manager clear and register again, so the
    // clear count goes from 1 to 2.
    rig.state.config.hotKeyActions = {binding(HotAction::tun, 0x12, {KeyboardModifier::alt})};
    rig.state.notifyChanged();
    QCOMPARE(rig.keys->unregisterAllCalls, 2);
    QCOMPARE(rig.keys->registered().size(), 1);
    // An unrelated change does not register again.
    rig.state.appState.sortNum += 1;
    rig.state.notifyChanged();
    // The count stays at 2, so a notification re-registers only when hotKeyActions itself has
    // changed.
    QCOMPARE(rig.keys->unregisterAllCalls, 2);
}

QTEST_MAIN(TestHotKeyManager)
#include "tst_hot_key_manager.moc"
