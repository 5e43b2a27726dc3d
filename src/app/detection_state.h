#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include "common/debouncer.h"
#include "model/ip_info.h"
#include "model/result.h"
#include "services/cancel_token.h"

namespace ovra {

// What the network detection shows: a check running, and the last public-IP answer.
struct NetworkDetectionState
{
    bool isLoading = true;
    std::optional<IpInfo> ipInfo;

    bool operator==(const NetworkDetectionState &) const = default;

    // Loading, no information: the value at creation and during every check.
    static NetworkDetectionState loading() { return {}; }
};

// Asks the IP-information services for the public address.
class IpChecker
{
public:
    virtual ~IpChecker() = default;
    // Success with the information, success without data when no service answered, or an error
    // when the token was cancelled.
    virtual QCoro::Task<Result<IpInfo>> checkIp(std::shared_ptr<CancelToken> cancelToken) = 0;
};

// The program's HTTP layer as the checker.
class RequestIpChecker : public IpChecker
{
public:
    QCoro::Task<Result<IpInfo>> checkIp(std::shared_ptr<CancelToken> cancelToken) override;
};

// The runtime facts a check depends on.
struct DetectionRuntime
{
    // The runtime state has been built.
    bool isInit = false;
    // The proxy is started (the run time is set).
    bool isStarted = false;
};

// Holds the result of the network detection. A check asks every lookup service at once; a newer
// check cancels an older one, so a late answer never overwrites a newer state. Lives on the
// user-interface thread.
class DetectionState : public QObject
{
    Q_OBJECT

public:
    using RuntimeSource = std::function<DetectionRuntime()>;

    DetectionState(std::shared_ptr<IpChecker> checker, RuntimeSource runtime,
                   Debouncer &debouncer = ovra::debouncer(), QObject *parent = nullptr);
    ~DetectionState() override;

    // Runs a check once the calls have stopped for the IP-check debounce.
    void startCheck();
    // As startCheck, only when no check is running and no address is known.
    void tryStartCheck();

    const NetworkDetectionState &state() const { return m_state; }

    void setRuntimeSource(RuntimeSource runtime);

signals:
    void stateChanged(const ovra::NetworkDetectionState &state);

private:
    QCoro::Task<> checkIp();
    void setState(NetworkDetectionState state);

    std::shared_ptr<IpChecker> m_checker;
    RuntimeSource m_runtime;
    Debouncer &m_debouncer;
    // Whether the proxy was started when the last check began; none before the first.
    std::optional<bool> m_lastStarted;
    QTimer m_noAnswerTimer;
    std::shared_ptr<CancelToken> m_cancelToken;
    NetworkDetectionState m_state;
};

// The process-wide instance, created on first use with the HTTP layer's check. It checks
// nothing until the application state installs its runtime source.
DetectionState &detectionState();

} // namespace ovra
