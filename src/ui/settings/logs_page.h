#pragma once

#include <QWidget>

#include "viewmodel/view_model_context.h"

class QLineEdit;
class QListView;

namespace ovra {

class LogsViewModel;

// The log lines: a search field over a list view of the log model, painted by LogItemDelegate.
// It follows the newest line while the view is at the bottom.
class LogsPage : public QWidget
{
    Q_OBJECT

public:
    explicit LogsPage(const ViewModelContext &context, QWidget *parent = nullptr);

    LogsViewModel *viewModel() const { return m_model; }
    QLineEdit *searchField() const { return m_search; }
    QListView *list() const { return m_list; }

private:
    LogsViewModel *m_model;
    QLineEdit *m_search;
    QListView *m_list;
};

} // namespace ovra
