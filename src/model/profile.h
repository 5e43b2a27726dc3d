#pragma once

#include <chrono>
#include <optional>

#include <QList>
#include <QString>

#include "model/enums.h"
#include "model/local_date_time.h"
#include "model/record.h"
#include "model/rule.h"
#include "model/subscription_info.h"

namespace ovra {

// Rules added to one profile, and the ids of the profile's own rules switched off.
struct StandardOverwrite
{
    QList<Rule> addedRules;
    QList<QString> disabledRuleIds;

    OVRA_RECORD_DECLARE(StandardOverwrite)
    static auto fields()
    {
        return std::tuple{field("addedRules", &StandardOverwrite::addedRules),
                          field("disabledRuleIds", &StandardOverwrite::disabledRuleIds)};
    }
};

// The user's override script chosen for one profile.
struct ScriptOverwrite
{
    std::optional<QString> scriptId;

    OVRA_RECORD_DECLARE(ScriptOverwrite)
    static auto fields() { return std::tuple{field("scriptId", &ScriptOverwrite::scriptId)}; }
};

// How a profile's configuration is changed before use: added rules or a script.
struct Overwrite
{
    OverwriteType type = OverwriteType::standard;
    StandardOverwrite standardOverwrite;
    ScriptOverwrite scriptOverwrite;

    OVRA_RECORD_DECLARE(Overwrite)
    static auto fields()
    {
        return std::tuple{field("type", &Overwrite::type),
                          field("standardOverwrite", &Overwrite::standardOverwrite),
                          field("scriptOverwrite", &Overwrite::scriptOverwrite)};
    }
};

// The older per-profile rule override, still carried in stored profiles.
struct OverrideRule
{
    OverrideRuleType type = OverrideRuleType::added;
    QList<Rule> overrideRules;
    QList<Rule> addedRules;

    OVRA_RECORD_DECLARE(OverrideRule)
    static auto fields()
    {
        return std::tuple{field("type", &OverrideRule::type),
                          field("overrideRules", &OverrideRule::overrideRules),
                          field("addedRules", &OverrideRule::addedRules)};
    }
};

struct OverrideData
{
    bool enable = false;
    OverrideRule rule;

    OVRA_RECORD_DECLARE(OverrideData)
    static auto fields()
    {
        return std::tuple{field("enable", &OverrideData::enable),
                          field("rule", &OverrideData::rule)};
    }
};

// One proxy configuration the user can switch to. Its configuration lives in a file named after
// `id` (see `profileFileName`).
struct Profile
{
    QString id;
    std::optional<QString> label;
    std::optional<QString> currentGroupName;
    QString url;
    std::optional<LocalDateTime> lastUpdateDate;
    std::chrono::microseconds autoUpdateDuration{0};
    std::optional<SubscriptionInfo> subscriptionInfo;
    bool autoUpdate = true;
    // Group name → proxy the user chose in it.
    OrderedMap<QString> selectedMap;
    OrderedSet<QString> unfoldSet;
    OverrideData overrideData;
    Overwrite overwrite;
    // Set while a download runs; never stored.
    bool isUpdating = false;

    OVRA_RECORD_DECLARE(Profile)
    static auto fields()
    {
        return std::tuple{
            field("id", &Profile::id).required(), field("label", &Profile::label),
            field("currentGroupName", &Profile::currentGroupName),
            // Logs show the address without its query, which may hold a token.
            field("url", &Profile::url).textWith(&urlText),
            field("lastUpdateDate", &Profile::lastUpdateDate),
            field("autoUpdateDuration", &Profile::autoUpdateDuration).required(),
            field("subscriptionInfo", &Profile::subscriptionInfo),
            field("autoUpdate", &Profile::autoUpdate), field("selectedMap", &Profile::selectedMap),
            field("unfoldSet", &Profile::unfoldSet), field("overrideData", &Profile::overrideData),
            field("overwrite", &Profile::overwrite),
            transientField("isUpdating", &Profile::isUpdating)};
    }

    // A new profile for a source URL, updated hourly. Its id is the current time in milliseconds,
    // moved on by one when an earlier id made in this process is not smaller.
    static Profile normal(const QString &url = QString());

private:
    static QString urlText(const QString &url);
};

// The first profile with that id; none for none or when no profile has it.
std::optional<Profile> getProfile(const QList<Profile> &profiles, const std::optional<QString> &id);

// Whether an id can name a file or folder inside the profiles directory without leaving it.
bool isSafeProfileId(const QString &id);

// Throws an `ArgumentError` naming the id unless `isSafeProfileId`; ids come from stored settings
// and deep links, so every use of one as a path goes through here.
const QString &checkedProfileId(const QString &id);

// "<id>.yaml", checked.
QString profileFileName(const QString &id);

} // namespace ovra
