/*
 * Binds the proxies page to the shared notifiers. The constructor gives the ProxiesModel the
 * stored selections, the page's search text and the mode's groups, then subscribes to changes in
 * groups, mode, selections, delays, style, columns, unfolded groups, profile, window size,
 * providers and page. While the page is inactive, group, selection and delay changes only set
 * dirty flags, and setActive(true) replays them. Card presses, unfolds and current-group changes
 * go out through the app controller's group selection and come back through the notifiers.
 */
#include "viewmodel/proxies/proxies_view_model.h"

#include <QPointer>

#include "app/app_controller.h"
#include "app/group_selection.h"
#include "app/app_state.h"
#include "model/config.h"
#include "l10n/app_localizations.h"
#include "state/derived_notifiers.h"
#include "state/notifiers.h"

namespace ovra {

ProxiesViewModel::ProxiesViewModel(const ViewModelContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_notifiers(context.notifiers)
    , m_derived(context.derived)
    , m_model(new ProxiesModel(context.config, context.appState, this))
    , m_type(context.config.proxiesStyle.type)
    , m_hasProviders(!context.appState.providers.isEmpty())
    , m_mobile(context.notifiers.runtime.isMobileView.value())
{
    RuntimeNotifiers &rt = m_notifiers.runtime;
    SettingNotifiers &st = m_notifiers.settings;
    m_model->setSelectedMap(m_derived.selectedMap.value());
    m_model->setQuery(rt.query(QueryTag::proxies).value());
    applyGroups();

    // Used by both the groups and the config notifier, because the mode in the config decides
    // which groups groupsOfMode keeps, so either change reloads the groups.
    const auto groupsChanged = [this] {
        if (m_active)
            applyGroups();
        else
            m_groupsDirty = true;
    };
    connect(&rt.groups, &Observable::changed, this, groupsChanged);
    connect(&st.patchClashConfig, &Observable::changed, this, groupsChanged);
    connect(&m_derived.selectedMap, &Observable::changed, this, [this] {
        if (m_active)
            applySelections();
        else
            m_selectionsDirty = true;
    });
    // Delays are not recomputed here: delaysChanged compares each proxy's delay with the one last
    // signalled, so a hidden page only needs the flag.
    connect(&rt.delayDataSource, &Observable::changed, this, [this] {
        if (m_active)
            m_model->delaysChanged();
        else
            m_delaysDirty = true;
    });
    connect(&st.appSetting, &Observable::changed, this, [this] {
        // The application's test URL decides which delays the cards show.
        if (m_active)
            m_model->delaysChanged();
        else
            m_delaysDirty = true;
    });
    // Every style change repaints and remeasures; typeChanged fires only when the layout type
    // differs from m_type, the last one announced.
    connect(&st.proxiesStyleSetting, &Observable::changed, this, [this] {
        emit styleChanged();
        emit geometryChanged();
        if (style().type != m_type) {
            m_type = style().type;
            emit typeChanged();
        }
    });
    connect(&m_derived.proxiesColumns, &Observable::changed, this,
            &ProxiesViewModel::columnsChanged);
    // Fills m_unfolded before the first isUnfolded lookup; the handler below rehashes before
    // emitting, so listeners already see the new set.
    hashUnfoldSet();
    connect(&m_derived.unfoldSet, &Observable::changed, this, [this] {
        hashUnfoldSet();
        emit unfoldChanged();
    });
    connect(&m_derived.currentProfile, &Observable::changed, this,
            [this] { emit currentGroupChanged(); });
    // The notifier may fire without a real change; mobileChanged is emitted only when the value
    // actually flips.
    connect(&rt.isMobileView, &Observable::changed, this, [this] {
        const bool mobile = m_notifiers.runtime.isMobileView.value();
        if (mobile == m_mobile)
            return;
        m_mobile = mobile;
        emit mobileChanged();
    });
    // The profile id is part of every scroll key, so all keys change with it.
    connect(&st.currentProfileId, &Observable::changed, this, &ProxiesViewModel::scrollKeyChanged);
    connect(&rt.providers, &Observable::changed, this, [this] {
        const bool has = !m_context.appState.providers.isEmpty();
        if (has == m_hasProviders)
            return;
        m_hasProviders = has;
        emit hasProvidersChanged();
    });
    listen(
        rt.currentPageLabel,
        [this](const std::optional<QString> &, const QString &next) {
            // The previous label is ignored, so a move between two other pages emits pageLeft as
            // well.
            if (next != QStringLiteral("proxies"))
                emit pageLeft();
        },
        false, this);
}

const ProxiesStyle &ProxiesViewModel::style() const
{
    return m_context.config.proxiesStyle;
}

void ProxiesViewModel::updateStyle(const std::function<ProxiesStyle(ProxiesStyle)> &fn)
{
    m_notifiers.settings.proxiesStyleSetting.updateState(fn);
}

int ProxiesViewModel::columns() const
{
    // Clamped so the grid never has fewer than one column: a derived 0 or -2 gives 1.
    return int(std::max<qint64>(1, m_derived.proxiesColumns.value()));
}

bool ProxiesViewModel::hasProviders() const
{
    return m_hasProviders;
}

void ProxiesViewModel::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    if (!active)
        return;
    // A pending group reload covers the rest: selections are read again right here before the rows
    // are rebuilt, so the selection and delay flags are dropped too and nothing else runs.
    if (m_groupsDirty) {
        m_groupsDirty = false;
        m_selectionsDirty = false;
        m_delaysDirty = false;
        m_model->setSelectedMap(m_derived.selectedMap.value());
        applyGroups();
        return;
    }
    // A pending selection update also clears the delay flag, so delaysChanged is not called after
    // applySelections.
    if (m_selectionsDirty) {
        m_selectionsDirty = false;
        m_delaysDirty = false;
        applySelections();
    }
    if (m_delaysDirty) {
        m_delaysDirty = false;
        m_model->delaysChanged();
    }
}

void ProxiesViewModel::applyGroups()
{
    m_model->setGroups(
        groupsOfMode(m_context.config.patchClashConfig.mode, m_context.appState.groups));
}

void ProxiesViewModel::applySelections()
{
    m_model->setSelectedMap(m_derived.selectedMap.value());
}

void ProxiesViewModel::setQuery(const QString &query)
{
    m_notifiers.runtime.query(QueryTag::proxies).setValue(query);
    m_model->setQuery(query);
}

std::optional<QString> ProxiesViewModel::currentGroupName() const
{
    const std::optional<Profile> &profile = m_derived.currentProfile.value();
    // nullopt both when there is no current profile and when the profile has no current group.
    return profile ? profile->currentGroupName : std::nullopt;
}

void ProxiesViewModel::setCurrentGroupName(const QString &name)
{
    if (AppController *controller = m_context.appController())
        controller->groupSelection().updateCurrentGroupName(name);
}

QString ProxiesViewModel::scrollKey(const QString &groupName) const
{
    const std::optional<QString> &id = m_context.config.currentProfileId;
    // For profile id "p1" and group "Proxy" this gives "p1_proxiesTabList_Proxy"; without a
    // profile, "null_proxiesTabList_Proxy".
    return (id ? *id : QStringLiteral("null")) + QStringLiteral("_proxiesTabList_") + groupName;
}

const OrderedSet<QString> &ProxiesViewModel::unfoldSet() const
{
    return m_derived.unfoldSet.value();
}

void ProxiesViewModel::hashUnfoldSet()
{
    // Looked up for every group on each rebuild and header paint; the ordered set walks them all.
    const OrderedSet<QString> &set = unfoldSet();
    // Cleared first so that names removed from the ordered set do not stay in the hash.
    m_unfolded.clear();
    m_unfolded.reserve(qsizetype(set.size()));
    for (const QString &name : set)
        m_unfolded.insert(name);
}

void ProxiesViewModel::toggleUnfold(const QString &groupName)
{
    OrderedSet<QString> set = unfoldSet();
    // A failed remove means the group was folded, so inserting it unfolds it; the whole set is
    // then written back.
    if (!set.remove(groupName))
        set.insert(groupName);
    if (AppController *controller = m_context.appController())
        controller->groupSelection().updateCurrentUnfoldSet(set);
}

void ProxiesViewModel::changeProxy(const QString &groupName, const QString &proxyName)
{
    AppController *controller = m_context.appController();
    const int row = m_model->groupRow(groupName);
    // groupRow only finds shown groups, so a group hidden by the search or the mode is ignored, as
    // is a call without a controller.
    if (!controller || row < 0)
        return;
    const GroupType type = m_model->group(row).type;
    if (type != GroupType::Selector && type != GroupType::URLTest && type != GroupType::Fallback) {
        m_context.messages.showNotifier(appLocalizations.notSelectedTip());
        return;
    }
    QString name = proxyName;
    // In a group where the core picks, pressing the stored pin again sends an empty name, which
    // unpins it; pressing any other proxy pins that one.
    if (isComputedSelected(type)) {
        const QString *stored = m_model->selectedMap().find(groupName);
        if (stored && *stored == name)
            name = QString();
    }
    // The stored map changes at once so the cards update; the core gets the choice only through
    // the debounced call.
    controller->groupSelection().updateCurrentSelectedMap(groupName, name);
    controller->groupSelection().changeProxyDebounce(groupName, name);
}

void ProxiesViewModel::testProxy(const QString &groupName, const QString &proxyName)
{
    const int row = m_model->groupRow(groupName);
    const std::optional<QString> testUrl =
        row >= 0 ? m_model->group(row).testUrl : std::optional<QString>();
    runDetached(proxyDelayTest(m_context, proxyName, testUrl), QStringLiteral("proxyDelayTest"));
}

QCoro::Task<> ProxiesViewModel::testGroup(QString groupName)
{
    // Second call for a group already testing returns at once, before touching the set or
    // emitting.
    if (m_testing.contains(groupName))
        co_return;
    const int row = m_model->groupRow(groupName);
    // shownProxyNames follows the search, so a search narrows the test to matching proxies.
    const QStringList names = row >= 0 ? m_model->shownProxyNames(row) : QStringList();
    const std::optional<QString> testUrl =
        row >= 0 ? m_model->group(row).testUrl : std::optional<QString>();
    m_testing.insert(groupName);
    emit testingChanged(groupName);
    // The view model may be destroyed during the await; self is then null and m_testing is not
    // touched.
    QPointer<ProxiesViewModel> self(this);
    // The test itself never throws; the flag comes back whatever happens.
    co_await delayTest(m_context, names, testUrl);
    if (!self)
        co_return;
    m_testing.remove(groupName);
    emit testingChanged(groupName);
}

QCoro::Task<> ProxiesViewModel::testCurrentGroup()
{
    const std::optional<QString> name = currentGroupName();
    // A current group that is not shown (or none at all) falls back to an empty test.
    if (name && m_model->groupRow(*name) >= 0)
        co_await testGroup(*name);
    else
        co_await delayTest(m_context, {}, std::nullopt);
}

void ProxiesViewModel::setTextHeights(const TextHeights &heights)
{
    // Equal heights change no geometry, so nothing is emitted.
    if (heights == m_heights)
        return;
    m_heights = heights;
    emit geometryChanged();
}

double ProxiesViewModel::scrollToSelectedOffset(const QString &groupName) const
{
    const int row = m_model->groupRow(groupName);
    const QStringList names = row >= 0 ? m_model->shownProxyNames(row) : QStringList();
    // The selection may be nullopt, and only the shown names are passed, so the offset follows the
    // searched grid.
    return getScrollToSelectedOffset(m_model->selectedProxyName(groupName), names, columns(),
                                     itemHeight());
}

} // namespace ovra
