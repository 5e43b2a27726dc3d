#pragma once

#include <functional>
#include <type_traits>

#include <QtGlobal>

#include <qcoro/qcorotask.h>

#include "panel/api_exception.h"

namespace ovra {

// Ends the session once when the panel rejects the stored token: stops the proxy (waiting at
// most the session-end limit), clears the stored tokens, signs the user out and shows a notice.
// A rejection that arrives while a session end runs is covered by it; nothing is queued.
class AuthResponseHandler
{
public:
    // Empty callbacks are skipped; the global state installs them at start-up.
    std::function<QCoro::Task<void>()> stopProxyCallback;
    std::function<QCoro::Task<void>()> clearTokensCallback;
    std::function<void()> signOutCallback;
    std::function<void()> noticeCallback;

    static AuthResponseHandler &instance();

    // Completes when the session end has run, or at once when one is already running. Never
    // fails: every step's error is ignored and the later steps still run.
    QCoro::Task<void> onAuthInvalidated();

    bool isBusy() const { return m_busy; }
    // How many session ends have started in this process.
    quint64 sessionEnds() const { return m_sessionEnds; }

private:
    bool m_busy = false;
    quint64 m_sessionEnds = 0;
};

// Runs a signed-in panel call: a 401 or 403 ApiException also starts the session end (without
// waiting for it); every error reaches the caller unchanged. A rejection of a call that was
// already under way when a session end started is covered by that end: it neither repeats the
// notice nor signs out a session begun since.
template <class T> QCoro::Task<T> callAuthAware(QCoro::Task<T> call)
{
    const quint64 startedAfter = AuthResponseHandler::instance().sessionEnds();
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(call);
            co_return;
        } else {
            co_return co_await std::move(call);
        }
    } catch (const ApiException &error) {
        AuthResponseHandler &handler = AuthResponseHandler::instance();
        if (error.isAuthRejection() && handler.sessionEnds() == startedAfter)
            handler.onAuthInvalidated();
        throw;
    }
}

} // namespace ovra
