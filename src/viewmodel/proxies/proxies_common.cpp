#include "viewmodel/proxies/proxies_common.h"

#include <exception>
#include <vector>

#include <QPointer>
#include <QSet>

#include "app/app_controller.h"
#include "app/group_selection.h"
#include "app/app_core.h"
#include "app/global_state.h"
#include "common/app_log.h"
#include "model/proxy_sort.h"
#include "state/derived_groups.h"

namespace ovra {

namespace {
constexpr qsizetype kDelayWaitBatch = 100;

void storeDelay(GlobalState &store, const Delay &delay)
{
    if (AppController *controller = store.appController())
        controller->groupSelection().setDelay(delay);
}
} // namespace

QCoro::Task<> proxyDelayTest(GlobalState &store, QString proxyName, std::optional<QString> testUrl)
{
    const SelectedProxyState state =
        computeRealSelectedProxyState(proxyName, store.appState.groups, selectedMapOf(store.config));
    QString url = getRealTestUrl(testUrl, store.config.appSetting.testUrl);
    if (state.testUrl && !state.testUrl->isEmpty())
        url = *state.testUrl;
    if (state.proxyName.isEmpty())
        co_return;
    storeDelay(store, Delay{state.proxyName, url, 0});

    Delay result{state.proxyName, url, -1};
    try {
        const Delay answer = co_await store.core().getDelay(url, state.proxyName);
        if (answer.name == state.proxyName && answer.url == url)
            result.value = answer.value;
        else
            appLog(AppLogLevel::warning,
                   QStringLiteral("delay answer for another proxy or URL: %1").arg(answer.name));
    } catch (const std::exception &error) {
        appLog(AppLogLevel::warning,
               QStringLiteral("delay test of %1 failed: %2").arg(state.proxyName, error.what()));
    } catch (...) {
        appLog(AppLogLevel::warning, QStringLiteral("delay test of %1 failed").arg(state.proxyName));
    }
    storeDelay(store, result);
}

QCoro::Task<> delayTest(GlobalState &store, QStringList names, std::optional<QString> testUrl)
{
    QSet<QString> seen;
    std::vector<QCoro::Task<>> pending;
    pending.reserve(std::size_t(names.size()));
    for (const QString &name : names) {
        if (seen.contains(name))
            continue;
        seen.insert(name);
        // Started here: the task runs up to its request before the next one is made.
        pending.push_back(proxyDelayTest(store, name, testUrl));
    }
    for (std::size_t start = 0; start < pending.size(); start += kDelayWaitBatch) {
        const std::size_t end = std::min(pending.size(), start + std::size_t(kDelayWaitBatch));
        for (std::size_t i = start; i < end; ++i)
            co_await std::move(pending[i]);
    }
    if (AppController *controller = store.appController())
        controller->groupSelection().addSortNum();
}

QStringList proxyNames(const QList<Proxy> &proxies)
{
    QStringList names;
    names.reserve(proxies.size());
    for (const Proxy &proxy : proxies)
        names.push_back(proxy.name);
    return names;
}

double getItemHeight(ProxyCardType cardType, const TextHeights &h)
{
    const double base = h.bodyMedium * 2 + 16 + h.bodySmall + 8 + 4;
    switch (cardType) {
    case ProxyCardType::shrink:
        return base;
    case ProxyCardType::min:
        return base - h.bodyMedium;
    case ProxyCardType::expand:
        break;
    }
    return base + h.labelSmall + 6;
}

double listHeaderHeight(const TextHeights &h)
{
    return h.titleMedium + 20 + 4 + h.bodyMedium + 2;
}

double getScrollToSelectedOffset(const std::optional<QString> &selected, const QStringList &names,
                                 int columns, double itemHeight)
{
    const qsizetype found = selected ? names.indexOf(*selected) : -1;
    const qsizetype index = found < 0 ? 0 : found;
    const qsizetype row = index / std::max(columns, 1);
    return double(row) * itemHeight + double(row - 1) * 8;
}

} // namespace ovra
