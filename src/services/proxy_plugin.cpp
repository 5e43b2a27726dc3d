/*
 * Forwards proxy start and stop to a replaceable platform object, by default the "proxy" channel,
 * whose replies become an optional flag. The process-wide ProxyPlugin from proxy() creates the
 * channel object on first use. setPlatform can swap it, and given null it makes the next call
 * create a fresh channel object.
 */
#include "services/proxy_plugin.h"

#include <QVariant>

#include "platform/system_proxy.h"

namespace ovra {
namespace {

// An invalid or null reply becomes no value, so callers can tell "no answer" from false; any other
// reply goes through QVariant::toBool.
std::optional<bool> answerOf(const QVariant &answer)
{
    if (!answer.isValid() || answer.isNull())
        return std::nullopt;
    return answer.toBool();
}

} // namespace

std::optional<bool> MethodChannelProxy::startProxy(int port, const QStringList &bypassDomain)
{
    QVariantList bypass;
    for (const QString &pattern : bypassDomain)
        bypass << pattern;
    // An empty list still travels as a list: the native side replaces the bypass list with it.
    const QVariantMap arguments{{QStringLiteral("port"), port},
                                {QStringLiteral("bypassDomain"), bypass}};
    return answerOf(systemProxy()->invokeMethod(QStringLiteral("StartProxy"), arguments));
}

std::optional<bool> MethodChannelProxy::stopProxy()
{
    return answerOf(systemProxy()->invokeMethod(QStringLiteral("StopProxy"), QVariant()));
}

std::optional<bool> ProxyPlugin::startProxy(int port, const QStringList &bypassDomain)
{
    return platform().startProxy(port, bypassDomain);
}

std::optional<bool> ProxyPlugin::stopProxy()
{
    return platform().stopProxy();
}

void ProxyPlugin::setPlatform(std::shared_ptr<ProxyPlatform> platform)
{
    m_platform = std::move(platform);
}

ProxyPlatform &ProxyPlugin::platform()
{
    if (!m_platform)
        m_platform = std::make_shared<MethodChannelProxy>();
    return *m_platform;
}

ProxyPlugin &proxy()
{
    static ProxyPlugin instance;
    return instance;
}

} // namespace ovra
