// Group building from the core's proxies answer, the sort of each group's proxies and the walk
// from a group through the selections to the proxy really in use. The input is a JSON object:
// {"proxies": <answer>, "selected": {group: proxy}, "delays": {url: {proxy: ms}}, "sort": n}.

#include <algorithm>

#include <QStringList>

#include "core/core_controller.h"
#include "core/json_reader.h"
#include "fuzz_check.h"
#include "model/proxy_sort.h"

using namespace ovra;

namespace {

const QString kTestUrl = QStringLiteral("https://test.example/generate_204");

QString text(const std::string &s)
{
    return QString::fromStdString(s);
}

// A missing or non-object "selected" gives an empty map, and only string values are kept.
SelectedMap selectedFrom(const Json &input)
{
    SelectedMap out;
    const auto it = input.find("selected");
    if (it == input.end() || !it->is_object())
        return out;
    for (auto entry = it->begin(); entry != it->end(); ++entry)
        if (entry->is_string())
            out.insert(text(entry.key()), text(entry->get<std::string>()));
    return out;
}

// A proxy with a non-integer delay is kept with nullopt, so its name is known but has no delay.
// For example, {"u":{"a":120,"b":"x"}} gives u: a=120, b=none. URL entries that are not objects
// are skipped.
DelayMap delaysFrom(const Json &input)
{
    DelayMap out;
    const auto it = input.find("delays");
    if (it == input.end() || !it->is_object())
        return out;
    for (auto url = it->begin(); url != it->end(); ++url) {
        if (!url->is_object())
            continue;
        // operator[] creates the URL's map even when its object is empty.
        auto &byName = out[text(url.key())];
        for (auto entry = url->begin(); entry != url->end(); ++entry)
            byName.insert(text(entry.key()), entry->is_number_integer()
                                                 ? std::optional<int>(entry->get<int>())
                                                 : std::nullopt);
    }
    return out;
}

// Sorted, so the comparison ignores proxy order and checks only membership.
QStringList names(const Group &group)
{
    QStringList out;
    for (const Proxy &proxy : group.all)
        out << proxy.name;
    out.sort();
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, std::size_t size)
{
    Json input;
    try {
        input = readJson(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const JsonReadError &) {
        return 0;
    }
    if (!input.is_object())
        return 0;
    const Json proxies = input.contains("proxies") ? input["proxies"] : Json();
    const SelectedMap selected = selectedFrom(input);
    const DelayMap delays = delaysFrom(input);
    // Only unsigned numbers count, taken modulo 3. For example, 7 gives 1, which is delay sort.
    // Negative or missing values give 0, no sort.
    const int sortIndex = input.contains("sort") && input["sort"].is_number_unsigned()
                              ? int(input["sort"].get<std::uint64_t>() % 3)
                              : 0;
    const auto sortType = std::array{ProxiesSortType::none, ProxiesSortType::delay,
                                     ProxiesSortType::name}[std::size_t(sortIndex)];

    QList<Group> unsorted;
    QList<Group> groups;
    try {
        // The unsorted build is the baseline. Any exception from either build makes the input
        // uninteresting.
        unsorted = buildGroups(proxies, kTestUrl, delays, selected, ProxiesSortType::none);
        groups = buildGroups(proxies, kTestUrl, delays, selected, sortType);
    } catch (const std::exception &) {
        return 0;
    }
    // Sorting only reorders each group's proxies.
    FUZZ_CHECK(groups.size() == unsorted.size(), "sorting changed the number of groups");
    // Groups are compared by index, so sorting must keep the group order as well as each group's
    // membership.
    for (qsizetype i = 0; i < groups.size(); ++i) {
        FUZZ_CHECK(groups[i].name == unsorted[i].name, "sorting moved a group");
        FUZZ_CHECK(names(groups[i]) == names(unsorted[i]),
                   "sorting changed the proxies of " + groups[i].name.toStdString());
    }

    for (const Group &group : groups) {
        // Each group is walked through the selections, and the end point is checked against the
        // built groups.
        const SelectedProxyState state =
            computeRealSelectedProxyState(group.name, groups, selected);
        // The walk ends on a real proxy or on a group (none chosen, or a loop).
        if (!state.group && !state.proxyName.isEmpty())
            FUZZ_CHECK(!getGroup(groups, state.proxyName), "the walk ended on group " +
                                                               state.proxyName.toStdString() +
                                                               " without saying so");
        (void)getCurrentSelectedName(group, selected.value(group.name));
        // The results are unused. These calls run only so a crash or exception on odd input is
        // caught.
        for (const Proxy &proxy : group.all)
            (void)computeProxyDelayState(delays, groups, proxy.name, selected, kTestUrl);
    }
    return 0;
}
