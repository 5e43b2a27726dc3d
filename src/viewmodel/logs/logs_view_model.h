#pragma once

#include <QObject>
#include <QSortFilterProxyModel>

#include "viewmodel/logs/log_list_model.h"
#include "viewmodel/view_model_context.h"

namespace ovra {

// The log list screen: every line the store keeps, and the lines matching the search text.
class LogsViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)

public:
    explicit LogsViewModel(const ViewModelContext &context, QObject *parent = nullptr);

    LogListModel *lines() { return &m_lines; }
    // What the list shows: the lines whose text contains the query, in any case.
    QAbstractItemModel *shown() { return &m_shown; }

    QString query() const { return m_query; }
    void setQuery(const QString &query);

signals:
    void queryChanged();

private:
    ViewModelContext m_context;
    LogListModel m_lines;
    QSortFilterProxyModel m_shown;
    QString m_query;
};

} // namespace ovra
