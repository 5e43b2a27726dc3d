#pragma once

#include <chrono>
#include <coroutine>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include "common/timing.h"
#include "core/action.h"

// The calls waiting for the core's answer, by request id. An entry stays open until the answer,
// a shutdown or its clean-up 300 ms after its time-out, which alone removes it; its caller gets
// no value once the time-out has passed. One timer serves every deadline, so that hundreds of
// open entries cost no more than a map.

namespace ovra {

// Why a call has no answer.
enum class CallMissing
{
    none,
    notConnected,
    noAnswer,
    shutDown,
};

// What a call got back: the core's result, or why there is none.
struct CoreReply
{
    std::optional<ActionResult> result;
    CallMissing missing = CallMissing::none;

    static CoreReply missingBecause(CallMissing why) { return CoreReply{std::nullopt, why}; }
};

class PendingCalls : public QObject
{
    struct Call
    {
        ActionMethod method = ActionMethod::message;
        bool open = true;
        // The caller's side: resumed once, by the answer, the time-out or a shutdown.
        std::coroutine_handle<> waiter;
        bool settled = false;
        CoreReply reply;
    };

public:
    class Awaiter
    {
    public:
        explicit Awaiter(std::shared_ptr<Call> call)
            : m_call(std::move(call))
        {}
        bool await_ready() const noexcept { return m_call->settled; }
        void await_suspend(std::coroutine_handle<> handle) { m_call->waiter = handle; }
        // The one waiter takes the reply.
        CoreReply await_resume() const { return std::move(m_call->reply); }

    private:
        std::shared_ptr<Call> m_call;
    };

    explicit PendingCalls(QObject *parent = nullptr);
    ~PendingCalls() override;

    // Registers a call; co_await `wait` on the result for its reply.
    std::shared_ptr<Call> add(const QString &id, ActionMethod method, timing::Millis timeout);
    static Awaiter wait(std::shared_ptr<Call> call) { return Awaiter(std::move(call)); }

    // The answer to an open entry, when it is of the kind the call waits for; anything else
    // (no entry, an entry already complete, a wrongly typed answer) is ignored. True when taken.
    bool complete(const QString &id, ActionResult result);

    // Completes every open entry with no value; the entries stay until their clean-up.
    void endAll();

    std::size_t size() const { return std::size_t(m_calls.size()); }

private:
    using Clock = std::chrono::steady_clock;

    void settle(Call &call, CoreReply reply);
    void schedule(Clock::time_point at, std::function<void()> job);
    void runDue();
    void arm();

    QHash<QString, std::shared_ptr<Call>> m_calls;
    std::multimap<Clock::time_point, std::function<void()>> m_deadlines;
    QTimer m_timer;
};

} // namespace ovra
