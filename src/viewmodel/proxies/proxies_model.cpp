/*
 * Serves the proxies page as a two-level item model: the top rows are the groups left after the
 * search, each with the group's matching proxies as children in group order. setGroups keeps the
 * rows and only refreshes selections when just the selections changed, and otherwise resets
 * everything. setQuery filters through a lazily built index of lower-cased names with postings per
 * unit and per adjacent pair of units. Each entry keeps its shown proxy positions, its selected
 * name and a delay cache; refreshSelections and delaysChanged recompute and signal that cache, and
 * data() reads delays from it.
 */
#include "viewmodel/proxies/proxies_model.h"

#include <algorithm>

#include <QTimer>

#include "app/app_state.h"
#include "model/config.h"
#include "state/derived_groups.h"

namespace ovra {

namespace {
// Internal id of a group index; a proxy index carries its group's row plus one instead.
constexpr quintptr kGroupId = 0;

quint32 pairKey(QChar first, QChar second)
{
    // The first unit goes in the high 16 bits and the second in the low, so each ordered pair has
    // its own key.
    return quint32(first.unicode()) << 16 | second.unicode();
}

// Same groups in the same order with the same proxies: only selections may differ.
bool sameShape(const Group &a, const Group &b)
{
    // Selection fields are not compared, so groups that differ only in what they select count as
    // the same.
    if (a.name != b.name || a.type != b.type || a.testUrl != b.testUrl || a.icon != b.icon ||
        a.all.size() != b.all.size())
        return false;
    for (qsizetype i = 0; i < a.all.size(); ++i) {
        if (a.all[i].name != b.all[i].name || a.all[i].type != b.all[i].type)
            return false;
    }
    return true;
}
} // namespace

QList<Group> groupsOfMode(Mode mode, const QList<Group> &groups)
{
    // Direct mode shows no groups and global mode all of them, hidden ones and GLOBAL included;
    // other modes drop the hidden groups and the one named GLOBAL.
    if (mode == Mode::direct)
        return {};
    if (mode == Mode::global)
        return groups;
    static const QString global = QStringLiteral("GLOBAL");
    QList<Group> shown;
    shown.reserve(groups.size());
    for (const Group &group : groups) {
        if (group.hidden.value_or(false) || group.name == global)
            continue;
        shown.push_back(group);
    }
    return shown;
}

ProxiesModel::ProxiesModel(const Config &config, const AppState &appState, QObject *parent)
    : QAbstractItemModel(parent)
    , m_config(config)
    , m_appState(appState)
    , m_searchIndexTimer(new QTimer(this))
{
    // Made off the keystroke: the first search would otherwise pay for lower-casing every name.
    m_searchIndexTimer->setSingleShot(true);
    // Interval 0: the index is built on a later event-loop pass, after setGroups has returned.
    m_searchIndexTimer->setInterval(0);
    connect(m_searchIndexTimer, &QTimer::timeout, this, [this] {
        // Skipped when a search since then has already built it.
        if (m_searchStarts.empty())
            buildSearchIndex();
    });
}

void ProxiesModel::setGroups(const QList<Group> &groups)
{
    // The same count with every group the same shape, in order, means the rows stay as they are.
    bool same = qsizetype(m_all.size()) == groups.size();
    for (qsizetype i = 0; same && i < groups.size(); ++i)
        same = sameShape(m_all[std::size_t(i)].group, groups[i]);
    // Taken on both paths, since selections and nested delays are read from it.
    m_reported = m_appState.groups;
    if (same) {
        for (qsizetype i = 0; i < groups.size(); ++i)
            m_all[std::size_t(i)].group = groups[i];
        refreshSelections();
        return;
    }
    beginResetModel();
    m_all.clear();
    m_all.reserve(std::size_t(groups.size()));
    for (const Group &group : groups)
        m_all.push_back(Entry{group, {}, {}});
    // The index holds flat positions of the old proxies, so it is dropped; refilter rebuilds it at
    // once when a query is active, otherwise the timer builds it later.
    m_searchStarts.clear();
    refilter();
    if (m_searchStarts.empty())
        m_searchIndexTimer->start();
    // This set tells delayOf which proxy names are groups.
    m_groupNames.clear();
    for (const Group &group : m_reported)
        m_groupNames.insert(group.name);
    for (Entry &e : m_all)
        e.selected = getSelectedProxyName(m_reported, m_selectedMap, e.group.name);
    cacheDelays();
    endResetModel();
    emit layoutReset();
}

void ProxiesModel::setQuery(const QString &query)
{
    // An unchanged query leaves the model as it is; any other change resets it.
    if (query == m_query)
        return;
    beginResetModel();
    m_query = query;
    refilter();
    endResetModel();
    emit layoutReset();
}

// Lays every proxy name out lower-cased in one text, each followed by a NUL unit.
// m_searchStarts[k] is where name k begins, with one extra end entry so name k ends just before
// m_searchStarts[k + 1] - 1; m_searchFirst[g] is the flat number of group g's first proxy.
// Example: groups [A, Bc] and [d] give the text a NUL bc NUL d NUL, starts 0, 2, 5, 7 and firsts
// 0, 2.
void ProxiesModel::buildSearchIndex()
{
    m_searchText.clear();
    m_searchStarts.clear();
    m_searchFirst.clear();
    qsizetype names = 0;
    qsizetype chars = 0;
    // Counted first so the text and the offsets are each allocated once.
    for (const Entry &e : m_all) {
        names += e.group.all.size();
        for (const Proxy &proxy : e.group.all)
            chars += proxy.name.size() + 1;
    }
    m_searchText.reserve(chars);
    m_searchStarts.reserve(std::size_t(names) + 1);
    m_searchFirst.reserve(m_all.size());
    for (const Entry &e : m_all) {
        m_searchFirst.push_back(m_searchStarts.size());
        for (const Proxy &proxy : e.group.all) {
            m_searchStarts.push_back(m_searchText.size());
            m_searchText += proxy.name.toLower();
            m_searchText += QChar(0);
        }
    }
    m_searchStarts.push_back(m_searchText.size());
    for (std::vector<quint32> &list : m_asciiPostings)
        list.clear();
    m_otherPostings.clear();
    m_pairPostings.clear();
    // Names are added in increasing order, so checking the last entry keeps each name at most once
    // per list and every list sorted.
    const auto add = [](std::vector<quint32> &list, quint32 name) {
        if (list.empty() || list.back() != name)
            list.push_back(name);
    };
    const QStringView text(m_searchText);
    // The last start is the end entry, not a name.
    for (std::size_t k = 0; k + 1 < m_searchStarts.size(); ++k) {
        const quint32 name = quint32(k);
        const QStringView units =
            text.sliced(m_searchStarts[k], m_searchStarts[k + 1] - m_searchStarts[k] - 1);
        for (qsizetype i = 0; i < units.size(); ++i) {
            const char16_t unit = units[i].unicode();
            // Units below the size of the direct table use it; all others go to the hash.
            add(unit < m_asciiPostings.size() ? m_asciiPostings[unit] : m_otherPostings[unit],
                name);
            if (i + 1 < units.size())
                add(m_pairPostings[pairKey(units[i], units[i + 1])], name);
        }
    }
    // The lists stay fixed until the next build, so their spare capacity is freed.
    for (std::vector<quint32> &list : m_asciiPostings)
        list.shrink_to_fit();
    for (std::vector<quint32> &list : m_otherPostings)
        list.shrink_to_fit();
    for (std::vector<quint32> &list : m_pairPostings)
        list.shrink_to_fit();
}

const std::vector<quint32> &ProxiesModel::postings(QChar unit) const
{
    static const std::vector<quint32> none;
    if (unit.unicode() < m_asciiPostings.size())
        return m_asciiPostings[unit.unicode()];
    const auto found = m_otherPostings.constFind(unit.unicode());
    // An empty list for a unit that no name holds.
    return found == m_otherPostings.cend() ? none : *found;
}

const std::vector<quint32> &ProxiesModel::postings(QChar first, QChar second) const
{
    static const std::vector<quint32> none;
    const auto found = m_pairPostings.constFind(pairKey(first, second));
    return found == m_pairPostings.cend() ? none : *found;
}

void ProxiesModel::refilter()
{
    m_visible.clear();
    // The needle is lower-cased like the indexed names, so matching ignores case.
    const QString needle = m_query.toLower();
    // A query typed before the timer fired builds the index now.
    if (!needle.isEmpty() && m_searchStarts.empty())
        buildSearchIndex();
    if (!needle.isEmpty()) {
        // Only the names that hold the needle's rarest pair of units (its unit, when it has
        // one) can hold the needle; a needle of one or two units is in exactly those.
        const std::vector<quint32> *rarest = needle.size() == 1 ? &postings(needle[0]) : nullptr;
        // For hk0 the lists of hk and k0 are compared and the shorter one is kept.
        for (qsizetype i = 0; i + 1 < needle.size(); ++i) {
            const std::vector<quint32> &list = postings(needle[i], needle[i + 1]);
            if (!rarest || list.size() < rarest->size())
                rarest = &list;
        }
        // One flag per flat name, all cleared; only candidates from the chosen list can be set.
        m_searchHits.assign(m_searchStarts.size() - 1, 0);
        const QStringView text(m_searchText);
        for (const quint32 k : *rarest) {
            const QStringView name =
                text.sliced(m_searchStarts[k], m_searchStarts[k + 1] - m_searchStarts[k] - 1);
            // The list of the needle's only unit or only pair is exact; longer needles are checked
            // against the name text.
            if (needle.size() <= 2 || name.contains(needle))
                m_searchHits[k] = 1;
        }
    }
    for (std::size_t g = 0; g < m_all.size(); ++g) {
        Entry &e = m_all[g];
        const qsizetype count = e.group.all.size();
        e.shown.clear();
        // Without a query every proxy shows and every group is visible, even one with no proxies.
        if (needle.isEmpty()) {
            e.shown.reserve(std::size_t(count));
            for (qsizetype i = 0; i < count; ++i)
                e.shown.push_back(int(i));
            m_visible.push_back(int(g));
            continue;
        }
        // m_searchFirst offsets the flags so hits[i] belongs to proxy i of group g.
        const char *hits = m_searchHits.data() + m_searchFirst[g];
        for (qsizetype i = 0; i < count; ++i) {
            if (hits[i])
                e.shown.push_back(int(i));
        }
        // While searching, a group with no matching proxy is hidden.
        if (!e.shown.empty())
            m_visible.push_back(int(g));
    }
}

void ProxiesModel::setSelectedMap(const SelectedMap &selectedMap)
{
    // An equal map changes nothing and signals nothing.
    if (selectedMap == m_selectedMap)
        return;
    m_selectedMap = selectedMap;
    refreshSelections();
}

void ProxiesModel::refreshSelections()
{
    // Groups and group names are read from the app state again before the selections are
    // recomputed.
    m_reported = m_appState.groups;
    m_groupNames.clear();
    for (const Group &group : m_reported)
        m_groupNames.insert(group.name);
    for (Entry &e : m_all)
        e.selected = getSelectedProxyName(m_reported, m_selectedMap, e.group.name);
    // Every shown delay is signalled below.
    cacheDelays();
    // With no visible rows there is nothing to signal.
    if (m_visible.empty())
        return;
    // Every top row's selected name goes out as one range.
    emit dataChanged(index(0, 0), index(int(m_visible.size()) - 1, 0), {SelectedNameRole});
    // A nested group's description and delay follow the selections too.
    signalAllProxies({SelectedRole, PinnedRole, DescRole, DelayRole});
}

void ProxiesModel::cacheDelays()
{
    for (Entry &e : m_all) {
        // Resized to the proxy count so positions line up with group.all.
        e.delays.resize(std::size_t(e.group.all.size()));
        for (qsizetype i = 0; i < e.group.all.size(); ++i)
            e.delays[std::size_t(i)] = delayOf(e, e.group.all[i]);
    }
}

void ProxiesModel::delaysChanged()
{
    // Maps each entry to its visible row; -1 for a group hidden by the search, whose cache still
    // updates but which signals nothing.
    std::vector<int> rowOf(m_all.size(), -1);
    for (int row = 0; row < int(m_visible.size()); ++row)
        rowOf[std::size_t(m_visible[std::size_t(row)])] = row;
    std::vector<char> changed;
    for (std::size_t g = 0; g < m_all.size(); ++g) {
        Entry &e = m_all[g];
        changed.assign(e.delays.size(), 0);
        bool any = false;
        for (std::size_t i = 0; i < e.delays.size(); ++i) {
            std::optional<int> now = delayOf(e, e.group.all[qsizetype(i)]);
            // Unchanged delays are skipped, so a group with no change sends no signal.
            if (now == e.delays[i])
                continue;
            e.delays[i] = now;
            changed[i] = 1;
            any = true;
        }
        const int row = rowOf[g];
        if (!any || row < 0)
            continue;
        // Consecutive shown rows that changed go out as one range.
        const int count = int(e.shown.size());
        // Walks the shown positions; e.g. shown [0, 2, 3, 5] with proxies 2, 3 and 5 changed sends
        // one range, positions 1 to 3.
        for (int first = 0; first < count;) {
            if (!changed[std::size_t(e.shown[std::size_t(first)])]) {
                ++first;
                continue;
            }
            int last = first;
            while (last + 1 < count && changed[std::size_t(e.shown[std::size_t(last + 1)])])
                ++last;
            emit dataChanged(proxyIndex(row, first), proxyIndex(row, last), {DelayRole});
            first = last + 1;
        }
    }
}

std::optional<int> ProxiesModel::delayOf(const Entry &e, const Proxy &p) const
{
    const QString &appUrl = m_config.appSetting.testUrl;
    const DelayMap &delays = m_appState.delayMap;
    // A proxy name that is also a group name is followed through the selections by getDelay, using
    // the group's test URL.
    if (m_groupNames.contains(p.name))
        return getDelay(delays, m_reported, m_selectedMap, p.name, e.group.testUrl, appUrl);
    // A plain proxy: no walk through the groups.
    const auto byUrl = delays.constFind(getRealTestUrl(e.group.testUrl, appUrl));
    if (byUrl == delays.cend())
        return std::nullopt;
    const auto found = byUrl->constFind(p.name);
    if (found == byUrl->cend())
        return std::nullopt;
    return *found;
}

void ProxiesModel::signalAllProxies(const QList<int> &roles)
{
    for (int row = 0; row < int(m_visible.size()); ++row) {
        const int count = proxyCount(row);
        // Empty groups are skipped: they have no first and last child index.
        if (count > 0)
            emit dataChanged(proxyIndex(row, 0), proxyIndex(row, count - 1), roles);
    }
}

const Group &ProxiesModel::group(int row) const
{
    return entry(row).group;
}

// Only visible rows are searched; -1 when the group is filtered out or absent.
int ProxiesModel::groupRow(const QString &name) const
{
    for (int row = 0; row < int(m_visible.size()); ++row) {
        if (entry(row).group.name == name)
            return row;
    }
    return -1;
}

int ProxiesModel::proxyCount(int row) const
{
    return int(entry(row).shown.size());
}

const Proxy &ProxiesModel::proxy(int row, int i) const
{
    const Entry &e = entry(row);
    // i is a position among the shown proxies, not in group.all.
    return e.group.all[e.shown[std::size_t(i)]];
}

QList<Proxy> ProxiesModel::shownProxies(int row) const
{
    const Entry &e = entry(row);
    // With nothing filtered out the group's own list is returned whole.
    if (e.shown.size() == std::size_t(e.group.all.size()))
        return e.group.all;
    QList<Proxy> proxies;
    proxies.reserve(qsizetype(e.shown.size()));
    for (int i : e.shown)
        proxies.push_back(e.group.all[i]);
    return proxies;
}

QStringList ProxiesModel::shownProxyNames(int row) const
{
    const Entry &e = entry(row);
    QStringList names;
    names.reserve(qsizetype(e.shown.size()));
    for (int i : e.shown)
        names.push_back(e.group.all[i].name);
    return names;
}

QStringList ProxiesModel::groupNames() const
{
    QStringList names;
    names.reserve(qsizetype(m_visible.size()));
    for (int row = 0; row < int(m_visible.size()); ++row)
        names.push_back(entry(row).group.name);
    return names;
}

std::optional<QString> ProxiesModel::selectedProxyName(const QString &groupName) const
{
    for (const Entry &e : m_all) {
        // The entry's cached selection when the group is in the model.
        if (e.group.name == groupName)
            return e.selected;
    }
    // Otherwise computed from the reported groups, e.g. for a group that was not passed to
    // setGroups.
    return getSelectedProxyName(m_reported, m_selectedMap, groupName);
}

QModelIndex ProxiesModel::index(int row, int column, const QModelIndex &parent) const
{
    // Only column 0 exists.
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row < int(m_visible.size()) ? createIndex(row, 0, kGroupId) : QModelIndex();
    // A proxy index has no children, and a child row must be below the group's shown count.
    if (parent.internalId() != kGroupId || row >= proxyCount(parent.row()))
        return {};
    // Group row 3 gives its children internal id 4; parent() subtracts the one again.
    return createIndex(row, 0, quintptr(parent.row()) + 1);
}

QModelIndex ProxiesModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == kGroupId)
        return {};
    return createIndex(int(child.internalId() - 1), 0, kGroupId);
}

int ProxiesModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_visible.size());
    // Proxy rows have no children.
    if (parent.internalId() != kGroupId)
        return 0;
    return proxyCount(parent.row());
}

int ProxiesModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant ProxiesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (index.internalId() == kGroupId) {
        const Entry &e = entry(index.row());
        switch (role) {
        case Qt::DisplayRole:
        case NameRole:
        case GroupNameRole:
            return e.group.name;
        case TypeRole:
        case GroupTypeRole:
            return QString::fromStdString(enumName(e.group.type));
        case TestUrlRole:
            return e.group.testUrl.value_or(QString());
        case SelectedNameRole:
            return e.selected.value_or(QString());
        case IconRole:
            return e.group.icon;
        default:
            return {};
        }
    }
    // The group's visible row, recovered from the internal id.
    const int row = int(index.internalId() - 1);
    const Entry &e = entry(row);
    // index.row() is a shown position, mapped here to the proxy in group.all.
    const Proxy &p = e.group.all[e.shown[std::size_t(index.row())]];
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return p.name;
    case TypeRole:
        return p.type;
    case DescRole:
        // Computed on each call from the reported groups and the selected map.
        return getProxyDesc(p, m_reported, m_selectedMap);
    case DelayRole: {
        // As last signalled: kept by delaysChanged() and the selection and group changes.
        const std::optional<int> &delay = e.delays[std::size_t(e.shown[std::size_t(index.row())])];
        return delay ? QVariant(*delay) : QVariant();
    }
    case SelectedRole:
        // True for the proxy the group currently uses.
        return e.selected && *e.selected == p.name;
    case PinnedRole: {
        // Only group types that isComputedSelected accepts show a pin: the proxy stored for the
        // group in the selected map.
        if (!isComputedSelected(e.group.type))
            return false;
        const QString *stored = m_selectedMap.find(e.group.name);
        return stored && *stored == p.name;
    }
    case GroupNameRole:
        return e.group.name;
    case GroupTypeRole:
        return QString::fromStdString(enumName(e.group.type));
    case TestUrlRole:
        return e.group.testUrl.value_or(QString());
    default:
        return {};
    }
}

QHash<int, QByteArray> ProxiesModel::roleNames() const
{
    // Qt::DisplayRole gets no name here; by name the same text is reached through name.
    return {{NameRole, "name"},          {TypeRole, "type"},
            {DescRole, "desc"},          {DelayRole, "delay"},
            {SelectedRole, "selected"},  {PinnedRole, "pinned"},
            {GroupNameRole, "groupName"}, {GroupTypeRole, "groupType"},
            {TestUrlRole, "testUrl"},    {SelectedNameRole, "selectedName"},
            {IconRole, "icon"}};
}

} // namespace ovra
