#pragma once

#include <functional>

#include <QAbstractButton>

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
QWidget *buildNetworkPage(SettingsState state);
// The DNS page: the DNS list under the title "DNS", with the Reset action.
QWidget *buildDnsPage(SettingsState state);
// The advanced configuration page: Network, DNS, Added rules and Script.
QWidget *buildAdvancedConfigView(SettingsState state);

// The pages of the "Added rules" and "Script" rows, filled in by their screens; until then the
// rows open an empty page with the title.
using SubPageBuilder = std::function<QWidget *(SettingsState state)>;
void setAddedRulesPageBuilder(SubPageBuilder builder);
void setScriptsPageBuilder(SubPageBuilder builder);

} // namespace ovra::ui
