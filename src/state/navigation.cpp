/*
 * Pure functions that turn store flags and the view width into navigation entries, the tools
 * page's extra entries and the current page index. navigationItemsState builds the full list,
 * currentNavigationItemsState and moreToolsSelectorState filter it, and navigationState finds the
 * page in the filtered list.
 */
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
    // Description and path stay empty.
    const auto item = [](PageLabel label, QList<M> modes) {
        return NavigationItem{label, QString(), QString(), std::move(modes)};
    };
    items.push_back(item(PageLabel::dashboard, both));
    // Without proxies the entry stays in the list but has no modes, so every layout filter drops
    // it.
    items.push_back(item(PageLabel::proxies, hasProxies ? both : QList<M>{}));
    items.push_back(item(PageLabel::purchase, both));
    if (loggedIn)
        items.push_back(item(PageLabel::referer, both));
    items.push_back(item(PageLabel::userInfo, both));
    // These are the same modes as the other entries in a different order; contains() ignores
    // order.
    items.push_back(item(PageLabel::tools, {M::desktop, M::mobile}));
    return items;
}

bool navigationHasProxies(bool isInit, bool hasProfiles, bool hasShownGroups)
{
    // Example: before init, with profiles but no groups, the entry shows; after init the same
    // inputs hide it.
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
    // Example: width 600 gives mobile and 600.5 gives desktop; kept entries stay in their original
    // order.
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
        // An entry with both the more and desktop modes shows here only in the mobile view mode;
        // one with more alone shows in every view mode.
        if (!item.modes.contains(NavigationItemMode::desktop) || viewMode == ViewMode::mobile)
            state.navigationItems.push_back(item);
    }
    return state;
}

NavigationState navigationState(PageLabel pageLabel, const NavigationItemsState &currentItems,
                                ViewMode viewMode, const std::optional<QString> &locale)
{
    qint64 index = 0;
    // The search runs from the end, so the last matching entry wins; a page absent from the
    // current list, such as proxies without groups, leaves the index at 0.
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
    // The text is matched against the enum table's names; a miss yields dashboard rather than an
    // error.
    return enumByName<PageLabel>(text.toStdString()).value_or(PageLabel::dashboard);
}

} // namespace ovra
