#pragma once

#include <cstddef>

#include <QList>
#include <QString>

#include "model/clash_config.h"
#include "model/record.h"

// The merge of a profile's parsed configuration with the user's own core settings. Pure: it
// reads only its inputs, so it runs on a background worker.

namespace ovra {

struct ConfigMergeInput
{
    // The profile's configuration, its rules under "rules".
    Json raw = Json::object();
    // The user's core settings with the TUN section as it is sent to the core.
    ClashConfig patch;
    // Rule strings put ahead of everything else (rules the program itself needs).
    QList<QString> leadingRules;
    // The added rules' strings, put ahead of the profile's rules.
    QList<QString> addedRules;
    // The global user agent used when the patch sets none.
    QString packageUserAgent;
    bool appendSystemDns = false;
    bool overrideDns = false;
    QString profilesPath;
    QString profileId;
};

// The configuration the core runs with. Keys already in the profile keep their place; keys it
// lacks follow in a fixed order, and "rules" is always last.
Json mergeRealConfig(ConfigMergeInput input);

// The map with its entries moved into a container with room for `extra` more keys. Adding a key
// to a full ordered map copies every entry (its key cannot be moved, so the whole entry, value
// and all, is copied), which for a large profile costs far more than the merge itself.
Json withRoomForKeys(Json map, std::size_t extra);

// A list of the parts of `text` split at runs of commas, blanks and semicolons when there is
// more than one part; otherwise the text unchanged.
Json splitForm(const QString &text);

// Where the core keeps a downloaded provider's file:
// <profiles>/providers/<profile id>/<kind>/<MD5 of the URL>, with the platform's separators.
QString providerFilePath(const QString &profilesPath, const QString &profileId, const QString &kind,
                         const QString &url);

// The added rules' strings with a "MATCH" target replaced by the target of the profile's last
// MATCH rule, when there is one; otherwise as given.
QList<QString> resolveMatchTargets(const QList<QString> &addedRules, const Json &profileRules);

} // namespace ovra
