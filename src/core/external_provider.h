/*
 * Declares the record for a proxy or rule provider as the core reports it, and the reader for its
 * subscription information. The field table binds the core's hyphenated keys (subscription-info,
 * vehicle-type, update-at) to members and gives each of them a second name through named.
 * Subscription info goes through the two static hooks, so it is converted to and from the core's
 * capitalised keys rather than read as a plain record.
 */
#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

#include "model/local_date_time.h"
#include "model/record.h"
#include "model/subscription_info.h"

namespace ovra {

// The core's subscription information object ("Upload", "Download", "Total", "Expire", each
// truncated to an integer, 0 when absent); none for none.
std::optional<SubscriptionInfo> subscriptionInfoFromCore(const std::optional<Json> &object);

// One proxy or rule provider as the core reports it.
struct ExternalProvider
{
    QString name;
    QString type;
    std::optional<QString> path;
    int count = 0;
    std::optional<SubscriptionInfo> subscriptionInfo;
    bool isUpdating = false;
    QString vehicleType;
    QDateTime updateAt;

    OVRA_RECORD(ExternalProvider)
    static auto fields()
    {
        // name, type, count, vehicle-type and update-at are marked required; path,
        // subscription-info and isUpdating are not.
        return std::tuple{
            field("name", &ExternalProvider::name).required(),
            field("type", &ExternalProvider::type).required(),
            field("path", &ExternalProvider::path),
            field("count", &ExternalProvider::count).required(),
            field("subscription-info", &ExternalProvider::subscriptionInfo)
                .named("subscriptionInfo")
                .readWith(&readSubscriptionInfo)
                .writeWith(&writeSubscriptionInfo),
            field("isUpdating", &ExternalProvider::isUpdating),
            field("vehicle-type", &ExternalProvider::vehicleType).named("vehicleType").required(),
            field("update-at", &ExternalProvider::updateAt).named("updateAt").required()};
    }

private:
    // The hook receives a Json value while subscriptionInfoFromCore takes an optional one; a JSON
    // null still yields none there.
    static std::optional<SubscriptionInfo> readSubscriptionInfo(const Json &json)
    {
        return subscriptionInfoFromCore(json);
    }
    // Writes none as JSON null, and otherwise an object holding all four capitalised core keys,
    // including those read as absent.
    static Json writeSubscriptionInfo(const std::optional<SubscriptionInfo> &info);
};

} // namespace ovra
