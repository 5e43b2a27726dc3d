#pragma once

#include <array>
#include <optional>
#include <vector>

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "model/enums.h"
#include "model/group.h"
#include "model/proxy_sort.h"
#include "model/profile.h"

class QTimer;

namespace ovra {

struct AppState;
struct Config;

// The groups of the proxies page as a two-level model: one top row per shown group, one child
// row per shown proxy. The search is applied here: a group keeps the proxies whose name contains
// the text (case-insensitive); with a text, a group left without proxies is not shown.
//
// A refresh that keeps the groups' names, types and proxies (a new selection, a new delay) only
// signals the data that changed; the views keep their layout and repaint what they show.
class ProxiesModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Role
    {
        NameRole = Qt::UserRole + 1,
        // A proxy's type text; a group's type name.
        TypeRole,
        // A proxy's second line (a nested group's type with the proxy it uses).
        DescRole,
        // The delay entry: invalid when none, else an int (0 testing, negative no answer).
        DelayRole,
        // The proxy is the group's selection.
        SelectedRole,
        // The group's stored pick, marked in groups where the core picks.
        PinnedRole,
        // On a proxy: its group's; on a group: its own.
        GroupNameRole,
        GroupTypeRole,
        TestUrlRole,
        // A group's selected proxy name (empty when none).
        SelectedNameRole,
        IconRole,
    };

    // Reads the reported groups, the delays and the test URL from `appState` and `config`.
    ProxiesModel(const Config &config, const AppState &appState, QObject *parent = nullptr);

    // The mode's groups as the core reported them (selections included).
    void setGroups(const QList<Group> &groups);
    void setQuery(const QString &query);
    QString query() const { return m_query; }
    // The current profile's stored choices.
    void setSelectedMap(const SelectedMap &selectedMap);
    // The delay store or the application's test URL changed: signals the shown proxies whose
    // delay differs from the one last signalled, one range of rows at a time.
    void delaysChanged();

    // Shown groups.
    int groupCount() const { return int(m_visible.size()); }
    const Group &group(int row) const;
    QString groupName(int row) const { return group(row).name; }
    // -1 when no shown group has that name.
    int groupRow(const QString &name) const;
    int proxyCount(int row) const;
    const Proxy &proxy(int row, int i) const;
    // The shown proxies of a group, in order.
    QList<Proxy> shownProxies(int row) const;
    QStringList shownProxyNames(int row) const;
    QStringList groupNames() const;
    // The selection of a reported group, as the cards show it.
    std::optional<QString> selectedProxyName(const QString &groupName) const;
    const SelectedMap &selectedMap() const { return m_selectedMap; }

    QModelIndex groupIndex(int row) const { return index(row, 0); }
    QModelIndex proxyIndex(int row, int i) const { return index(i, 0, index(row, 0)); }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    // The shown groups or their proxies changed: the views lay out again.
    void layoutReset();

private:
    struct Entry
    {
        Group group;
        // Indexes of the shown proxies; all of them without a search.
        std::vector<int> shown;
        std::optional<QString> selected;
        // The delay of each proxy (all of them, shown or not) as last signalled.
        std::vector<std::optional<int>> delays;
    };

    void refilter();
    void buildSearchIndex();
    const std::vector<quint32> &postings(QChar unit) const;
    const std::vector<quint32> &postings(QChar first, QChar second) const;
    void refreshSelections();
    void signalAllProxies(const QList<int> &roles);
    std::optional<int> delayOf(const Entry &e, const Proxy &p) const;
    void cacheDelays();
    const Entry &entry(int row) const { return m_all[std::size_t(m_visible[std::size_t(row)])]; }

    const Config &m_config;
    const AppState &m_appState;
    std::vector<Entry> m_all;
    std::vector<int> m_visible;
    QList<Group> m_reported;
    QSet<QString> m_groupNames;
    QString m_query;
    SelectedMap m_selectedMap;
    // The search index: one text of every group's lower-cased proxy names, each ended by a NUL,
    // and where each unit occurs. It is made when the event loop is next idle after the groups
    // change, or by the first search if that comes sooner. m_searchStarts holds where each name
    // starts (one past the end last), in group order; m_searchFirst the index of each group's
    // first name in it.
    QString m_searchText;
    std::vector<qsizetype> m_searchStarts;
    std::vector<std::size_t> m_searchFirst;
    // Which names hold each UTF-16 unit (the ASCII ones by their code) and each pair of units,
    // in order: a search looks only at the names that hold its rarest unit or pair, so it reads
    // little of the text.
    std::array<std::vector<quint32>, 128> m_asciiPostings;
    QHash<char16_t, std::vector<quint32>> m_otherPostings;
    QHash<quint32, std::vector<quint32>> m_pairPostings;
    std::vector<char> m_searchHits;
    QTimer *m_searchIndexTimer;
};

// The groups shown in the mode: none for direct, all for global, and for rule those neither
// hidden nor named "GLOBAL". Selections are kept.
QList<Group> groupsOfMode(Mode mode, const QList<Group> &groups);

} // namespace ovra
