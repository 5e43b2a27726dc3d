/*
 * Sub-records of the persisted application configuration: text scale, theme, application settings,
 * window geometry, access control, VPN, network and proxy-list style. Each lists its members in
 * `fields()` under their own camel-case names. Defaults come from member initialisers or from the
 * default functions defined in config_props.cpp. Only `ThemeProps` and `AppSettingProps` offer
 * safeFromJson, which Config's readers call so that a damaged theme or settings object falls back
 * to its defaults instead of failing the whole configuration.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <QList>

#include <QSizeF>
#include <QString>

#include "common/color_ext.h"
#include "model/enums.h"
#include "model/record.h"

// The sub-records of the application configuration.

namespace ovra {

// Colours are 32-bit ARGB integers (0xFFD8C0C3), the `Argb` of common/color_ext.h.

struct TextScale
{
    bool enable = false;
    double scale = 1.0;

    OVRA_RECORD_DECLARE(TextScale)
    static auto fields()
    {
        return std::tuple{field("enable", &TextScale::enable), field("scale", &TextScale::scale)};
    }
};

QList<Argb> defaultPrimaryColors();

// A default-constructed `ThemeProps` has no primary colour; code that wants the default theme uses
// defaultThemeProps() instead.
struct ThemeProps
{
    std::optional<Argb> primaryColor; // none: the system's colours seed the scheme
    // The default palette from defaultPrimaryColors(), which contains the colour that
    // defaultThemeProps() sets as primaryColor.
    QList<Argb> primaryColors = defaultPrimaryColors();
    ThemeMode themeMode = ThemeMode::dark;
    SchemeVariant schemeVariant = SchemeVariant::content;
    bool pureBlack = false;
    // A nested record: a bad value inside it fails the ThemeProps read, and safeFromJson then
    // replaces the whole theme with the default.
    TextScale textScale;

    OVRA_RECORD_DECLARE(ThemeProps)
    static auto fields()
    {
        return std::tuple{
            field("primaryColor", &ThemeProps::primaryColor),
            field("primaryColors", &ThemeProps::primaryColors),
            field("themeMode", &ThemeProps::themeMode),
            field("schemeVariant", &ThemeProps::schemeVariant),
            field("pureBlack", &ThemeProps::pureBlack),
            field("textScale", &ThemeProps::textScale),
        };
    }

    // The record read from `json`, or defaultThemeProps() when it is null or fails to read.
    static ThemeProps safeFromJson(const Json &json);
};

// The default theme: the record defaults with the sixth palette colour as primary colour.
const ThemeProps &defaultThemeProps();

// Returns a new list of seven cards on each call; it is also the fallback of
// dashboardWidgetsSafeFromJson.
QList<DashboardWidget> defaultDashboardWidgets();

// The cards read from a JSON array of texts, or the default cards when `json` is null, not an
// array, or any element fails to read.
QList<DashboardWidget> dashboardWidgetsSafeFromJson(const Json &json);

// The address used as the default `testUrl`.
QString defaultTestUrl();

struct AppSettingProps
{
    std::optional<QString> locale;
    // Starts with the seven cards of defaultDashboardWidgets().
    QList<DashboardWidget> dashboardWidgets = defaultDashboardWidgets();
    bool onlyStatisticsProxy = false;
    bool autoLaunch = false;
    bool silentLaunch = false;
    bool autoRun = false;
    bool openLogs = false;
    bool closeConnections = true;
    QString testUrl = defaultTestUrl();
    bool isAnimateToPage = true;
    bool autoCheckUpdate = true;
    bool showLabel = false;
    bool disclaimerAccepted = false;
    bool crashlyticsTip = false;
    bool crashlytics = false;
    bool minimizeOnExit = true;
    bool hidden = false;
    bool developerMode = false;
    RecoveryStrategy recoveryStrategy = RecoveryStrategy::compatible;
    bool showTrayTitle = true;

    OVRA_RECORD_DECLARE(AppSettingProps)
    static auto fields()
    {
        using A = AppSettingProps;
        return std::tuple{
            field("locale", &A::locale),
            field("dashboardWidgets", &A::dashboardWidgets).readWith(&readDashboardWidgets),
            field("onlyStatisticsProxy", &A::onlyStatisticsProxy),
            field("autoLaunch", &A::autoLaunch),
            field("silentLaunch", &A::silentLaunch),
            field("autoRun", &A::autoRun),
            field("openLogs", &A::openLogs),
            field("closeConnections", &A::closeConnections),
            field("testUrl", &A::testUrl),
            field("isAnimateToPage", &A::isAnimateToPage),
            field("autoCheckUpdate", &A::autoCheckUpdate),
            field("showLabel", &A::showLabel),
            field("disclaimerAccepted", &A::disclaimerAccepted),
            field("crashlyticsTip", &A::crashlyticsTip),
            field("crashlytics", &A::crashlytics),
            field("minimizeOnExit", &A::minimizeOnExit),
            field("hidden", &A::hidden),
            field("developerMode", &A::developerMode),
            field("recoveryStrategy", &A::recoveryStrategy),
            field("showTrayTitle", &A::showTrayTitle),
        };
    }

    // The record read from `json`, or the default record when it is null or any setting fails
    // to read (a bad card list alone only resets the cards).
    static AppSettingProps safeFromJson(const Json &json);

private:
    // The private reader passed to readWith for `dashboardWidgets`. It requires a JSON array and
    // hands failures of individual elements to dashboardWidgetsSafeFromJson.
    static QList<DashboardWidget> readDashboardWidgets(const Json &json);
};

struct WindowProps
{
    double width = 0;
    double height = 0;
    // Optional, so that no saved position differs from a saved position of 0.
    std::optional<double> top;
    std::optional<double> left;

    OVRA_RECORD_DECLARE(WindowProps)
    static auto fields()
    {
        return std::tuple{
            field("width", &WindowProps::width),
            field("height", &WindowProps::height),
            field("top", &WindowProps::top),
            field("left", &WindowProps::left),
        };
    }
};

// The saved size, or 680 by 580 when either side is 0 or less.
QSizeF windowSize(const WindowProps &props);

struct AccessControl
{
    // When Config::compatibleFromJson rewrites older stored forms, it fills this from the former
    // top-level `isAccessControl` switch.
    bool enable = false;
    AccessControlMode mode = AccessControlMode::rejectSelected;
    QList<QString> acceptList;
    QList<QString> rejectList;
    AccessSortType sort = AccessSortType::none;
    bool isFilterSystemApp = true;
    bool isFilterNonInternetApp = true;

    OVRA_RECORD_DECLARE(AccessControl)
    static auto fields()
    {
        using A = AccessControl;
        return std::tuple{
            field("enable", &A::enable),
            field("mode", &A::mode),
            field("acceptList", &A::acceptList),
            field("rejectList", &A::rejectList),
            field("sort", &A::sort),
            field("isFilterSystemApp", &A::isFilterSystemApp),
            field("isFilterNonInternetApp", &A::isFilterNonInternetApp),
        };
    }
};

struct VpnProps
{
    bool enable = true;
    bool systemProxy = true;
    // Set to true by applyIpv6EnabledMigration, together with the `ipv6` switches of the core
    // patch and of its DNS section.
    bool ipv6 = true;
    bool allowBypass = true;
    bool dnsHijacking = false;
    // Older settings stored this object at the top level. Config::compatibleFromJson copies that
    // object here before the read, overwriting whatever `vpnProps` held.
    AccessControl accessControl;

    OVRA_RECORD_DECLARE(VpnProps)
    static auto fields()
    {
        return std::tuple{
            field("enable", &VpnProps::enable),
            field("systemProxy", &VpnProps::systemProxy),
            field("ipv6", &VpnProps::ipv6),
            field("allowBypass", &VpnProps::allowBypass),
            field("dnsHijacking", &VpnProps::dnsHijacking),
            field("accessControl", &VpnProps::accessControl),
        };
    }
};

QList<QString> defaultBypassDomain();

struct NetworkProps
{
    // Separate from VpnProps::systemProxy: each record keeps its own switch, and both are on by
    // default.
    bool systemProxy = true;
    // The default list from defaultBypassDomain(), a mix of domain wildcards and address prefixes.
    QList<QString> bypassDomain = defaultBypassDomain();
    RouteMode routeMode = RouteMode::config;
    bool autoSetSystemDns = true;
    bool appendSystemDns = false;

    OVRA_RECORD_DECLARE(NetworkProps)
    static auto fields()
    {
        return std::tuple{
            field("systemProxy", &NetworkProps::systemProxy),
            field("bypassDomain", &NetworkProps::bypassDomain),
            field("routeMode", &NetworkProps::routeMode),
            field("autoSetSystemDns", &NetworkProps::autoSetSystemDns),
            field("appendSystemDns", &NetworkProps::appendSystemDns),
        };
    }
};

struct ProxiesStyle
{
    ProxiesType type = ProxiesType::tab;
    ProxiesSortType sortType = ProxiesSortType::none;
    ProxiesLayout layout = ProxiesLayout::standard;
    ProxiesIconStyle iconStyle = ProxiesIconStyle::standard;
    ProxyCardType cardType = ProxyCardType::expand;

    OVRA_RECORD_DECLARE(ProxiesStyle)
    static auto fields()
    {
        return std::tuple{
            field("type", &ProxiesStyle::type),
            field("sortType", &ProxiesStyle::sortType),
            field("layout", &ProxiesStyle::layout),
            field("iconStyle", &ProxiesStyle::iconStyle),
            field("cardType", &ProxiesStyle::cardType),
        };
    }
};

} // namespace ovra
