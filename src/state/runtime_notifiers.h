#pragma once

#include <map>
#include <memory>
#include <optional>

#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include "core/delay.h"
#include "state/app_state_record.h"
#include "state/notifier.h"

namespace ovra {

// Capped lists: an append makes a new list object over the same items, so it counts as a
// change; the list the previous state held shows the new item as well.
class Logs : public AppStateNotifier<&AppState::logs>
{
public:
    using FieldNotifier::FieldNotifier;
    void addLog(Log log);
};

class Requests : public AppStateNotifier<&AppState::requests>
{
public:
    using FieldNotifier::FieldNotifier;
    void addRequest(TrackerInfo info);
};

class Traffics : public AppStateNotifier<&AppState::traffics>
{
public:
    using FieldNotifier::FieldNotifier;
    void addTraffic(Traffic traffic);
    void clear();
};

// The core's external providers.
class Providers : public AppStateNotifier<&AppState::providers>
{
public:
    using FieldNotifier::FieldNotifier;
    // Replaces the stored provider of the same name; never appends (a provider that is not in
    // the list waits for the next whole-list refresh). Nothing for none.
    void setProvider(const std::optional<ExternalProvider> &provider);
};

// A counter whose every new value is a request (a group sort, an IP check).
template <auto Field> class CounterNotifier : public AppStateNotifier<Field>
{
public:
    using Base = AppStateNotifier<Field>;
    using Base::Base;
    // Raises the count by one; returns the count before.
    auto add()
    {
        const auto old = this->value();
        this->setValue(old + 1);
        return old;
    }
};

// The busy indicator: once shown, it stays at least kLoadingMinimum, and a delayed hide never
// hides an indicator that a newer start showed.
class Loading : public AppStateNotifier<&AppState::loading>
{
public:
    explicit Loading(GlobalState &store, QObject *parent = nullptr);

    void start();
    void stop();

private:
    static qint64 nowMicros();

    std::optional<qint64> m_lastStart;
    QPointer<QTimer> m_pendingStop;
};

// Delay results: test URL → proxy name → delay. Follows the store's delay revision instead of
// keeping a copy of the map, so writes in place stay in place.
class DelayDataSource : public Notifier
{
public:
    using ValueType = DelayMap;

    explicit DelayDataSource(GlobalState &store, QObject *parent = nullptr);

    const DelayMap &value() const { return m_store.appState.delayMap; }
    void setValue(DelayMap next);
    // Stores the result; nothing when that delay is already stored.
    void setDelay(const Delay &delay);

protected:
    void sync() override;

private:
    quint64 m_seenRevision = 0;
};

using RealTunEnable = AppStateNotifier<&AppState::realTunEnable>;
using SystemBrightness = AppStateNotifier<&AppState::brightness>;
using TotalTraffic = AppStateNotifier<&AppState::totalTraffic>;
using LocalIp = AppStateNotifier<&AppState::localIp>;
using RunTime = AppStateNotifier<&AppState::runTime>;
using ViewSize = AppStateNotifier<&AppState::viewSize>;
using SideWidth = AppStateNotifier<&AppState::sideWidth>;
using Init = AppStateNotifier<&AppState::isInit>;
using CurrentPageLabel = AppStateNotifier<&AppState::pageLabel>;
using SortNum = CounterNotifier<&AppState::sortNum>;
using CheckIpNum = CounterNotifier<&AppState::checkIpNum>;
using BackBlock = AppStateNotifier<&AppState::backBlock>;
using Version = AppStateNotifier<&AppState::version>;
using Groups = AppStateNotifier<&AppState::groups>;
using CoreStatusNotifier = AppStateNotifier<&AppState::coreStatus>;

// One entry of a map field of the runtime state, e.g. the search text of one tag. An absent key
// reads as the empty value. `KeepEmpty`: an empty value stays as an entry, else it removes the
// key. Compares by value.
template <auto MapField, class Key, class V, bool KeepEmpty>
class MapEntryNotifier : public Notifier
{
public:
    using ValueType = V;

    MapEntryNotifier(GlobalState &store, Key key, QObject *parent = nullptr)
        : Notifier(store, parent)
        , m_key(std::move(key))
        , m_seen(value())
    {}

    const Key &key() const { return m_key; }

    V value() const { return map().value(m_key); }

    void setValue(V next)
    {
        if (value() == next)
            return;
        auto copy = map();
        if (!KeepEmpty && next == V())
            copy.remove(m_key);
        else
            copy.insert(m_key, std::move(next));
        m_store.appState.*MapField = std::move(copy);
        m_store.notifyChanged();
    }

    template <class F> void update(F &&fn) { setValue(std::forward<F>(fn)(value())); }

protected:
    void sync() override
    {
        V current = value();
        if (current == m_seen)
            return;
        m_seen = std::move(current);
        emit changed();
    }

private:
    const auto &map() const { return m_store.appState.*MapField; }

    Key m_key;
    V m_seen;
};

// The search text of one view.
using Query = MapEntryNotifier<&AppState::queryMap, QueryTag, QString, true>;
// The single selection of one list.
using SelectedItem = MapEntryNotifier<&AppState::selectedItemMap, QString, QString, false>;
// The multiple selection of one list.
using SelectedItems = MapEntryNotifier<&AppState::selectedItemsMap, QString, QSet<QString>, false>;

// One notifier per argument, made on first use and kept.
template <class N, class Key> class Family
{
public:
    explicit Family(GlobalState &store)
        : m_store(store)
    {}

    N &operator()(const Key &key)
    {
        auto &slot = m_members[key];
        if (!slot)
            slot = std::make_unique<N>(m_store, key);
        return *slot;
    }

private:
    GlobalState &m_store;
    std::map<Key, std::unique_ptr<N>> m_members;
};

// Every notifier over the runtime state, plus the layout class derived from the window size.
struct RuntimeNotifiers
{
    explicit RuntimeNotifiers(GlobalState &store);
    RuntimeNotifiers(const RuntimeNotifiers &) = delete;
    RuntimeNotifiers &operator=(const RuntimeNotifiers &) = delete;

    RealTunEnable realTunEnable;
    Logs logs;
    Requests requests;
    Providers providers;
    SystemBrightness systemBrightness;
    Traffics traffics;
    TotalTraffic totalTraffic;
    LocalIp localIp;
    RunTime runTime;
    ViewSize viewSize;
    SideWidth sideWidth;
    Init init;
    CurrentPageLabel currentPageLabel;
    SortNum sortNum;
    CheckIpNum checkIpNum;
    BackBlock backBlock;
    Loading loading;
    Version version;
    Groups groups;
    DelayDataSource delayDataSource;
    CoreStatusNotifier coreStatus;
    Family<Query, QueryTag> query;
    Family<SelectedItem, QString> selectedItem;
    Family<SelectedItems, QString> selectedItems;

    Derived<double> viewWidth;
    Derived<ViewMode> viewMode;
    Derived<bool> isMobileView;
};

} // namespace ovra
