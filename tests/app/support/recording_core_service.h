#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QStringList>

#include "common/enum_table.h"
#include "core/core_service.h"

namespace ovra::test {

// The real core link to the stand-in core, noting the method and time of every request it sends
// and how many are still unanswered.
class RecordingCoreService : public CoreService
{
public:
    using CoreService::CoreService;
    QStringList methods;
    QList<qint64> times;
    QElapsedTimer clock;
    int pending = 0;

    QCoro::Task<CoreReply> _invoke(ActionMethod method, Json data,
                                   std::optional<timing::Millis> timeout) override
    {
        if (!clock.isValid())
            clock.start();
        methods << QString::fromStdString(std::string(enumName(method)));
        times << clock.elapsed();
        ++pending;
        auto call = CoreService::_invoke(method, std::move(data), timeout);
        try {
            CoreReply reply = co_await std::move(call);
            --pending;
            co_return reply;
        } catch (...) {
            --pending;
            throw;
        }
    }

    int count(const QString &method) const { return int(methods.count(method)); }
    // Times of the requests of this method, from the index on.
    QList<qint64> timesOf(const QString &method, qsizetype from = 0) const
    {
        QList<qint64> result;
        for (qsizetype i = from; i < methods.size(); ++i) {
            if (methods[i] == method)
                result << times[i];
        }
        return result;
    }
};

// A one-group profile whose proxy points at a loopback port nothing listens on.
inline const QByteArray kStandinProfile =
    "mode: rule\n"
    "proxies:\n"
    "  - {name: near, type: ss, server: 127.0.0.1, port: 9, cipher: aes-128-gcm, password: x}\n"
    "proxy-groups:\n"
    "  - {name: Proxy, type: select, proxies: [near, DIRECT]}\n"
    "rules:\n"
    "  - MATCH,Proxy\n";

} // namespace ovra::test
