// Updating and side-loading external providers.

#include "handlers.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrl>

#include "delay_probe.h"
#include "home_files.h"

namespace ovra::standin {
namespace {

// Milliseconds, scaled like every other delay before it is used as the transfer timeout.
constexpr Millis kDownloadLimit{15000};

// "upload=1; download=2; total=3; expire=4" as the core reports it.
json subscriptionInfo(const QByteArray &header)
{
    // An absent header gives null rather than an object of zeros.
    if (header.isEmpty())
        return nullptr;
    json info = json::object();
    const std::pair<const char *, const char *> keys[] = {
        {"upload", "Upload"}, {"download", "Download"}, {"total", "Total"}, {"expire", "Expire"}};
    for (const auto &[from, to] : keys) {
        // Each key must start the header or follow a ';', so "xupload=5" is not read as upload,
        // and a missing key becomes 0. For example, "upload=1; download=2" gives Upload 1,
        // Download 2, Total 0, Expire 0.
        const QRegularExpression re(QStringLiteral("(?:^|;)\\s*%1\\s*=\\s*(\\d+)").arg(from));
        const auto match = re.match(QString::fromLatin1(header));
        info[to] = match.hasMatch() ? match.captured(1).toLongLong() : 0;
    }
    return info;
}

std::string storeContent(const QString &homeDir, ProviderInfo &provider, const QByteArray &bytes)
{
    // The provider must accept the content first; rejected content is neither written to disk nor
    // stamped.
    if (const std::string error = provider.takeContent(bytes.toStdString()); !error.empty())
        return error;
    // A file is written only for a provider with a path. On a write error, updatedAt keeps its old
    // value.
    if (provider.path) {
        if (const std::string error = writeBelow(homeDir, *provider.path, bytes); !error.empty())
            return provider.name + ": " + error;
    }
    provider.updatedAt = QDateTime::currentDateTimeUtc();
    return {};
}

} // namespace

// Answers through reply with "" on success. A File provider reloads from disk, an HTTP provider
// downloads its URL, and any other vehicle is only reported as loaded.
void CoreHandlers::updateProvider(const std::string &name, const Reply &reply)
{
    ProviderInfo *provider = m_state.model.provider(name);
    if (!provider) {
        reply({json("provider " + name + " not found")});
        return;
    }
    if (provider->vehicle == "File") {
        if (const std::string error = provider->loadFromDisk(); !error.empty()) {
            reply({json(error)});
            return;
        }
        providerLoaded(name);
        reply({json("")});
        return;
    }
    if (provider->vehicle != "HTTP") {
        providerLoaded(name);
        reply({json("")});
        return;
    }
    const QUrl url(QString::fromStdString(provider->url));
    // Unless dialAnyHost is set, downloads go only to loopback hosts.
    if (!m_faults.dialAnyHost && !isLoopbackHost(url.host())) {
        reply({json(name + ": the stand-in core downloads only from loopback addresses")});
        return;
    }
    QNetworkRequest request(url);
    // setTransferTimeout aborts a download that makes no progress for that long.
    request.setTransferTimeout(static_cast<int>(scaled(kDownloadLimit).count()));
    QNetworkReply *download = m_network.get(request);
    // The lambda captures the name, not the pointer, and looks the provider up again, since the
    // model may no longer hold it when the download ends.
    connect(download, &QNetworkReply::finished, this, [this, download, name, reply] {
        // deleteLater, because the reply is still emitting its finished signal.
        download->deleteLater();
        ProviderInfo *target = m_state.model.provider(name);
        if (!target) {
            reply({json("provider " + name + " not found")});
            return;
        }
        if (download->error() != QNetworkReply::NoError) {
            reply({json(name + ": " + download->errorString().toStdString())});
            return;
        }
        // The header is applied only after the content is stored. A response without it keeps the
        // earlier subscription info.
        const QByteArray info = download->rawHeader("subscription-userinfo");
        if (const std::string error = storeContent(m_state.homeDir, *target, download->readAll());
            !error.empty()) {
            reply({json(error)});
            return;
        }
        if (!info.isEmpty())
            target->subscriptionInfo = subscriptionInfo(info);
        providerLoaded(name);
        reply({json("")});
    });
}

// Both providerName and data must be texts. Unlike updateProvider, this ignores the vehicle and
// URL and stores the given text directly.
std::string CoreHandlers::sideLoadProvider(const json &params)
{
    const auto nameIt = params.find("providerName");
    const auto dataIt = params.find("data");
    if (nameIt == params.end() || !nameIt->is_string() || dataIt == params.end() ||
        !dataIt->is_string())
        return "invalid side-load parameters";
    const std::string name = nameIt->get<std::string>();
    ProviderInfo *provider = m_state.model.provider(name);
    if (!provider)
        return "provider " + name + " not found";
    const std::string error = storeContent(m_state.homeDir, *provider,
                                           QByteArray::fromStdString(dataIt->get<std::string>()));
    if (!error.empty())
        return error;
    providerLoaded(name);
    return {};
}

} // namespace ovra::standin
