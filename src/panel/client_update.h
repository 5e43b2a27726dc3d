#pragma once

#include <QString>

#include "model/record.h"
#include "panel/panel_json.h"

namespace ovra {

// One platform's release in the update manifest; every key is required and strictly typed.
struct PlatformUpdate
{
    qint64 buildNumber = 0;
    QString version;
    QString downloadUrl;
    QString size; // a display text
    QString releaseNotes;
    QString hash;

    OVRA_RECORD(PlatformUpdate)
    static auto fields()
    {
        using R = PlatformUpdate;
        return std::tuple{
            field("buildNumber", &R::buildNumber).readWith(&panel_json::strictInt).required(),
            field("version", &R::version).required(),
            field("downloadUrl", &R::downloadUrl).required(),
            field("size", &R::size).required(),
            field("releaseNotes", &R::releaseNotes).required(),
            field("hash", &R::hash).required()};
    }
};

// The update manifest: {"platforms": {name: release}}, in the manifest's order. One bad entry
// fails the whole read, whichever platform it describes.
struct ClientUpdate
{
    OrderedMap<PlatformUpdate> platforms;

    OVRA_RECORD(ClientUpdate)
    static auto fields()
    {
        return std::tuple{field("platforms", &ClientUpdate::platforms).required()};
    }

    // The entry this client reads.
    const PlatformUpdate *windows() const { return platforms.find(QStringLiteral("windows")); }
};

} // namespace ovra
