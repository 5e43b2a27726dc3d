#include "state/navigation.h"

#include <cmath>

namespace ovra {

NavigationItemMode navigationLayoutOf(double viewWidth)
{
    // NaN compares false, so it takes the desktop layout.
    return viewWidth <= kMobileNavigationMaxWidth ? NavigationItemMode::mobile
                                                  : NavigationItemMode::desktop;
}

QList<NavigationItem> navigationItems(bool hasProxies, bool loggedIn)
{
    using M = NavigationItemMode;
    const QList<M> both{M::mobile, M::desktop};
    QList<NavigationItem> items;
    items.push_back({QStringLiteral("dashboard"), PageLabel::dashboard, QStringLiteral("dashboard"),
                     QStringLiteral("/dashboard"), true, both});
    items.push_back({QStringLiteral("proxies"), PageLabel::proxies, QStringLiteral("proxies"),
                     QStringLiteral("/proxies"), true, hasProxies ? both : QList<M>{}});
    items.push_back({QStringLiteral("purchase"), PageLabel::purchase, QStringLiteral("purchase"),
                     QStringLiteral("/purchase"), true, both});
    if (loggedIn) {
        items.push_back({QStringLiteral("referer"), PageLabel::referer, QStringLiteral("referer"),
                         QStringLiteral("/referer"), true, both});
    }
    items.push_back({QStringLiteral("userInfo"), PageLabel::userInfo, QStringLiteral("userInfo"),
                     QStringLiteral("/userInfo"), true, both});
    items.push_back({QStringLiteral("tools"), PageLabel::tools, QStringLiteral("tools"),
                     QStringLiteral("/tools"), true, QList<M>{M::desktop, M::mobile}});
    return items;
}

bool navigationHasProxies(bool isInit, bool hasProfiles, bool hasShownGroups)
{
    return isInit ? hasShownGroups : hasProfiles;
}

NavigationItemsState navigationItemsState(bool isInit, bool hasProfiles, bool hasShownGroups,
                                          bool loggedIn)
{
    return {navigationItems(navigationHasProxies(isInit, hasProfiles, hasShownGroups), loggedIn)};
}

NavigationItemsState currentNavigationItemsState(double viewWidth,
                                                 const NavigationItemsState &items)
{
    const NavigationItemMode layout = navigationLayoutOf(viewWidth);
    NavigationItemsState state;
    for (const NavigationItem &item : items.value) {
        if (item.modes.contains(layout))
            state.value.push_back(item);
    }
    return state;
}

MoreToolsSelectorState moreToolsSelectorState(ViewMode viewMode, const NavigationItemsState &items)
{
    MoreToolsSelectorState state;
    for (const NavigationItem &item : items.value) {
        if (!item.modes.contains(NavigationItemMode::more))
            continue;
        if (!item.modes.contains(NavigationItemMode::desktop) || viewMode == ViewMode::mobile)
            state.navigationItems.push_back(item);
    }
    return state;
}

NavigationState navigationState(PageLabel pageLabel, const NavigationItemsState &currentItems,
                                ViewMode viewMode, const std::optional<QString> &locale)
{
    qint64 index = 0;
    for (qsizetype i = currentItems.value.size() - 1; i >= 0; --i) {
        if (currentItems.value[i].label == pageLabel) {
            index = i;
            break;
        }
    }
    return NavigationState{pageLabel, currentItems.value, viewMode, locale, index};
}

DashboardState dashboardState(const AppSettingProps &appSetting, double contentWidth)
{
    return DashboardState{appSetting.dashboardWidgets, contentWidth};
}

double overlayTopOffset()
{
    return kOverlayTopOffset;
}

PageLabel pageLabelOf(const QString &text)
{
    return enumByName<PageLabel>(text.toStdString()).value_or(PageLabel::dashboard);
}

} // namespace ovra
