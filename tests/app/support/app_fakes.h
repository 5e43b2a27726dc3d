/*
 * Test doubles for the application layer that answer from public fields a test sets and record
 * what they were asked. FakeAppCore serves as both AppCore and ConfigCore and appends a name to
 * `calls` for each request; some names differ from the method, such as "getIsInit", "initClash"
 * and "getProxies". The core, profile source and account fakes can park a coroutine on a Completer
 * until a release method completes it, so a test can overlap calls. FakeAppAccount and
 * RecordingAppUi register themselves with setAppAccount or setAppUi when built and clear that
 * registration when destroyed. AppFixture keeps preferences, the fake core and the profile source
 * in a temporary folder and hands them out as GlobalStateServices. RunningApp builds a GlobalState
 * on those services, awaits its init and wires an AppController whose hooks are recorded by the
 * fixture.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QStringList>
#include <QTemporaryDir>

#include <qcoro/qcorotimer.h>

#include "support/await_task.h"

#include "app/app_account.h"
#include "app/app_controller.h"
#include "app/app_core.h"
#include "app/app_ui.h"
#include "app/config_generator.h"
#include "app/global_state.h"
#include "app/profile_source.h"
#include "core/core_controller.h"
#include "platform/secret_store.h"
#include "services/preferences.h"

namespace ovra::test {

// The core as the application sees it; every call is recorded by its method name.
class FakeAppCore : public AppCore, public ConfigCore
{
public:
    // In call order; count() tallies one name in it.
    QStringList calls;
    // Set by preload and cleared by shutdown and destroy; isCompleted answers it.
    bool connected = false;
    bool coreIsInit = false;
    // When set, preload records its call and then throws before `connected` is set, so the core
    // stays unconnected.
    std::optional<QString> preloadError;
    // Set: destroy hangs until released.
    bool hangDestroy = false;
    // Awaited by destroy while `hangDestroy` is set; releaseDestroy completes it with true.
    Completer<bool> destroyReleased;
    void releaseDestroy() { destroyReleased.safeCompleter(true); }
    Traffic traffic{1, 2};
    Traffic totalTraffic{10, 20};
    QString setupAnswer;
    // Path to the answer deleteFile gives; a path missing from the table answers an empty QString.
    QHash<QString, QString> deleteAnswers;
    QStringList deleted;
    // Stays -1 until init runs, then holds the version it was given.
    int initVersion = -1;

    bool isCompleted() const override { return connected; }
    QCoro::Task<> preload() override
    {
        calls << QStringLiteral("preload");
        if (preloadError)
            throw CoreError(preloadError->toStdString());
        connected = true;
        co_return;
    }
    QCoro::Task<bool> isInit() override
    {
        calls << QStringLiteral("getIsInit");
        co_return bool(coreIsInit);
    }
    QCoro::Task<bool> init(int version) override
    {
        calls << QStringLiteral("initClash");
        initVersion = version;
        coreIsInit = true;
        co_return true;
    }
    QCoro::Task<bool> startListener() override
    {
        calls << QStringLiteral("startListener");
        co_return true;
    }
    QCoro::Task<bool> stopListener() override
    {
        calls << QStringLiteral("stopListener");
        co_return true;
    }
    void resetTraffic() override { calls << QStringLiteral("resetTraffic"); }
    // Traffic answers can be held until released, to overlap them with a stop.
    bool holdTraffic = false;
    Completer<bool> trafficReleased;
    // The call is recorded before the wait, so a test can see the request while its answer is
    // still held.
    QCoro::Task<Traffic> getTraffic(bool) override
    {
        calls << QStringLiteral("getTraffic");
        if (holdTraffic) {
            const Completer<bool> gate = trafficReleased;
            auto wait = gate.future();
            co_await std::move(wait);
        }
        co_return Traffic(traffic);
    }
    // Clears the flag first so later calls answer at once, then completes the gate that waiting
    // calls are parked on.
    void releaseTraffic()
    {
        holdTraffic = false;
        trafficReleased.safeCompleter(true);
    }
    QCoro::Task<Traffic> getTotalTraffic(bool) override
    {
        calls << QStringLiteral("getTotalTraffic");
        co_return Traffic(totalTraffic);
    }
    QCoro::Task<QString> deleteFile(QString path) override
    {
        calls << QStringLiteral("deleteFile");
        deleted << path;
        co_return QString(deleteAnswers.value(path));
    }
    QCoro::Task<> shutdown() override
    {
        calls << QStringLiteral("shutdown");
        connected = false;
        co_return;
    }
    // The core counts as disconnected before the hang, so `connected` is already false while the
    // destroy is held.
    QCoro::Task<> destroy() override
    {
        calls << QStringLiteral("destroy");
        connected = false;
        if (hangDestroy) {
            const Completer<bool> gate = destroyReleased;
            auto wait = gate.future();
            co_await std::move(wait);
        }
    }

    // Answers an empty list this many times before `groups`.
    int emptyGroupAnswers = 0;
    // Checked before `emptyGroupAnswers`, so a failing call does not use up one of the empty
    // answers.
    bool groupsFail = false;
    QList<Group> groups;
    QList<ExternalProvider> providers;
    QStringList proxyChanges;

    QCoro::Task<QList<Group>> getProxiesGroups(QString, DelayMap, SelectedMap,
                                               ProxiesSortType) override
    {
        calls << QStringLiteral("getProxies");
        if (groupsFail)
            throw CoreError("bad groups");
        // With `emptyGroupAnswers` at 2, the first two calls answer empty lists and the third
        // answers `groups`.
        if (emptyGroupAnswers > 0) {
            --emptyGroupAnswers;
            co_return QList<Group>();
        }
        co_return QList<Group>(groups);
    }
    QCoro::Task<QList<ExternalProvider>> getExternalProviders() override
    {
        calls << QStringLiteral("getExternalProviders");
        co_return QList<ExternalProvider>(providers);
    }
    // Name → provider the core knows; a name in `badProviders` gives an unreadable answer.
    QHash<QString, ExternalProvider> knownProviders;
    QStringList badProviders;
    // A name in `badProviders` throws, even if it is also known. An unknown name gives an empty
    // optional. A known name gives its stored provider.
    QCoro::Task<std::optional<ExternalProvider>> getExternalProvider(QString name) override
    {
        calls << QStringLiteral("getExternalProvider");
        if (badProviders.contains(name))
            throw CoreError("not a provider");
        if (!knownProviders.contains(name))
            co_return std::optional<ExternalProvider>();
        co_return std::optional<ExternalProvider>(knownProviders.value(name));
    }
    QCoro::Task<QString> changeProxy(ChangeProxyParams params) override
    {
        calls << QStringLiteral("changeProxy");
        // Recorded as "group/proxy", for example "Proxy/near".
        proxyChanges << params.groupName + "/" + params.proxyName;
        co_return QString();
    }
    void closeConnections() override { calls << QStringLiteral("closeConnections"); }
    QList<UpdateParams> updates;
    QString updateAnswer;
    // Each call's parameters are appended to `updates`; runtimeUpdateErrorIsShown expects a
    // non-empty `updateAnswer` to reach the user as a notifier.
    QCoro::Task<QString> updateConfig(UpdateParams params) override
    {
        calls << QStringLiteral("updateConfig");
        updates << params;
        co_return QString(updateAnswer);
    }
    void startLog() override { calls << QStringLiteral("startLog"); }
    void stopLog() override { calls << QStringLiteral("stopLog"); }

    // ConfigCore
    QCoro::Task<Json> getConfig(QString) override
    {
        calls << QStringLiteral("getConfig");
        // The same object comes back for any path: empty proxies and empty rules.
        co_return Json::object({{"proxies", Json::array()}, {"rules", Json::array()}});
    }
    // Setups can be held until released, to overlap them.
    bool holdSetups = false;
    Completer<bool> setupsReleased;
    // preloadInvoke runs before any hold, so its effect is visible while the setup is still
    // parked. The answer is `setupAnswer`.
    QCoro::Task<QString> setupConfig(SetupParams, std::function<void()> preloadInvoke) override
    {
        calls << QStringLiteral("setupConfig");
        if (preloadInvoke)
            preloadInvoke();
        if (holdSetups) {
            const Completer<bool> gate = setupsReleased;
            auto wait = gate.future();
            co_await std::move(wait);
        }
        co_return QString(setupAnswer);
    }
    // Clearing `holdSetups` lets a setup that starts after the release pass straight through.
    void releaseSetups()
    {
        holdSetups = false;
        setupsReleased.safeCompleter(true);
    }

    int count(const QString &method) const { return int(calls.count(method)); }
};

// Downloads that answer from a table: URL → label of the stored profile, or an error text.
// A download can be held until released, to overlap calls.
class FakeProfileSource : public ProfileSource
{
public:
    // URL to the label that update stores; a URL missing here takes the profile id as its label.
    QHash<QString, QString> labels;
    // URL to an error text; both update and checkAndUpdate throw it as std::runtime_error after
    // any hold.
    QHash<QString, QString> failures;
    // `downloads` collects the URLs given to update; `checks` collects the ids given to
    // checkAndUpdate.
    QStringList downloads;
    QStringList checks;
    bool hold = false;
    // Holds the check of a profile's file, as done before each setup, until released.
    bool holdChecks = false;
    // One completer is shared by both kinds of hold, so release() frees held downloads and held
    // checks together.
    Completer<bool> released;

    QCoro::Task<Profile> update(Profile profile) override
    {
        downloads << profile.url;
        if (hold) {
            const Completer<bool> gate = released;
            auto wait = gate.future();
            co_await std::move(wait);
        }
        if (failures.contains(profile.url))
            throw std::runtime_error(failures.value(profile.url).toStdString());
        // Example: with no entry for the URL, a profile with id "1" gets the label "1".
        profile.label = labels.value(profile.url, profile.id);
        profile.lastUpdateDate = LocalDateTime::now();
        co_return Profile(profile);
    }
    QCoro::Task<> checkAndUpdate(Profile profile) override
    {
        checks << profile.id;
        if (holdChecks) {
            const Completer<bool> gate = released;
            auto wait = gate.future();
            co_await std::move(wait);
        }
        if (failures.contains(profile.url))
            throw std::runtime_error(failures.value(profile.url).toStdString());
        co_return;
    }
    void release()
    {
        hold = false;
        holdChecks = false;
        released.safeCompleter(true);
    }
};

// The account panel and the first-connection state as the application core sees them.
class FakeAppAccount : public AppAccount
{
public:
    std::optional<AccountSubscription> subscription;
    int cleared = 0;
    int fetchFailures = 0;

    // Registered for the object's lifetime and unregistered with nullptr on destruction.
    FakeAppAccount() { setAppAccount(this); }
    ~FakeAppAccount() override { setAppAccount(nullptr); }

    std::optional<AccountSubscription> currentSubscription() const override
    {
        return subscription;
    }
    // `cleared` and `fetchFailures` count the calls to these two methods.
    void clearUserSession() override { ++cleared; }
    void reportProfileFetchFailure() override { ++fetchFailures; }
    // {"platforms": {"windows": {"version", "releaseNotes", "downloadUrl"}}}; a missing
    // "platforms" object or a version that is not a text fails.
    std::optional<UpdateRelease> windowsRelease(const Json &manifest) const override
    {
        // `at` throws when "platforms" is missing, and so do the entry's three fields when they
        // are missing or not text. Both paths end the check without a release.
        const Json &platforms = manifest.at("platforms");
        if (!platforms.is_object())
            throw std::runtime_error("platforms");
        // No windows entry is not an error: it answers nullopt.
        if (!platforms.contains("windows"))
            return std::nullopt;
        const Json &entry = platforms.at("windows");
        return UpdateRelease{QString::fromStdString(entry.at("version").get<std::string>()),
                             QString::fromStdString(entry.at("releaseNotes").get<std::string>()),
                             QString::fromStdString(entry.at("downloadUrl").get<std::string>())};
    }
};

// Records what the application asks of the user interface.
class RecordingAppUi : public AppUi
{
public:
    struct Message
    {
        QString text;
        QString title;
        QString confirmText;
        bool cancelable;
    };
    QList<Message> messages;
    QStringList notifiers;
    // The answer every showMessage gives; empty means the question got no answer.
    std::optional<bool> answer;
    bool navigator = true;
    bool resumed = true;
    int hidden = 0;
    // One entry for each setWindowVisible call; `hidden` counts hideWindow calls.
    QList<bool> windowVisible;

    QStringList reloginPrompts;
    bool reloginAnswer = false;
    QStringList updateDialogs;
    bool updateAnswer = false;
    QList<QUrl> openedUrls;
    // What isWindowVisible reports; empty means unknown.
    std::optional<bool> windowVisibleAnswer;
    int pops = 0;

    RecordingAppUi() { setAppUi(this); }
    ~RecordingAppUi() override { setAppUi(nullptr); }

    QCoro::Task<std::optional<bool>> showMessage(QString message, QString title,
                                                 QString confirmText, bool cancelable) override
    {
        messages.append({message, title, confirmText, cancelable});
        co_return std::optional<bool>(answer);
    }
    void showNotifier(QString text) override { notifiers << text; }
    bool hasNavigator() const override { return navigator; }
    bool isResumed() const override { return resumed; }
    void hideWindow() override { ++hidden; }
    void setWindowVisible(bool visible) override { windowVisible << visible; }
    std::optional<bool> isWindowVisible() const override { return windowVisibleAnswer; }
    void popToFirstRoute() override { ++pops; }
    QCoro::Task<bool> showReloginPrompt(QString message) override
    {
        reloginPrompts << message;
        co_return bool(reloginAnswer);
    }
    QCoro::Task<bool> showUpdateDialog(QString, QString versionLine, QString releaseNotes,
                                       QString) override
    {
        // The two parts are joined with no separator: "New version: 1.2.4 \n" and "notes" give
        // "New version: 1.2.4 \nnotes".
        updateDialogs << versionLine + releaseNotes;
        co_return bool(updateAnswer);
    }
    void openUrl(QUrl url) override { openedUrls << url; }
};

// Messages that record what is asked and told and answer every question with `answer`; for a
// context that asks these instead of the installed AppUi.
class RecordingMessages : public Messages
{
public:
    QList<RecordingAppUi::Message> asked;
    QStringList told;
    std::optional<bool> answer;

    QCoro::Task<std::optional<bool>> showMessage(QString message, QString title,
                                                 QString confirmText, bool cancelable) override
    {
        asked.append({message, title, confirmText, cancelable});
        co_return std::optional<bool>(answer);
    }
    void showNotifier(const QString &text) override { told << text; }
};

// A settings store, profiles folder and fake core in a temporary folder.
struct AppFixture
{
    QTemporaryDir dir;
    // Shared with every Preferences that reopen builds, so stored secrets outlive a reopen.
    std::shared_ptr<InMemorySecretStore> secrets = std::make_shared<InMemorySecretStore>();
    std::unique_ptr<Preferences> prefs;
    FakeAppCore core;
    FakeProfileSource profiles;

    AppFixture() { reopen(); }

    QString settingsPath() const { return dir.filePath(QStringLiteral("shared_preferences.json")); }
    QString profilesPath() const { return dir.filePath(QStringLiteral("profiles")); }

    // The new Preferences is built on the same file before the old one is released by the
    // assignment, so for a moment both exist.
    void reopen(Preferences::Opener opener = &KeyValueStore::open)
    {
        prefs = std::make_unique<Preferences>(settingsPath(), secrets, std::move(opener));
    }

    // The services point into this fixture, so it must outlive any GlobalState built on them.
    // `core` serves both as the core and as the config core.
    GlobalStateServices services()
    {
        GlobalStateServices s;
        s.preferences = prefs.get();
        s.core = &core;
        s.configCore = &core;
        s.profileSource = &profiles;
        s.profilesPath = profilesPath();
        s.providersRootPath = profilesPath() + QStringLiteral("/providers");
        s.configFilePath = dir.filePath(QStringLiteral("config.yaml"));
        s.settingsFilePath = settingsPath();
        // The version "1.2.3" is the local version that the update-check tests compare manifests
        // against.
        s.packageInfo = [] {
            return PackageInfo{QStringLiteral("Ovra"), QStringLiteral("1.2.3"),
                               QStringLiteral("45")};
        };
        return s;
    }
};

// A controller over a global state with fakes, settings loaded, as the root view leaves it.
struct RunningApp
{
    // Declared first, so it is destroyed last. `controller` is declared last and goes first,
    // before the `state` it works on.
    AppFixture fx;
    RecordingAppUi ui;
    FakeAppAccount account;
    Debouncer debouncer;
    QList<int> exits;
    // Answers of the helper-service authorisation, one per call; none left: none.
    QList<AuthorizeCode> authorizeAnswers;
    // `authorizeCalls` counts the hook's calls; `manifestFetches` counts manifest requests, and
    // `manifest` is what they answer.
    int authorizeCalls = 0;
    std::optional<Json> manifest;
    int manifestFetches = 0;
    std::unique_ptr<GlobalState> state;
    std::unique_ptr<AppController> controller;

    // Mirrors the root view: the state is initialised and its version set before the controller is
    // made. The controller is then handed back to the state.
    RunningApp()
    {
        state = std::make_unique<GlobalState>(fx.services());
        awaitTask(state->init());
        state->appState.version = 10;
        AppControllerHooks hooks;
        hooks.exitProcess = [this](int code) { exits << code; };
        hooks.authorizeCore = [this]() -> QCoro::Task<AuthorizeCode> {
            ++authorizeCalls;
            // Takes the answers in order. Once the list is empty, every later call gets
            // AuthorizeCode::none.
            co_return authorizeAnswers.isEmpty() ? AuthorizeCode::none
                                                 : authorizeAnswers.takeFirst();
        };
        hooks.fetchUpdateManifest = [this]() -> QCoro::Task<std::optional<Json>> {
            ++manifestFetches;
            co_return std::optional<Json>(manifest);
        };
        controller = std::make_unique<AppController>(*state, hooks, debouncer);
        state->setAppController(controller.get());
    }

    // The first profile added becomes current only while no profile is current. The returned copy
    // lets a test use its url, for example as a key of `failures`.
    Profile addProfile(const QString &id, const QString &url = QString())
    {
        Profile profile;
        profile.id = id;
        profile.url = url;
        profile.autoUpdateDuration = std::chrono::hours(1);
        state->config.profiles.push_back(profile);
        if (!state->config.currentProfileId)
            state->config.currentProfileId = id;
        return profile;
    }

    QStringList profileIds() const
    {
        QStringList ids;
        for (const Profile &profile : state->config.profiles)
            ids << profile.id;
        return ids;
    }
};

} // namespace ovra::test
