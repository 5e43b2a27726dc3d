/*
 * Derives the home page's navigation state and label flag from app state, config and login, and
 * passes page, label, width and back actions on. The constructor computes the navigation once and
 * connects each input notifier to update. update recomputes and emits navigationChanged or
 * showLabelsChanged only for the part that differs. The loading flag has its own notifier and is
 * read live. The view width falls back to a width the page sets when no view size is reported.
 */
#include "viewmodel/home/home_view_model.h"

#include "app/app_controller.h"
#include "app/app_state.h"
#include "model/config.h"
#include "common/async.h"
#include "state/derived_notifiers.h"
#include "state/navigation.h"
#include "state/notifiers.h"

namespace ovra {

HomeViewModel::HomeViewModel(const ViewModelContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_showLabels(context.config.appSetting.showLabel)
{
    m_navigation = computeNavigation();
    RuntimeNotifiers &rt = context.notifiers.runtime;
    SettingNotifiers &st = context.notifiers.settings;
    for (Observable *input : std::initializer_list<Observable *>{
             &rt.viewSize, &rt.currentPageLabel, &rt.init, &st.profiles, &st.appSetting,
             &context.derived.currentGroupsState, &context.notifiers.login,
             &context.notifiers.loggedIn})
        connect(input, &Observable::changed, this, &HomeViewModel::update);
    // Loading plays no part in navigation, so it skips update.
    connect(&rt.loading, &Observable::changed, this, &HomeViewModel::loadingChanged);
}

bool HomeViewModel::showLabels() const
{
    return m_context.config.appSetting.showLabel;
}

bool HomeViewModel::loading() const
{
    return m_context.appState.loading;
}

bool HomeViewModel::animateToPage() const
{
    return m_context.config.appSetting.isAnimateToPage;
}

PageLabel HomeViewModel::currentPage() const
{
    return currentPageLabel(m_context.appState);
}

double HomeViewModel::viewWidth() const
{
    const double reported = m_context.appState.viewSize.width();
    // A zero or negative reported width uses the fallback; for example, a reported 0 with fallback
    // 800 gives 800.
    return reported > 0 ? reported : m_fallbackWidth;
}

void HomeViewModel::setFallbackWidth(double width)
{
    if (width == m_fallbackWidth)
        return;
    m_fallbackWidth = width;
    // The layout depends on the width, so a new fallback recomputes the navigation.
    update();
}

NavigationState HomeViewModel::computeNavigation() const
{
    const ViewModelContext &s = m_context;
    // The shared derived value holds the groups shown for the mode; nothing is copied here.
    const bool hasShownGroups = !m_context.derived.currentGroupsState.value().value.isEmpty();
    // The entries offered depend on init, on whether there are profiles or shown groups, and on
    // login.
    const NavigationItemsState items = navigationItemsState(
        s.appState.isInit, !s.config.profiles.isEmpty(), hasShownGroups, s.isLoggedIn());
    const double width = viewWidth();
    return ovra::navigationState(currentPage(), currentNavigationItemsState(width, items),
                                 viewModeForWidth(width), s.config.appSetting.locale);
}

void HomeViewModel::update()
{
    NavigationState next = computeNavigation();
    const bool labels = showLabels();
    const bool navigationDiffers = !(next == m_navigation);
    const bool labelsDiffer = labels != m_showLabels;
    // Both are stored before any signal, so handlers read the new values.
    m_navigation = std::move(next);
    m_showLabels = labels;
    if (navigationDiffers)
        emit navigationChanged();
    if (labelsDiffer)
        emit showLabelsChanged();
}

void HomeViewModel::selectPage(PageLabel label)
{
    m_context.toPage(label);
}

void HomeViewModel::toggleLabels()
{
    // Flipped through the settings notifier; its change notification runs update, which emits
    // showLabelsChanged.
    m_context.notifiers.settings.appSetting.updateState([](AppSettingProps props) {
        props.showLabel = !props.showLabel;
        return props;
    });
}

void HomeViewModel::setSideWidth(double width)
{
    m_context.notifiers.runtime.sideWidth.setValue(width);
}

void HomeViewModel::backOrExit()
{
    // Without a controller the back action does nothing.
    if (AppController *controller = m_context.appController())
        runDetached(controller->handleBackOrExit(), QStringLiteral("handleBackOrExit"));
}

} // namespace ovra
