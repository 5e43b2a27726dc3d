#pragma once

#include "ui/proxies/proxies_items_view.h"

namespace ovra::ui {

// One group's cards in rows: the page under the tab view's strip, showing the selected group.
class ProxyGroupView : public ProxiesItemsView
{
    Q_OBJECT

public:
    explicit ProxyGroupView(ProxiesViewModel *viewModel, QWidget *parent = nullptr)
        : ProxiesItemsView(viewModel, Mode::grid, parent)
    {}
};

} // namespace ovra::ui
