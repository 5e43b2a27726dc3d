/*
 * Builds the logs page: a clearable search field over a frameless list of the view model's shown
 * rows, painted by LogItemDelegate. Each edit of the field goes straight to setQuery. Two handlers
 * on the shown model keep the newest row in view: just before rows are inserted the list records
 * whether its scroll bar is at the maximum, and after the insert it scrolls to the bottom only in
 * that case.
 */
#include "ui/settings/logs_page.h"

#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QVBoxLayout>

#include "ui/settings/log_item_delegate.h"
#include "viewmodel/logs/logs_view_model.h"

namespace ovra {

LogsPage::LogsPage(const ViewModelContext &context, QWidget *parent)
    : QWidget(parent)
    , m_model(new LogsViewModel(context, this))
    , m_search(new QLineEdit(this))
    , m_list(new QListView(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    m_search->setObjectName(QStringLiteral("logSearch"));
    m_search->setClearButtonEnabled(true);
    column->addWidget(m_search);
    m_list->setObjectName(QStringLiteral("logList"));
    // Equal rows: the view lays out thousands without asking each one its size.
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    // Parented to the list so that the delegate is destroyed with it.
    m_list->setItemDelegate(new LogItemDelegate(m_list));
    m_list->setModel(m_model->shown());
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    column->addWidget(m_list, 1);
    connect(m_search, &QLineEdit::textChanged, m_model, &LogsViewModel::setQuery);
    // New lines keep the newest in view when the list was showing it.
    connect(m_model->shown(), &QAbstractItemModel::rowsAboutToBeInserted, m_list, [this] {
        QScrollBar *bar = m_list->verticalScrollBar();
        // Read before the insert, because afterwards the maximum has grown and a view that was at
        // the bottom would no longer match it.
        m_list->setProperty("followTail", bar->value() == bar->maximum());
    });
    connect(m_model->shown(), &QAbstractItemModel::rowsInserted, m_list, [this] {
        if (m_list->property("followTail").toBool())
            m_list->scrollToBottom();
    });
}

} // namespace ovra
