#pragma once

#include <optional>

#include <QHash>
#include <QMap>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include "common/enum_table.h"
#include "common/fixed_list.h"
#include "core/external_provider.h"
#include "model/group.h"
#include "model/log.h"
#include "model/enums.h"
#include "model/proxy_sort.h"
#include "model/tracker_info.h"
#include "model/traffic.h"

namespace ovra {

OVRA_ENUM(CoreStatus, connecting, connected, disconnected)
// The platform's light or dark setting.
OVRA_ENUM(PlatformBrightness, light, dark)

// Capacities of the runtime lists at launch.
inline constexpr qsizetype kLaunchLogCapacity = 1000;
inline constexpr qsizetype kLaunchRequestCapacity = 1000;
inline constexpr qsizetype kTrafficCapacity = 30;
// Capacity of the log and connection lists after a change of profile.
inline constexpr qsizetype kChangedProfileListCapacity = 500;

// The runtime state the application core reads and writes. The state layer's notifiers build
// from it and write back into it; only the entries this layer uses are here.
struct AppState
{
    bool isInit = false;
    bool backBlock = false;
    QString pageLabel = QStringLiteral("dashboard");
    // Milliseconds the proxy has been started; none while stopped.
    std::optional<qint64> runTime;
    int version = 0;
    FixedList<Traffic> traffics{kTrafficCapacity};
    Traffic totalTraffic;
    bool loading = false;
    CoreStatus coreStatus = CoreStatus::connecting;
    int checkIpNum = 0;
    // The last group list read from the core.
    QList<Group> groups;
    // Test URL → proxy name → delay in ms (none: the core reported none).
    DelayMap delayMap;
    // Raised by every write of `delayMap`: the delay notifier compares it instead of holding a
    // copy of the map, which would make every in-place write copy the whole map.
    quint64 delayRevision = 0;
    QList<ExternalProvider> providers;
    int sortNum = 0;
    FixedList<Log> logs{kLaunchLogCapacity};
    FixedList<TrackerInfo> requests{kLaunchRequestCapacity};
    // Installed applications; nothing fills it.
    QStringList packages;
    // The window's content area and the desktop side bar's width, in logical pixels.
    QSizeF viewSize{0, 0};
    double sideWidth = 0;
    PlatformBrightness brightness = PlatformBrightness::light;
    // The intranet address; none until looked up.
    std::optional<QString> localIp;
    // TUN mode really in force for the running core.
    bool realTunEnable = false;
    // Search text per searchable view, and the single and multiple selection per list.
    QMap<QueryTag, QString> queryMap;
    QHash<QString, QString> selectedItemMap;
    QHash<QString, QSet<QString>> selectedItemsMap;

    // Capped lists compare by identity, everything else by value.
    bool operator==(const AppState &) const = default;
};

// The page the home page shows: `pageLabel` by name, the dashboard for a name it does not know.
inline PageLabel currentPageLabel(const AppState &state)
{
    for (PageLabel candidate : enumValues<PageLabel>()) {
        if (QString::fromStdString(enumName(candidate)) == state.pageLabel)
            return candidate;
    }
    return PageLabel::dashboard;
}

} // namespace ovra
