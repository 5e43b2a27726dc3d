/*
 * Maps each DashboardWidget member to a title for people and to a newly built card widget,
 * choosing the card class and, for the three switch members, the switch kind. buildDashboardCard
 * takes from DashboardCardServices what each card needs: the shared state for every card, the
 * detection state for the detection card and the client-memory source for the memory card.
 */
#include "ui/dashboard/dashboard_cards.h"

#include "l10n/app_localizations.h"
#include "ui/dashboard/setting_cards.h"
#include "ui/dashboard/status_cards.h"

namespace ovra::ui {

QString dashboardWidgetTitle(DashboardWidget widget)
{
    // Both outbound-mode members share one title, and the VPN title is a fixed string rather than
    // a localized one. A value outside the listed members falls out of the switch and gets an
    // empty string.
    switch (widget) {
    case DashboardWidget::networkSpeed:
        return appLocalizations.networkSpeed();
    case DashboardWidget::outboundModeV2:
    case DashboardWidget::outboundMode:
        return appLocalizations.outboundMode();
    case DashboardWidget::trafficUsage:
        return appLocalizations.trafficUsage();
    case DashboardWidget::networkDetection:
        return appLocalizations.networkDetection();
    case DashboardWidget::tunButton:
        return appLocalizations.tun();
    case DashboardWidget::vpnButton:
        return QStringLiteral("VPN");
    case DashboardWidget::systemProxyButton:
        return appLocalizations.systemProxy();
    case DashboardWidget::intranetIp:
        return appLocalizations.intranetIP();
    case DashboardWidget::memoryInfo:
        return appLocalizations.memoryInfo();
    }
    return {};
}

QWidget *buildDashboardCard(DashboardWidget widget, const DashboardCardServices &services)
{
    const ViewModelContext &state = services.state;
    QWidget *card = nullptr;
    switch (widget) {
    case DashboardWidget::networkSpeed:
        card = new NetworkSpeedCard(state);
        break;
    case DashboardWidget::outboundModeV2:
        card = new OutboundModeV2Card(state);
        break;
    case DashboardWidget::outboundMode:
        card = new OutboundModeCard(state);
        break;
    case DashboardWidget::trafficUsage:
        card = new TrafficUsageCard(state);
        break;
    case DashboardWidget::networkDetection:
        // Uses the detection state from the services when one was given; otherwise it uses the one
        // detectionState() returns.
        card = new NetworkDetectionCard(state, services.detection ? *services.detection
                                                                  : detectionState());
        break;
    case DashboardWidget::tunButton:
        // The three switch members share SwitchCard and differ only in the kind they pass.
        card = new SwitchCard(state, SwitchCardViewModel::Kind::tun);
        break;
    case DashboardWidget::vpnButton:
        card = new SwitchCard(state, SwitchCardViewModel::Kind::vpn);
        break;
    case DashboardWidget::systemProxyButton:
        card = new SwitchCard(state, SwitchCardViewModel::Kind::systemProxy);
        break;
    case DashboardWidget::intranetIp:
        card = new IntranetIpCard(state);
        break;
    case DashboardWidget::memoryInfo:
        card = new MemoryInfoCard(state, services.clientMemory);
        break;
    }
    // Each card's object name is its member's enum name, so a card can be found by name. No parent
    // is set here, so the caller takes ownership of the new widget.
    card->setObjectName(QString::fromStdString(enumName(widget)));
    return card;
}

} // namespace ovra::ui
