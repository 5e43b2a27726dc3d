#include "viewmodel/logs/logs_view_model.h"

#include "app/app_state.h"
#include "model/config.h"
#include "state/notifiers.h"

namespace ovra {

LogsViewModel::LogsViewModel(const ViewModelContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
{
    m_shown.setSourceModel(&m_lines);
    m_shown.setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_shown.setFilterRole(Qt::DisplayRole);
    m_lines.sync(context.appState.logs);
    // The controller adds lines in place; they show with the next new list object.
    connect(&context.notifiers.runtime.logs, &Observable::changed, this,
            [this] { m_lines.sync(m_context.appState.logs); });
}

void LogsViewModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    m_shown.setFilterFixedString(query);
    emit queryChanged();
}

} // namespace ovra
