#pragma once

#include <functional>

#include "ui/shell/page_registry.h"
#include "ui/widgets/localized_page.h"
#include "viewmodel/settings/settings_view_models.h"

namespace ovra::ui {

// The network page: the network list under the title "Network".
QWidget *buildNetworkPage(const ViewModelContext &state);
// The DNS page: the DNS list under the title "DNS", with the Reset action.
QWidget *buildDnsPage(const ViewModelContext &state);
// The advanced configuration page: Network, DNS, Added rules and Script; the last two open the
// registry's sub-pages.
class AdvancedConfigView : public LocalizedPage
{
    Q_OBJECT

public:
    explicit AdvancedConfigView(const PageContext &context, QWidget *parent = nullptr);
};

} // namespace ovra::ui
