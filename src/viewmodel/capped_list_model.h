#pragma once

#include <QAbstractListModel>
#include <QList>

#include "common/fixed_list.h"

namespace ovra {

// An item model over one of the store's capped lists (logs, requests), oldest row first. The
// capped list grows in place and drops its oldest items at the cap, so each sync works out
// how many rows went from the front and how many came at the end, and tells the views just
// that: a view keeps its scroll position and paints only the new rows.
template <class T> class CappedListModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }

    const T &item(int row) const { return m_rows.at(row); }
    const QList<T> &items() const { return m_rows; }

    // Brings the rows in line with the list.
    void sync(const FixedList<T> &list)
    {
        const qsizetype n = list.size();
        const qsizetype m = m_rows.size();
        // The rows the list still holds start at `dropped`: find the first row of ours that is
        // the list's first item, with the last row of ours at its place as well.
        qsizetype dropped = -1;
        if (m == 0) {
            dropped = 0;
        } else if (n > 0) {
            for (qsizetype s = 0; s < m; ++s) {
                const qsizetype kept = m - s;
                if (kept <= n && list.at(0) == m_rows.at(s) && list.at(kept - 1) == m_rows.at(m - 1)) {
                    dropped = s;
                    break;
                }
            }
            // Nothing in common: every row is new.
            if (dropped < 0 && !(list.at(n - 1) == m_rows.at(m - 1)))
                dropped = m;
        }
        if (dropped < 0) {
            // The list was cleared or replaced by one that shares its last item only.
            beginResetModel();
            m_rows = list.list();
            endResetModel();
            return;
        }
        if (dropped > 0) {
            beginRemoveRows(QModelIndex(), 0, int(dropped - 1));
            m_rows.remove(0, dropped);
            endRemoveRows();
        }
        const qsizetype kept = m - dropped;
        if (n > kept) {
            beginInsertRows(QModelIndex(), int(kept), int(n - 1));
            m_rows.reserve(n);
            for (qsizetype i = kept; i < n; ++i)
                m_rows.push_back(list.at(i));
            endInsertRows();
        }
    }

private:
    QList<T> m_rows;
};

} // namespace ovra
