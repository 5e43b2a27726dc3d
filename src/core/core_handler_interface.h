#pragma once

#include <optional>

#include <QString>

#include <qcoro/qcorotask.h>

#include "common/timing.h"
#include "core/action.h"
#include "core/core_params.h"
#include "core/pending_calls.h"
#include "model/result.h"

// The typed requests to the core. Each sends its method with the data the protocol gives it,
// waits for the answer and puts a neutral default in place of an answer that never came.
// Operations whose answer is an error text never report success without an answer: they give a
// text naming the method and why it failed.

namespace ovra {

// The core's own per-test limit sent with a delay test, in ms (not the call's time-out).
inline constexpr int kDelayTestLimitMs = 5000;

class CoreHandlerInterface
{
public:
    virtual ~CoreHandlerInterface() = default;

    // Sends one request and waits for its answer: at most the connection wait for a connected
    // core, then `timeout` (the default call time-out when none) for the answer. Never throws.
    virtual QCoro::Task<CoreReply>
    _invoke(ActionMethod method, Json data = nullptr,
            std::optional<timing::Millis> timeout = std::nullopt) = 0;

    QCoro::Task<bool> init(InitParams params);
    QCoro::Task<bool> isInit();
    QCoro::Task<bool> forceGc();
    QCoro::Task<QString> validateConfig(QString path);
    QCoro::Task<QString> updateConfig(UpdateParams params);
    QCoro::Task<Result<Json>> getConfig(QString path);
    QCoro::Task<Json> getProxies();
    QCoro::Task<QString> changeProxy(ChangeProxyParams params);
    QCoro::Task<QString> getTraffic(bool onlyStatisticsProxy);
    QCoro::Task<QString> getTotalTraffic(bool onlyStatisticsProxy);
    // Sent without waiting.
    void resetTraffic();
    QCoro::Task<QString> asyncTestDelay(QString url, QString proxyName);
    QCoro::Task<bool> closeConnections();
    QCoro::Task<QString> getExternalProviders();
    QCoro::Task<QString> getExternalProvider(QString name);
    QCoro::Task<QString> updateExternalProvider(QString name);
    QCoro::Task<QString> sideLoadExternalProvider(QString providerName, QString data);
    // Sent without waiting.
    void startLog();
    void stopLog();
    QCoro::Task<bool> startListener();
    QCoro::Task<bool> stopListener();
    QCoro::Task<QString> getMemory();
    // The parameters are encoded on a background worker before the request is sent.
    QCoro::Task<QString> setupConfig(SetupParams params);
    QCoro::Task<QString> deleteFile(QString path);

    // The error text given in place of a missing answer: "<method>: <why>".
    static QString missingAnswerText(ActionMethod method, CallMissing why);

private:
    QCoro::Task<bool> boolCall(ActionMethod method);
    QCoro::Task<QString> textCall(ActionMethod method, Json data,
                                  std::optional<timing::Millis> timeout = std::nullopt);
    QCoro::Task<QString> errorTextCall(ActionMethod method, Json data);
};

} // namespace ovra
