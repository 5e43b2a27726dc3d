#pragma once

#include <functional>

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "panel/purchase_timing.h"
#include "model/record.h"

class QTimer;

namespace ovra {

// Watches one order on the panel after the user was sent to a payment gateway, and says once
// whether it was paid, cancelled, or not settled in time. Checks never overlap: a tick that
// comes while a check waits for its reply is skipped. Every start and stop makes the ticks and
// replies of the watch before it void.
class OrderPaymentWatcher : public QObject
{
    Q_OBJECT

public:
    // Asks the panel about the order: (trade number, access token) to the order-detail reply.
    using Fetcher = std::function<QCoro::Task<Json>(QString tradeNo, QString token)>;
    using Handler = std::function<void()>;

    explicit OrderPaymentWatcher(Fetcher fetcher = {},
                                 timing::Interval interval = timing::kPaymentWatchInterval,
                                 timing::Interval limit = timing::kPaymentWatchLimit,
                                 QObject *parent = nullptr);
    ~OrderPaymentWatcher() override;

    // Stops any earlier watch and watches the order; exactly one handler is called, once,
    // unless the watch is stopped first. Completed (3) and credited (4) orders are paid.
    void start(QString token, Handler onCancelled, Handler onPaid, Handler onTimedOut,
               QString tradeNo);
    // Ends the watch; no handler is called afterwards.
    void stop();
    // The pace and the limit of the next watch.
    void setTiming(timing::Interval interval, timing::Interval limit)
    {
        m_interval = interval;
        m_limit = limit;
    }

    bool isWatching() const { return !m_stopped; }
    // Checks sent during the current or last watch.
    int checks() const { return m_checks; }

    // The fetcher of the program: the panel's order detail (session-aware).
    static QCoro::Task<Json> defaultFetcher(QString tradeNo, QString token);

private:
    void onTick();
    QCoro::Task<void> check(int generation);
    // Ends the watch and calls the handler (after which this object may be gone).
    void finish(Handler handler);

    Fetcher m_fetcher;
    timing::Interval m_interval;
    timing::Interval m_limit;
    QTimer *m_timer = nullptr;
    bool m_stopped = true;
    bool m_inFlight = false;
    int m_generation = 0;
    int m_ticks = 0;
    int m_checks = 0;
    QString m_token;
    QString m_tradeNo;
    Handler m_onCancelled;
    Handler m_onPaid;
    Handler m_onTimedOut;
};

} // namespace ovra
