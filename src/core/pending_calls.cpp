/*
 * Tracks calls to the core that await replies, keyed by id. Each call has two deadlines, kept in
 * one time-ordered table and served by a single precise timer. add registers a call and schedules
 * its time-out and, after a grace period, its removal. complete takes the core's answer if the
 * call is still open and the answer suits its method. settle stores the reply and resumes the
 * waiting coroutine on a later loop turn.
 */
#include "core/pending_calls.h"

#include <vector>

#include "core/one_shot.h"

namespace ovra {

PendingCalls::PendingCalls(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &PendingCalls::runDue);
}

PendingCalls::~PendingCalls()
{
    // Nobody will answer any more: let every caller go on with no value.
    endAll();
}

std::shared_ptr<PendingCalls::Call> PendingCalls::add(const QString &id, ActionMethod method,
                                                      timing::Millis timeout)
{
    auto call = std::make_shared<Call>();
    call->method = method;
    m_calls.insert(id, call);

    const auto now = Clock::now();
    // Jobs hold weak references, so once neither the table nor the caller keeps the call, its
    // deadlines do nothing.
    std::weak_ptr<Call> weak = call;
    // At the first deadline an unanswered call settles as noAnswer but stays open. A late answer
    // within the grace period is still accepted, though it no longer changes the reply.
    schedule(now + timeout, [this, weak] {
        if (auto c = weak.lock(); c && !c->settled)
            settle(*c, CoreReply::missingBecause(CallMissing::noAnswer));
    });
    // The second deadline closes the call and drops it from the table, but only if the id still
    // maps to this call; a newer call that reused the id is left in place.
    schedule(now + timeout + timing::kTimeoutCleanupGrace.get(), [this, id, weak] {
        const auto c = weak.lock();
        if (!c)
            return;
        c->open = false;
        if (!c->settled)
            settle(*c, CoreReply::missingBecause(CallMissing::noAnswer));
        const auto it = m_calls.constFind(id);
        if (it != m_calls.cend() && it.value() == c)
            m_calls.erase(it);
    });
    return call;
}

bool PendingCalls::complete(const QString &id, ActionResult result)
{
    const auto it = m_calls.constFind(id);
    if (it == m_calls.cend())
        return false;
    Call &call = *it.value();
    // Answers for closed calls, or ones acceptsAnswer rejects for this method, are refused and the
    // caller gets false.
    if (!call.open || !acceptsAnswer(call.method, result))
        return false;
    call.open = false;
    if (!call.settled)
        settle(call, CoreReply{std::move(result), CallMissing::none});
    return true;
}

void PendingCalls::endAll()
{
    for (const auto &call : std::as_const(m_calls)) {
        if (!call->open)
            continue;
        call->open = false;
        if (!call->settled)
            settle(*call, CoreReply::missingBecause(CallMissing::shutDown));
    }
}

void PendingCalls::settle(Call &call, CoreReply reply)
{
    call.settled = true;
    call.reply = std::move(reply);
    if (call.waiter)
        detail::resumeLater(std::exchange(call.waiter, {}));
}

void PendingCalls::schedule(Clock::time_point at, std::function<void()> job)
{
    // Only a new earliest deadline needs the timer re-armed; later ones are reached through
    // runDue.
    const bool earliest = m_deadlines.empty() || at < m_deadlines.begin()->first;
    m_deadlines.emplace(at, std::move(job));
    if (earliest)
        arm();
}

void PendingCalls::runDue()
{
    const auto now = Clock::now();
    std::vector<std::function<void()>> due;
    // Due jobs are moved out before any of them runs, since a job may schedule new deadlines.
    while (!m_deadlines.empty() && m_deadlines.begin()->first <= now) {
        due.push_back(std::move(m_deadlines.begin()->second));
        m_deadlines.erase(m_deadlines.begin());
    }
    for (auto &job : due)
        job();
    arm();
}

void PendingCalls::arm()
{
    if (m_deadlines.empty()) {
        m_timer.stop();
        return;
    }
    const auto wait =
        std::chrono::ceil<std::chrono::milliseconds>(m_deadlines.begin()->first - Clock::now());
    // A deadline already past gives a negative wait, clamped to zero; rounding up keeps the timer
    // from firing just before the deadline.
    m_timer.start(std::max(wait, std::chrono::milliseconds(0)));
}

} // namespace ovra
