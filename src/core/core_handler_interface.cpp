#include "core/core_handler_interface.h"

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include "core/delay.h"

namespace ovra {

namespace {

// A path or name travels as a JSON string, not as the JSON text of an object.
Json text(const QString &value)
{
    return value.toStdString();
}

// Reads the answer's data as a string; reply.result is dereferenced here, so every caller checks
// it first.
QString replyText(const CoreReply &reply)
{
    return QString::fromStdString(reply.result->data.get_ref<const std::string &>());
}

} // namespace

// Example: a call made while no connection ever came gives the method's enum name followed by ":
// the core is not connected". noAnswer and none both fall out of the switch to the time-out text.
QString CoreHandlerInterface::missingAnswerText(ActionMethod method, CallMissing why)
{
    const QString name = QString::fromStdString(enumName(method));
    switch (why) {
    case CallMissing::notConnected:
        return name + QStringLiteral(": the core is not connected");
    case CallMissing::shutDown:
        return name + QStringLiteral(": the core link was shut down before the core answered");
    case CallMissing::noAnswer:
    case CallMissing::none:
        break;
    }
    return name + QStringLiteral(": the core did not answer in time");
}

QCoro::Task<bool> CoreHandlerInterface::boolCall(ActionMethod method)
{
    const CoreReply reply = co_await _invoke(method);
    // A missing answer counts as false, the same as a core that said no.
    co_return reply.result ? reply.result->data.get<bool>() : false;
}

QCoro::Task<QString> CoreHandlerInterface::textCall(ActionMethod method, Json data,
                                                    std::optional<timing::Millis> timeout)
{
    const CoreReply reply = co_await _invoke(method, std::move(data), timeout);
    co_return reply.result ? replyText(reply) : QString();
}

QCoro::Task<QString> CoreHandlerInterface::errorTextCall(ActionMethod method, Json data)
{
    const CoreReply reply = co_await _invoke(method, std::move(data));
    // A missing answer becomes an error text, so callers never read it as success.
    if (!reply.result)
        co_return missingAnswerText(method, reply.missing);
    co_return replyText(reply);
}

QCoro::Task<bool> CoreHandlerInterface::init(InitParams params)
{
    const CoreReply reply = co_await _invoke(ActionMethod::initClash, jsonText(params));
    co_return reply.result ? reply.result->data.get<bool>() : false;
}

QCoro::Task<bool> CoreHandlerInterface::isInit()
{
    return boolCall(ActionMethod::getIsInit);
}

QCoro::Task<bool> CoreHandlerInterface::forceGc()
{
    return boolCall(ActionMethod::forceGc);
}

QCoro::Task<QString> CoreHandlerInterface::validateConfig(QString path)
{
    return errorTextCall(ActionMethod::validateConfig, text(path));
}

QCoro::Task<QString> CoreHandlerInterface::updateConfig(UpdateParams params)
{
    return errorTextCall(ActionMethod::updateConfig, jsonText(params));
}

QCoro::Task<Result<Json>> CoreHandlerInterface::getConfig(QString path)
{
    const CoreReply reply = co_await _invoke(ActionMethod::getConfig, text(path));
    // Without an answer the caller gets an empty object as a success, not a failure; only a real
    // answer goes through toResult.
    if (!reply.result)
        co_return Result<Json>::success(Json::object());
    co_return toResult(*reply.result);
}

QCoro::Task<Json> CoreHandlerInterface::getProxies()
{
    const CoreReply reply = co_await _invoke(ActionMethod::getProxies);
    // An empty object stands in for a missing answer.
    co_return reply.result ? reply.result->data : Json::object();
}

QCoro::Task<QString> CoreHandlerInterface::changeProxy(ChangeProxyParams params)
{
    return errorTextCall(ActionMethod::changeProxy, jsonText(params));
}

QCoro::Task<QString> CoreHandlerInterface::getTraffic(bool onlyStatisticsProxy)
{
    // The flag is sent as a JSON boolean.
    return textCall(ActionMethod::getTraffic, onlyStatisticsProxy);
}

QCoro::Task<QString> CoreHandlerInterface::getTotalTraffic(bool onlyStatisticsProxy)
{
    return textCall(ActionMethod::getTotalTraffic, onlyStatisticsProxy);
}

void CoreHandlerInterface::resetTraffic()
{
    // The returned task is not kept, so neither the answer nor a failure reaches the caller.
    _invoke(ActionMethod::resetTraffic);
}

QCoro::Task<QString> CoreHandlerInterface::asyncTestDelay(QString url, QString proxyName)
{
    Json request = Json::object();
    request["proxy-name"] = proxyName.toStdString();
    // This is the core's own per-test limit; the wait for the reply is kCoreDelayTestTimeout,
    // passed as this call's time-out.
    request["timeout"] = kDelayTestLimitMs;
    request["test-url"] = url.toStdString();
    const CoreReply reply = co_await _invoke(ActionMethod::asyncTestDelay, request.dump(),
                                             timing::kCoreDelayTestTimeout.get());
    if (reply.result)
        co_return replyText(reply);
    // Without an answer the caller still gets a Delay JSON text for this proxy and URL, built with
    // -1, so it parses like a real result.
    co_return QString::fromStdString(Delay{proxyName, url, -1}.toJson().dump());
}

QCoro::Task<bool> CoreHandlerInterface::closeConnections()
{
    return boolCall(ActionMethod::closeConnections);
}

QCoro::Task<QString> CoreHandlerInterface::getExternalProviders()
{
    // Null data: the request carries no argument.
    return textCall(ActionMethod::getExternalProviders, nullptr);
}

QCoro::Task<QString> CoreHandlerInterface::getExternalProvider(QString name)
{
    return textCall(ActionMethod::getExternalProvider, text(name));
}

QCoro::Task<QString> CoreHandlerInterface::updateExternalProvider(QString name)
{
    return errorTextCall(ActionMethod::updateExternalProvider, text(name));
}

QCoro::Task<QString> CoreHandlerInterface::sideLoadExternalProvider(QString providerName,
                                                                    QString data)
{
    Json request = Json::object();
    request["providerName"] = providerName.toStdString();
    request["data"] = data.toStdString();
    return errorTextCall(ActionMethod::sideLoadExternalProvider, request.dump());
}

void CoreHandlerInterface::startLog()
{
    _invoke(ActionMethod::startLog);
}

void CoreHandlerInterface::stopLog()
{
    _invoke(ActionMethod::stopLog);
}

QCoro::Task<bool> CoreHandlerInterface::startListener()
{
    return boolCall(ActionMethod::startListener);
}

QCoro::Task<bool> CoreHandlerInterface::stopListener()
{
    return boolCall(ActionMethod::stopListener);
}

QCoro::Task<QString> CoreHandlerInterface::getMemory()
{
    return textCall(ActionMethod::getMemory, nullptr);
}

QCoro::Task<QString> CoreHandlerInterface::setupConfig(SetupParams params)
{
    // Every group's selection: large enough to keep off the event loop.
    // Built in its own statement: GCC 12 destroys a capturing lambda written inside a co_await
    // expression twice.
    auto encode = [params = std::move(params)] { return jsonText(params); };
    // The lambda owns the moved parameters, so the worker encodes its own copy while this
    // coroutine is suspended.
    QFuture<std::string> encoding = QtConcurrent::run(std::move(encode));
    // Resumes once the worker has finished; the encoded text then goes out like any other
    // error-text call.
    std::string encoded = co_await encoding;
    co_return co_await errorTextCall(ActionMethod::setupConfig, std::move(encoded));
}

QCoro::Task<QString> CoreHandlerInterface::deleteFile(QString path)
{
    return errorTextCall(ActionMethod::deleteFile, text(path));
}

} // namespace ovra
