/*
 * Runs proxy delay tests through the core, storing each result through the controller's group
 * selection, and computes the card, header and scroll sizes of the proxies page.
 */
#include "viewmodel/proxies/proxies_common.h"

#include <exception>
#include <vector>

#include <QPointer>
#include <QSet>

#include "app/app_controller.h"
#include "app/group_selection.h"
#include "app/app_core.h"
#include "app/app_state.h"
#include "model/config.h"
#include "common/app_log.h"
#include "model/proxy_sort.h"
#include "state/derived_groups.h"
#include "viewmodel/view_model_context.h"

namespace ovra {

namespace {
// How many started tests are awaited per pass in delayTest.
constexpr qsizetype kDelayWaitBatch = 100;

// Without a controller the delay is not stored.
void storeDelay(const ViewModelContext &context, const Delay &delay)
{
    if (AppController *controller = context.appController())
        controller->groupSelection().setDelay(delay);
}
} // namespace

QCoro::Task<> proxyDelayTest(ViewModelContext context, QString proxyName,
                             std::optional<QString> testUrl)
{
    const SelectedProxyState state = computeRealSelectedProxyState(
        proxyName, context.appState.groups, selectedMapOf(context.config));
    QString url = getRealTestUrl(testUrl, context.config.appSetting.testUrl);
    // A non-empty group test URL wins over the one passed in and over the application's.
    if (state.testUrl && !state.testUrl->isEmpty())
        url = *state.testUrl;
    // A name that resolves to no proxy stores nothing, not even the testing marker.
    if (state.proxyName.isEmpty())
        co_return;
    storeDelay(context, Delay{state.proxyName, url, 0});

    // -1 stays unless the core answers for exactly this proxy and URL.
    Delay result{state.proxyName, url, -1};
    try {
        const Delay answer = co_await context.core->getDelay(url, state.proxyName);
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
    storeDelay(context, result);
}

QCoro::Task<> delayTest(ViewModelContext context, QStringList names, std::optional<QString> testUrl)
{
    QSet<QString> seen;
    std::vector<QCoro::Task<>> pending;
    pending.reserve(std::size_t(names.size()));
    for (const QString &name : names) {
        if (seen.contains(name))
            continue;
        seen.insert(name);
        // Started here: the task runs up to its request before the next one is made.
        pending.push_back(proxyDelayTest(context, name, testUrl));
    }
    // The requests are all in flight already; the batches only group the awaits, e.g. 250 tests
    // are awaited as 0 to 99, 100 to 199 and 200 to 249.
    for (std::size_t start = 0; start < pending.size(); start += kDelayWaitBatch) {
        const std::size_t end = std::min(pending.size(), start + std::size_t(kDelayWaitBatch));
        for (std::size_t i = start; i < end; ++i)
            co_await std::move(pending[i]);
    }
    // Bumped once at the end, whatever the results.
    if (AppController *controller = context.appController())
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
    // With the default heights: 20 * 2 + 16 + 16 + 8 + 4 = 84, so shrink is 84, min 64 and expand
    // 84 + 14 + 6 = 104.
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
    // The default heights give 22 + 20 + 4 + 20 + 2 = 68.
    return h.titleMedium + 20 + 4 + h.bodyMedium + 2;
}

double getScrollToSelectedOffset(const std::optional<QString> &selected, const QStringList &names,
                                 int columns, double itemHeight)
{
    const qsizetype found = selected ? names.indexOf(*selected) : -1;
    const qsizetype index = found < 0 ? 0 : found;
    // Columns below 1 count as 1.
    const qsizetype row = index / std::max(columns, 1);
    // Rows are itemHeight tall with 8 between them; e.g. 3 columns, index 7 and height 84 give row
    // 2 and 2 * 84 + 1 * 8 = 176.
    return double(row) * itemHeight + double(row - 1) * 8;
}

} // namespace ovra
