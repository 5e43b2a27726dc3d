/*
 * Default values and lenient readers for the application's setting records. The lenient readers
 * share one pattern: null or the wrong JSON kind gives the default, and any other input is read,
 * with an exception from that read swallowed in favour of the default. readDashboardWidgets is the
 * exception to the pattern: it throws on a non-array and leaves the fallback to
 * AppSettingProps::safeFromJson.
 */
#include "model/config_props.h"

namespace ovra {

QList<Argb> defaultPrimaryColors()
{
    return {0xFF795548, 0xFF03A9F4, 0xFFFFFF00, 0xFFBBC9CC, 0xFFABD397, 0xFFD8C0C3, 0xFF665390};
}

const ThemeProps &defaultThemeProps()
{
    // The lambda builds the record once, on the first call, and callers share it by reference; an
    // initialiser such as `ThemeProps themeProps = defaultThemeProps()` takes a copy.
    static const ThemeProps props = [] {
        ThemeProps p;
        p.primaryColor = 0xFFD8C0C3;
        return p;
    }();
    return props;
}

ThemeProps ThemeProps::safeFromJson(const Json &json)
{
    // Falls back to defaultThemeProps() rather than `ThemeProps{}`, whose primaryColor is empty
    // and would hand the scheme to the system's colours.
    if (json.is_null())
        return defaultThemeProps();
    try {
        return fromJson(json);
    } catch (const std::exception &) {
        return defaultThemeProps();
    }
}

QList<DashboardWidget> defaultDashboardWidgets()
{
    using W = DashboardWidget;
    return {W::networkSpeed,     W::systemProxyButton, W::tunButton, W::outboundMode,
            W::networkDetection, W::trafficUsage,      W::intranetIp};
}

QList<DashboardWidget> dashboardWidgetsSafeFromJson(const Json &json)
{
    if (!json.is_array())
        return defaultDashboardWidgets();
    try {
        return JsonCodec<QList<DashboardWidget>>::read(json);
    } catch (const std::exception &) {
        return defaultDashboardWidgets();
    }
}

QString defaultTestUrl()
{
    return QStringLiteral("http://www.gstatic.com/generate_204");
}

QList<DashboardWidget> AppSettingProps::readDashboardWidgets(const Json &json)
{
    // A list is required; its contents fall back on their own.
    if (!json.is_array())
        throwJsonKind("array", json);
    // The non-array check above bypasses the card fallback. "dashboardWidgets": "x" resets every
    // application setting through safeFromJson, while an array with one unreadable element resets
    // only the cards.
    return dashboardWidgetsSafeFromJson(json);
}

AppSettingProps AppSettingProps::safeFromJson(const Json &json)
{
    if (json.is_null())
        return {};
    try {
        return fromJson(json);
    } catch (const std::exception &) {
        return {};
    }
}

QSizeF windowSize(const WindowProps &props)
{
    // For example, a width of 800 and a height of 0 give 680 by 580: both sides come from the
    // default, never one saved side mixed with one default.
    if (props.width <= 0 || props.height <= 0)
        return QSizeF(680, 580);
    return QSizeF(props.width, props.height);
}

QList<QString> defaultBypassDomain()
{
    return {
        QStringLiteral("*zhihu.com"),
        QStringLiteral("*zhimg.com"),
        QStringLiteral("*jd.com"),
        QStringLiteral("100ime-iat-api.xfyun.cn"),
        QStringLiteral("*360buyimg.com"),
        QStringLiteral("localhost"),
        QStringLiteral("*.local"),
        QStringLiteral("127.*"),
        QStringLiteral("10.*"),
        QStringLiteral("172.16.*"),
        QStringLiteral("172.17.*"),
        QStringLiteral("172.18.*"),
        QStringLiteral("172.19.*"),
        QStringLiteral("172.2*"),
        QStringLiteral("172.30.*"),
        QStringLiteral("172.31.*"),
        QStringLiteral("192.168.*"),
    };
}

OVRA_RECORD_DEFINE(TextScale)
OVRA_RECORD_DEFINE(ThemeProps)
OVRA_RECORD_DEFINE(AppSettingProps)
OVRA_RECORD_DEFINE(WindowProps)
OVRA_RECORD_DEFINE(AccessControl)
OVRA_RECORD_DEFINE(VpnProps)
OVRA_RECORD_DEFINE(NetworkProps)
OVRA_RECORD_DEFINE(ProxiesStyle)

} // namespace ovra
