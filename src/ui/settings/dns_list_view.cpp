/*
 * Builds the DNS page's rows over a DnsViewModel: an override switch, then an Options section and
 * a Fallback filter section made with generateSection. Each row comes from the shared setting-row
 * builders, keyed by a dotted field id. Plain text fields use textRow, whose validator refuses
 * only empty text. DnsListView fills a scroll area with these rows.
 */
#include "ui/settings/dns_list_view.h"

#include <QScrollArea>

#include "l10n/app_localizations.h"
#include "ui/settings/setting_rows.h"

namespace ovra::ui {
namespace {

// The subtitle defaults to none, so most rows pass only a title.
RowTexts texts(const QString &title, std::optional<QString> subtitle = std::nullopt)
{
    RowTexts t;
    t.title = title;
    t.subtitle = std::move(subtitle);
    return t;
}

// An input row whose only check is that the text is not empty.
ListItem *textRow(DnsViewModel *model, const QString &id, const QString &label)
{
    InputRowSpec spec;
    spec.dialogTitle = label;
    // Captures the label so the error names the field: an empty listen text yields emptyTip for
    // the listen label, and any non-empty text passes.
    spec.validator = [label](const QString &text) -> std::optional<QString> {
        if (text.isEmpty())
            return appLocalizations.emptyTip(label);
        return std::nullopt;
    };
    return settingInputRow(model, id, texts(label), spec);
}

} // namespace

QList<QWidget *> dnsItems(DnsViewModel *model)
{
    const auto &l = appLocalizations;
    // Turns the ASCII field-id literals into QString.
    const auto id = [](const char *name) { return QString::fromLatin1(name); };
    QList<QWidget *> options{
        settingSwitchRow(model, id("dns.enable"), texts(l.status(), l.statusDesc())),
        textRow(model, id("dns.listen"), l.listen()),
        settingSwitchRow(model, id("dns.useHosts"), texts(l.useHosts())),
        settingSwitchRow(model, id("dns.useSystemHosts"), texts(l.useSystemHosts())),
        settingSwitchRow(model, id("dns.ipv6"), texts(QStringLiteral("IPv6"))),
        settingSwitchRow(model, id("dns.respectRules"), texts(l.respectRules(), l.respectRulesDesc())),
        settingSwitchRow(model, id("dns.preferH3"), texts(QStringLiteral("PreferH3"), l.preferH3Desc())),
        settingOptionsRow(model, id("dns.enhancedMode"), texts(l.dnsMode()),
                          enumOptionsSpec(id("dns.enhancedMode"), l.dnsMode())),
        textRow(model, id("dns.fakeIpRange"), l.fakeipRange()),
        settingListRow(model, id("dns.fakeIpFilter"), texts(l.fakeipFilter()), l.fakeipFilter()),
        settingListRow(model, id("dns.defaultNameserver"),
                       texts(l.defaultNameserver(), l.defaultNameserverDesc()),
                       l.defaultNameserver()),
        settingMapRow(model, id("dns.nameserverPolicy"),
                      texts(l.nameserverPolicy(), l.nameserverPolicyDesc()), l.nameserverPolicy()),
        settingListRow(model, id("dns.nameserver"), texts(l.nameserver(), l.nameserverDesc()),
                       l.nameserver()),
        settingListRow(model, id("dns.fallback"), texts(l.fallback(), l.fallbackDesc()),
                       l.fallback()),
        settingListRow(model, id("dns.proxyServerNameserver"),
                       texts(l.proxyNameserver(), l.proxyNameserverDesc()), l.proxyNameserver()),
    };
    // The fallback filter rows, kept apart so they appear under their own heading.
    QList<QWidget *> filter{
        settingSwitchRow(model, id("dns.fallbackFilter.geoip"), texts(QStringLiteral("Geoip"))),
        textRow(model, id("dns.fallbackFilter.geoipCode"), l.geoipCode()),
        settingListRow(model, id("dns.fallbackFilter.geosite"), texts(QStringLiteral("Geosite")),
                       QStringLiteral("Geosite")),
        settingListRow(model, id("dns.fallbackFilter.ipcidr"), texts(l.ipcidr()), l.ipcidr()),
        settingListRow(model, id("dns.fallbackFilter.domain"), texts(l.domain()), l.domain()),
    };
    // The override switch comes first, outside both sections.
    QList<QWidget *> out{
        settingSwitchRow(model, id("overrideDns"), texts(l.overrideDns(), l.overrideDnsDesc()))};
    out += generateSection(options, false, l.options());
    out += generateSection(filter, false, l.fallbackFilter());
    return out;
}

DnsListView::DnsListView(DnsViewModel *model, QWidget *parent)
    : QScrollArea(parent)
{
    // fillListView puts the rows into this scroll area.
    fillListView(this, dnsItems(model));
}

} // namespace ovra::ui
