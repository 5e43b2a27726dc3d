#pragma once

#include <QWidget>

namespace ovra {
class ProxiesViewModel;
}

namespace ovra::ui {

class NullStatus;
class ProxiesItemsView;

// The list body of the proxies page: every shown group as a foldable header over its cards, or
// the empty state when no group is left (no groups in the mode, or a search that finds nothing).
class ProxiesListView : public QWidget
{
    Q_OBJECT

public:
    explicit ProxiesListView(ProxiesViewModel *viewModel, QWidget *parent = nullptr);

    ProxiesItemsView *items() const { return m_items; }
    NullStatus *emptyStatus() const { return m_empty; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void syncEmpty();
    void prepareEmpty();

    ProxiesViewModel *m_vm;
    ProxiesItemsView *m_items;
    NullStatus *m_empty;
    bool m_emptyPrepared = false;
};

} // namespace ovra::ui
