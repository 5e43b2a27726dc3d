#pragma once

#include <QList>

#include "viewmodel/settings/settings_view_models.h"

class QWidget;

namespace ovra::ui {

// The override switch, the "Options" section and the "Fallback filter" section of the DNS page.
QList<QWidget *> dnsItems(DnsViewModel *model);
// The DNS list view over `model`.
QWidget *buildDnsListView(DnsViewModel *model);

} // namespace ovra::ui
