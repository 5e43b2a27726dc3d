/*
 * Write helpers for the runtime notifiers: capped-list appends, provider replacement, the busy
 * indicator's minimum visible time, and the delay map tracked by a revision number. Each write
 * changes the store first and then calls notifyChanged().
 */
#include "state/runtime_notifiers.h"

#include <chrono>

#include "common/timing.h"

namespace ovra {

void Logs::addLog(Log log)
{
    auto next = value().copyWith();
    next.add(std::move(log));
    setValue(std::move(next));
}

void Requests::addRequest(TrackerInfo info)
{
    auto next = value().copyWith();
    next.add(std::move(info));
    setValue(std::move(next));
}

void Traffics::addTraffic(Traffic traffic)
{
    auto next = value().copyWith();
    next.add(std::move(traffic));
    setValue(std::move(next));
}

void Traffics::clear()
{
    auto next = value().copyWith();
    next.clear();
    setValue(std::move(next));
}

void Providers::setProvider(const std::optional<ExternalProvider> &provider)
{
    if (!provider)
        return;
    const QList<ExternalProvider> &current = value();
    for (qsizetype i = 0; i < current.size(); ++i) {
        if (current.at(i).name != provider->name)
            continue;
        // Copies into a new list, so the stored one keeps its identity and the identity test in
        // setValue sees a change.
        QList<ExternalProvider> next(current.cbegin(), current.cend());
        next[i] = *provider;
        setValue(std::move(next));
        return;
    }
}

Loading::Loading(GlobalState &store, QObject *parent)
    : FieldNotifier(store, parent)
{}

qint64 Loading::nowMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void Loading::start()
{
    // A new start cancels any delayed hide that is still waiting; QPointer reads null once the
    // timer has been deleted.
    if (m_pendingStop) {
        m_pendingStop->stop();
        m_pendingStop->deleteLater();
    }
    m_pendingStop = nullptr;
    // Each start stamps a new time, which a pending timer compares against before it hides the
    // indicator.
    m_lastStart = nowMicros();
    setValue(true);
}

void Loading::stop()
{
    if (!m_lastStart) {
        setValue(false);
        return;
    }
    // Example: if the minimum were 300 ms and the start was 120 ms ago, the timer below would wait
    // 180 ms.
    const qint64 elapsedMs = (nowMicros() - *m_lastStart) / 1000;
    const qint64 minimumMs = timing::kLoadingMinimum.ms();
    if (elapsedMs >= minimumMs) {
        setValue(false);
        return;
    }
    // An earlier pending stop keeps running; it only hides when no start came since.
    const qint64 seenStart = *m_lastStart;
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    // A coarse timer may fire up to 5 % early, which would cut the minimum short.
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, [this, timer, seenStart] {
        timer->deleteLater();
        // A start after this stop changed m_lastStart, so the stale timer leaves the indicator
        // shown.
        if (m_lastStart == seenStart)
            setValue(false);
    });
    timer->start(int(minimumMs - elapsedMs));
    m_pendingStop = timer;
}

DelayDataSource::DelayDataSource(GlobalState &store, QObject *parent)
    : Notifier(store, parent)
    , m_seenRevision(store.appState.delayRevision)
{}

void DelayDataSource::setValue(DelayMap next)
{
    // Only the very same shared map is skipped; an equal but separate map still bumps the revision
    // and signals.
    if (m_store.appState.delayMap.isSharedWith(next))
        return;
    m_store.appState.delayMap = std::move(next);
    ++m_store.appState.delayRevision;
    m_store.notifyChanged();
}

void DelayDataSource::setDelay(const Delay &delay)
{
    DelayMap &map = m_store.appState.delayMap;
    const auto byUrl = map.constFind(delay.url);
    const std::optional<int> stored =
        byUrl == map.cend() ? std::nullopt : byUrl->value(delay.name, std::nullopt);
    // Skips only when the name is already present with an equal value; storing none for an absent
    // name still adds an entry.
    if (byUrl != map.cend() && byUrl->contains(delay.name) && stored == delay.value)
        return;
    // The map is written in place, so the revision counter, not the map's identity, tells sync()
    // about the change.
    map[delay.url].insert(delay.name, delay.value);
    ++m_store.appState.delayRevision;
    m_store.notifyChanged();
}

void DelayDataSource::sync()
{
    const quint64 revision = m_store.appState.delayRevision;
    if (revision == m_seenRevision)
        return;
    m_seenRevision = revision;
    emit changed();
}

// Members are built in declaration order, so each derived value is made after the input it reads:
// viewWidth after viewSize, then viewMode, then isMobileView.
RuntimeNotifiers::RuntimeNotifiers(GlobalState &store)
    : realTunEnable(store)
    , logs(store)
    , requests(store)
    , providers(store)
    , systemBrightness(store)
    , traffics(store)
    , totalTraffic(store)
    , localIp(store)
    , runTime(store)
    , viewSize(store)
    , sideWidth(store)
    , init(store)
    , currentPageLabel(store)
    , sortNum(store)
    , checkIpNum(store)
    , backBlock(store)
    , loading(store)
    , version(store)
    , groups(store)
    , delayDataSource(store)
    , coreStatus(store)
    , query(store)
    , selectedItem(store)
    , selectedItems(store)
    , viewWidth([this] { return viewSize.value().width(); }, viewSize)
    , viewMode([this] { return viewModeForWidth(viewWidth.value()); }, viewWidth)
    , isMobileView([this] { return viewMode.value() == ViewMode::mobile; }, viewMode)
{}

} // namespace ovra
