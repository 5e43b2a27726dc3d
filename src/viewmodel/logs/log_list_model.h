#pragma once

#include "model/log.h"
#include "viewmodel/capped_list_model.h"

namespace ovra {

// The log lines as rows, oldest first. Display: the line's text.
class LogListModel : public CappedListModel<Log>
{
    Q_OBJECT

public:
    enum Role
    {
        LevelRole = Qt::UserRole + 1,
        TimeRole,
    };

    using CappedListModel::CappedListModel;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
};

} // namespace ovra
