#pragma once

#include <functional>

#include <QList>
#include <QScrollArea>
#include <QString>

#include "viewmodel/settings/settings_view_models.h"

class QWidget;

namespace ovra::ui {

class ListItem;

// The network rows over a NetworkViewModel. Each call makes a new row, so the same row can sit
// in the network page and in the dashboard's switch sheets. The system-proxy, TUN and VPN-side
// system-proxy switches wait for the ready stage: before it they carry the hint as tooltip and a
// change shows it for 4 s at the bottom of the page, writing nothing.
ListItem *systemProxyItem(NetworkViewModel *model);
ListItem *bypassDomainItem(NetworkViewModel *model);
ListItem *tunItem(NetworkViewModel *model);
ListItem *tunStackItem(NetworkViewModel *model);
ListItem *vpnItem(NetworkViewModel *model);
ListItem *vpnSystemProxyItem(NetworkViewModel *model);

// The "System" and "Options" sections of the network page.
QList<QWidget *> networkItems(NetworkViewModel *model);
// The network list view with its own view model.
class NetworkListView : public QScrollArea
{
    Q_OBJECT

public:
    explicit NetworkListView(const ViewModelContext &state, QWidget *parent = nullptr);
};

// How the hint is shown at the bottom of the page that holds `context`.
inline constexpr int kPreReadyHintMs = 4000;
// The snack bar at the bottom of the row's page, unless a test installs its own.
using HintPresenter = std::function<void(QWidget *context, const QString &text, int durationMs)>;
void setPreReadyHintPresenter(HintPresenter presenter);

} // namespace ovra::ui
