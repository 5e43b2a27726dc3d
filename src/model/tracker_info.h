/*
 * Describes the connections the core tracks, as records read from and written to JSON. TrackerInfo
 * nests a Metadata record holding the connection's endpoints and process. Both declare their
 * record members here, and tracker_info.cpp defines them. Each field table uses the member's own
 * name as its JSON key.
 */
#pragma once

#include <cstdint>
#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>

#include "model/enums.h"
#include "model/local_date_time.h"
#include "model/record.h"

namespace ovra {

// What the core knows of a connection. Ports are texts, as the core sends them.
struct Metadata
{
    std::int64_t uid = 0;
    QString network;
    // IPs and ports are plain texts; nothing here checks their form.
    QString sourceIP;
    QString sourcePort;
    QString destinationIP;
    QString destinationPort;
    QString host;
    // Optional, so having no mode stays distinct from every DnsMode value.
    std::optional<DnsMode> dnsMode;
    QString process;
    QString processPath;
    QString remoteDestination;
    QList<QString> sourceGeoIP;
    QList<QString> destinationGeoIP;
    QString destinationIPASN;
    QString sourceIPASN;
    QString specialRules;
    QString specialProxy;

    OVRA_RECORD_DECLARE(Metadata)
    static auto fields()
    {
        // None of these entries carries the required flag, unlike most of TrackerInfo's.
        return std::tuple{field("uid", &Metadata::uid),
                          field("network", &Metadata::network),
                          field("sourceIP", &Metadata::sourceIP),
                          field("sourcePort", &Metadata::sourcePort),
                          field("destinationIP", &Metadata::destinationIP),
                          field("destinationPort", &Metadata::destinationPort),
                          field("host", &Metadata::host),
                          field("dnsMode", &Metadata::dnsMode),
                          field("process", &Metadata::process),
                          field("processPath", &Metadata::processPath),
                          field("remoteDestination", &Metadata::remoteDestination),
                          field("sourceGeoIP", &Metadata::sourceGeoIP),
                          field("destinationGeoIP", &Metadata::destinationGeoIP),
                          field("destinationIPASN", &Metadata::destinationIPASN),
                          field("sourceIPASN", &Metadata::sourceIPASN),
                          field("specialRules", &Metadata::specialRules),
                          field("specialProxy", &Metadata::specialProxy)};
    }
};

// One connection the core tracks.
struct TrackerInfo
{
    QString id;
    std::int64_t upload = 0;
    std::int64_t download = 0;
    // UTC when the core's text carries a zone, as it does.
    QDateTime start;
    // A nested record, compared along with the other members by the defaulted equality.
    Metadata metadata;
    QList<QString> chains;
    QString rule;
    QString rulePayload;
    // Optional, so a missing speed stays apart from a measured 0.
    std::optional<std::int64_t> downloadSpeed;
    std::optional<std::int64_t> uploadSpeed;

    OVRA_RECORD_DECLARE(TrackerInfo)
    static auto fields()
    {
        // Six entries are required: id, start, metadata, chains, rule and rulePayload. The byte
        // counts and speeds are not.
        return std::tuple{field("id", &TrackerInfo::id).required(),
                          field("upload", &TrackerInfo::upload),
                          field("download", &TrackerInfo::download),
                          field("start", &TrackerInfo::start).required(),
                          field("metadata", &TrackerInfo::metadata).required(),
                          field("chains", &TrackerInfo::chains).required(),
                          field("rule", &TrackerInfo::rule).required(),
                          field("rulePayload", &TrackerInfo::rulePayload).required(),
                          field("downloadSpeed", &TrackerInfo::downloadSpeed),
                          field("uploadSpeed", &TrackerInfo::uploadSpeed)};
    }
};

} // namespace ovra
