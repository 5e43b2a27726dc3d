#pragma once

#include <QList>
#include <QScrollArea>

#include "viewmodel/settings/settings_view_models.h"

namespace ovra::ui {

// The override switch, the "Options" section and the "Fallback filter" section of the DNS page.
QList<QWidget *> dnsItems(DnsViewModel *model);
// The DNS list view over `model`.
class DnsListView : public QScrollArea
{
    Q_OBJECT

public:
    explicit DnsListView(DnsViewModel *model, QWidget *parent = nullptr);
};

} // namespace ovra::ui
