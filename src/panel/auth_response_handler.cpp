/*
 * Runs the process-wide session end through one static handler guarded by a busy flag. It stops
 * the proxy under a time limit, clears the tokens, signs out and shows a notice, each through a
 * callback that may be empty. A counter of started ends lets callAuthAware tell whether a
 * rejection is already covered. Each step catches and logs its own error so the later steps still
 * run.
 */
#include "panel/auth_response_handler.h"

#include <memory>

#include <QTimer>

#include "common/app_log.h"
#include "common/async.h"
#include "common/timing.h"

namespace ovra {
namespace {

QCoro::Task<void> finishInto(QCoro::Task<void> task, Completer<bool> done)
{
    try {
        co_await std::move(task);
    } catch (...) {
        // A failed stop is ignored like a slow one.
    }
    // The timer in waitAtMost completes the same completer with false; whichever completes first
    // decides when the wait ends.
    done.safeCompleter(true);
}

// Waits for the task at most `limit`; a task still running afterwards is left to finish alone.
QCoro::Task<void> waitAtMost(QCoro::Task<void> task, timing::Millis limit)
{
    Completer<bool> done;
    // finishInto is not awaited: it runs on its own and can outlive this wait once the timer fires
    // first.
    QTimer::singleShot(limit, [done]() mutable { done.safeCompleter(false); });
    finishInto(std::move(task), done);
    co_await done.future();
}

void logStepError(const char *step, const std::exception_ptr &error)
{
    QString text = QStringLiteral("unknown error");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
    }
    appLog(AppLogLevel::warning,
           QStringLiteral("session end, %1 failed: %2").arg(QLatin1String(step), text));
}

} // namespace

AuthResponseHandler &AuthResponseHandler::instance()
{
    // A function-local static, created on first use and shared by every caller.
    static AuthResponseHandler handler;
    return handler;
}

QCoro::Task<void> AuthResponseHandler::onAuthInvalidated()
{
    // A second rejection while busy returns at once, without waiting for the running end.
    if (m_busy)
        co_return;
    m_busy = true;
    // Counted before the first suspension, so calls that started earlier see a changed count and
    // do not start another end.
    ++m_sessionEnds;
    appLog(QStringLiteral("the panel rejected the session; ending it"));

    std::exception_ptr error;
    try {
        if (stopProxyCallback)
            co_await waitAtMost(stopProxyCallback(), timing::kSessionEndStopProxyLimit.get());
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        logStepError("stopping the proxy", std::exchange(error, nullptr));

    try {
        if (clearTokensCallback)
            co_await clearTokensCallback();
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        logStepError("clearing the tokens", std::exchange(error, nullptr));

    try {
        if (signOutCallback)
            signOutCallback();
    } catch (...) {
        logStepError("signing out", std::current_exception());
    }
    try {
        if (noticeCallback)
            noticeCallback();
    } catch (...) {
        logStepError("the notice", std::current_exception());
    }
    m_busy = false;
}

} // namespace ovra
