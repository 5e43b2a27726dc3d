#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "model/enums.h"
#include "model/record.h"

namespace ovra {

// One entry of a group as the core reports it: a proxy, or a group standing in another group.
struct Proxy
{
    QString name;
    // The core's type word; for a group entry the group type's name ("URLTest").
    QString type;
    std::optional<QString> now;

    OVRA_RECORD_DECLARE(Proxy)
    static auto fields()
    {
        return std::tuple{field("name", &Proxy::name).required(),
                          field("type", &Proxy::type).required(), field("now", &Proxy::now)};
    }
};

// A proxy group as the core reports it.
struct Group
{
    GroupType type = GroupType::Selector;
    QList<Proxy> all;
    std::optional<QString> now;
    std::optional<bool> hidden;
    std::optional<QString> testUrl;
    QString icon;
    QString name;

    OVRA_RECORD_DECLARE(Group)
    static auto fields()
    {
        return std::tuple{field("type", &Group::type).required(),
                          field("all", &Group::all),
                          field("now", &Group::now),
                          field("hidden", &Group::hidden),
                          field("testUrl", &Group::testUrl),
                          field("icon", &Group::icon),
                          field("name", &Group::name).required()};
    }
};

} // namespace ovra
