#include "app/detection_state.h"

#include <utility>

#include <QPointer>

#include "common/timing.h"
#include "services/request.h"

namespace ovra {

QCoro::Task<Result<IpInfo>> RequestIpChecker::checkIp(std::shared_ptr<CancelToken> cancelToken)
{
    return request().checkIp(std::move(cancelToken));
}

DetectionState::DetectionState(std::shared_ptr<IpChecker> checker, RuntimeSource runtime,
                               Debouncer &debouncer, QObject *parent)
    : QObject(parent)
    , m_checker(std::move(checker))
    , m_runtime(std::move(runtime))
    , m_debouncer(debouncer)
{
    m_noAnswerTimer.setSingleShot(true);
    connect(&m_noAnswerTimer, &QTimer::timeout, this, [this] {
        setState(NetworkDetectionState{false, std::nullopt});
    });
}

DetectionState::~DetectionState()
{
    if (m_cancelToken)
        m_cancelToken->cancel();
}

void DetectionState::setRuntimeSource(RuntimeSource runtime)
{
    m_runtime = std::move(runtime);
}

void DetectionState::startCheck()
{
    m_debouncer.call(
        FunctionTag::checkIp,
        [self = QPointer<DetectionState>(this)] {
            if (self)
                self->checkIp();
        },
        timing::kCheckIpDebounce);
}

void DetectionState::tryStartCheck()
{
    if (m_state.isLoading || m_state.ipInfo)
        return;
    startCheck();
}

QCoro::Task<> DetectionState::checkIp()
{
    const DetectionRuntime runtime = m_runtime ? m_runtime() : DetectionRuntime{};
    if (!runtime.isInit)
        co_return;
    const bool started = runtime.isStarted;
    // While stopped, a known address stays: no new lookups until the proxy starts.
    if (m_lastStarted == false && !started && m_state.ipInfo)
        co_return;

    m_noAnswerTimer.stop();
    setState(NetworkDetectionState::loading());
    m_lastStarted = started;
    // The new token is in place before the old one is cancelled, so the older check, which
    // may resume at once, already sees that it has been replaced.
    const std::shared_ptr<CancelToken> token = CancelToken::create();
    if (const std::shared_ptr<CancelToken> previous = std::exchange(m_cancelToken, token))
        previous->cancel();

    QPointer<DetectionState> self(this);
    Result<IpInfo> result = Result<IpInfo>::error(QStringLiteral("failed"));
    try {
        result = co_await m_checker->checkIp(token);
    } catch (...) {
        // A checker that fails outright counts as no answer.
        result = Result<IpInfo>::success();
    }
    // A newer check owns the state now (its start cancelled this one).
    if (!self || m_cancelToken != token)
        co_return;
    if (result.isError() || !result.data) {
        m_noAnswerTimer.start(timing::kIpNoAnswerDelay.get());
        co_return;
    }
    setState(NetworkDetectionState{false, result.data});
}

void DetectionState::setState(NetworkDetectionState state)
{
    if (state == m_state)
        return;
    m_state = std::move(state);
    emit stateChanged(m_state);
}

DetectionState &detectionState()
{
    // Kept for the life of the process, like the debouncer whose jobs refer to it.
    static auto *instance = new DetectionState(std::make_shared<RequestIpChecker>(), {});
    return *instance;
}

} // namespace ovra
