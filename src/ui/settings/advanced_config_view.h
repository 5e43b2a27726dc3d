#pragma once

#include <functional>

#include <QAbstractButton>

#include "ui/shell/page_registry.h"
#include "viewmodel/settings/settings_view_models.h"

namespace ovra::ui {

// The icon button with the replay arrow (the DNS page's Reset).
class ReplayButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit ReplayButton(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {48, 48}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_hovered = false;
};

// The network page: the network list under the title "Network".
QWidget *buildNetworkPage(const ViewModelContext &state);
// The DNS page: the DNS list under the title "DNS", with the Reset action.
QWidget *buildDnsPage(const ViewModelContext &state);
// The advanced configuration page: Network, DNS, Added rules and Script; the last two open the
// registry's sub-pages.
QWidget *buildAdvancedConfigView(const PageContext &context);

} // namespace ovra::ui
