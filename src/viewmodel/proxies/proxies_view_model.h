#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include "model/config.h"
#include "viewmodel/proxies/proxies_common.h"
#include "viewmodel/proxies/proxies_model.h"
#include "viewmodel/view_model_context.h"

namespace ovra {

class DerivedNotifiers;
class Notifiers;

// What the proxies page shows and does, without widgets: the groups as an item model, the page
// style, the current group, the unfolded groups, the search, selections and delay tests.
//
// While the page is hidden (setActive(false)) group, search and selection changes are only
// noted; they are applied once the page is shown again.
class ProxiesViewModel : public QObject
{
    Q_OBJECT

public:
    explicit ProxiesViewModel(const ViewModelContext &context, QObject *parent = nullptr);

    // What the page's other view models are made with.
    ViewModelContext context() const { return m_context; }
    ProxiesModel *model() const { return m_model; }

    const ProxiesStyle &style() const;
    ProxiesType type() const { return style().type; }
    ProxyCardType cardType() const { return style().cardType; }
    // Stores fn(current style); an equal style is neither stored nor announced.
    void updateStyle(const std::function<ProxiesStyle(ProxiesStyle)> &fn);
    int columns() const;
    bool hasProviders() const;

    void setActive(bool active);
    bool isActive() const { return m_active; }

    QString query() const { return m_model->query(); }
    void setQuery(const QString &query);

    std::optional<QString> currentGroupName() const;
    // Stores the group as the current profile's current group (nothing without a profile).
    void setCurrentGroupName(const QString &name);

    // The window is phone-sized.
    bool isMobile() const { return m_mobile; }
    // Where a group's scroll position is kept: per profile and group.
    QString scrollKey(const QString &groupName) const;

    const OrderedSet<QString> &unfoldSet() const;
    bool isUnfolded(const QString &groupName) const { return m_unfolded.contains(groupName); }
    // Folds an unfolded group, unfolds a folded one (nothing without a profile).
    void toggleUnfold(const QString &groupName);

    // A press on a card: in a selectable group stores the choice at once and sends it to the
    // core after the debounce time (each group's last choice is sent); pressing the pinned proxy
    // of a group where the core picks unpins it. Other groups: a notice, nothing changes.
    void changeProxy(const QString &groupName, const QString &proxyName);

    // Tests one proxy of a group without waiting.
    void testProxy(const QString &groupName, const QString &proxyName);
    // Tests the proxies the group shows (during a search only the matching ones). A second call
    // while one runs for the group does nothing. The testing flag always comes back.
    QCoro::Task<> testGroup(QString groupName);
    // Tests the current group when it is shown; otherwise runs an empty test, which still asks
    // for a sort.
    QCoro::Task<> testCurrentGroup();
    bool isTesting(const QString &groupName) const { return m_testing.contains(groupName); }

    void setTextHeights(const TextHeights &heights);
    const TextHeights &textHeights() const { return m_heights; }
    double itemHeight() const { return getItemHeight(cardType(), m_heights); }
    double headerHeight() const { return listHeaderHeight(m_heights); }
    // The offset of the group's selected row inside its card grid (see getScrollToSelectedOffset).
    double scrollToSelectedOffset(const QString &groupName) const;

signals:
    void styleChanged();
    void typeChanged();
    void columnsChanged();
    void hasProvidersChanged();
    void currentGroupChanged();
    void mobileChanged();
    // The current profile changed, and with it every group's scroll key.
    void scrollKeyChanged();
    void unfoldChanged();
    void testingChanged(const QString &groupName);
    void geometryChanged();
    // The user went to another page: the page closes its search.
    void pageLeft();

private:
    void applyGroups();
    void applySelections();
    void hashUnfoldSet();

    ViewModelContext m_context;
    Notifiers &m_notifiers;
    DerivedNotifiers &m_derived;
    ProxiesModel *m_model;
    TextHeights m_heights;
    QSet<QString> m_testing;
    QSet<QString> m_unfolded;
    bool m_active = true;
    bool m_groupsDirty = false;
    bool m_selectionsDirty = false;
    bool m_delaysDirty = false;
    ProxiesType m_type;
    bool m_hasProviders = false;
    bool m_mobile = false;
};

} // namespace ovra
