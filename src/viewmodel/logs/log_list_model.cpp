/*
 * Maps each log entry to the roles a view reads: its text as display, its level by enum name, and
 * its time.
 */
#include "viewmodel/logs/log_list_model.h"

#include "common/enum_table.h"

namespace ovra {

QVariant LogListModel::data(const QModelIndex &index, int role) const
{
    // Invalid or out-of-range rows give an empty variant.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Log &log = item(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return log.payload;
    case LevelRole:
        return QString::fromStdString(enumName(log.logLevel));
    case TimeRole:
        return log.dateTime;
    default:
        return {};
    }
}

QHash<int, QByteArray> LogListModel::roleNames() const
{
    // The names QML delegates use for the three roles.
    return {{Qt::DisplayRole, "payload"}, {LevelRole, "level"}, {TimeRole, "time"}};
}

} // namespace ovra
