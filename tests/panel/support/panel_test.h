#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

#include <QEventLoop>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

#include "common/async.h"
#include "fakes/fake_panel.h"
#include "panel/account_records.h"
#include "panel/auth_response_handler.h"
#include "panel/panel_app_bridge.h"
#include "platform/secret_store.h"
#include "services/preferences.h"

namespace ovra::test {

namespace detail {
// Runs the event loop until `done` is set (at most a minute).
void runUntil(const bool &done, QEventLoop &loop);
} // namespace detail

// Runs the task to its end in a nested event loop; hands back its value or rethrows its error.
template <class T> T awaitTask(QCoro::Task<T> task)
{
    std::exception_ptr error;
    bool done = false;
    QEventLoop loop;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    auto run = [&]() -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                value.emplace(true);
            } else {
                value.emplace(co_await std::move(task));
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = run();
    detail::runUntil(done, loop);
    if (error)
        std::rethrow_exception(error);
    if (!value)
        throw std::runtime_error("the task did not finish within a minute");
    if constexpr (!std::is_void_v<T>)
        return std::move(*value);
}

// The error a task ends with (none when it succeeds).
template <class T> std::exception_ptr errorOf(QCoro::Task<T> task)
{
    try {
        awaitTask(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// A port on 127.0.0.1 that nothing listens on.
quint16 closedPort();

// The application side of the panel, recording what it is asked.
class RecordingBridge : public PanelAppBridge
{
public:
    enum class StopMode
    {
        immediate,
        never,
        fails
    };

    StopMode stopMode = StopMode::immediate;
    // A stop that never completes is let go with the bridge, so that its work ends.
    ~RecordingBridge() override;
    QString apiBase;
    QStringList profiles;
    bool autoAddResult = true;

    int stopProxyCalls = 0;
    int signOutCalls = 0;
    QStringList notices;
    int autoAddCalls = 0;
    QList<UserSubscribe> replaced;
    QList<qint64> recordedPlanIds;
    // Runs inside signOut (the application clears the account state there).
    std::function<void()> onSignOut;

    QCoro::Task<void> stopProxy() override;
    void signOut() override;
    void showNotifier(const QString &text) override { notices << text; }
    QString apiBaseUrl() const override { return apiBase; }
    QStringList profileUrls() const override { return profiles; }
    QCoro::Task<bool> autoAddProfileFromURL() override;
    QCoro::Task<bool> replaceProfileFromSubscription(UserSubscribe subscription) override;
    QCoro::Task<void> recordSyncedPlanId(qint64 planId) override;

private:
    Completer<bool> m_stopReleased;
};

// A settings store on a temporary file with an in-memory secret store.
struct TestStore
{
    // With `initialFile`, the settings file holds it before the store opens.
    explicit TestStore(const QByteArray &initialFile = {});

    QTemporaryDir dir;
    std::shared_ptr<InMemorySecretStore> secrets;
    std::unique_ptr<Preferences> preferences;

    QString path() const;
    // The settings file as written (empty when it does not exist yet).
    QByteArray fileBytes() const;
};

} // namespace ovra::test
