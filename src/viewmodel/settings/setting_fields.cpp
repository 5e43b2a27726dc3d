/*
 * Maps setting ids to read and write functions in one static table of Spec rows, each tied to one
 * of five stores. Reading takes the field from the context's Config and turns it into a QVariant.
 * Writing goes through that store's notifier with a copy of its current record in which the setter
 * changed one field. SettingFieldsModel looks its ids up in the table, remembers the last value it
 * reported for each, and connects once to each store those ids use. On any change it re-reads all
 * its ids and emits valueChanged only for those that differ.
 */
#include "viewmodel/settings/setting_fields.h"

#include <functional>
#include <optional>
#include <vector>

#include "app/app_state.h"
#include "model/config.h"
#include "common/enum_table.h"
#include "state/notifiers.h"

namespace ovra {
namespace {

// Which notifier a field belongs to; sourceOf maps each value to the Observable the model listens
// to.
enum class Source
{
    patch,
    app,
    network,
    vpn,
    overrideDns,
};

// One table row: the id the pages use, its store, a reader from Config to QVariant, and a writer
// from QVariant through the notifiers. It also holds the member names of an enumeration field,
// empty for every other kind.
struct Spec
{
    QString id;
    Source source;
    std::function<QVariant(const Config &)> read;
    std::function<void(Notifiers &, const QVariant &)> write;
    QStringList options;
};

// The update lambda takes the current record by value, lets the setter change one field and
// returns the copy, so every other field is written back as it was.
template <class Set> void writePatch(Notifiers &n, Set &&set)
{
    n.settings.patchClashConfig.updateState([&](ClashConfig c) -> std::optional<ClashConfig> {
        set(c);
        return c;
    });
}

template <class Set> void writeApp(Notifiers &n, Set &&set)
{
    n.settings.appSetting.updateState([&](AppSettingProps p) {
        set(p);
        return p;
    });
}

template <class Set> void writeNetwork(Notifiers &n, Set &&set)
{
    n.settings.networkSetting.updateState([&](NetworkProps p) {
        set(p);
        return p;
    });
}

// Unlike the other three record stores, the VPN record is written through update rather than
// updateState.
template <class Set> void writeVpn(Notifiers &n, Set &&set)
{
    n.settings.vpnSetting.update([&](VpnProps p) {
        set(p);
        return p;
    });
}

template <class E> QString nameOf(E value)
{
    return QString::fromStdString(enumName(value));
}

template <class E> QStringList namesOf()
{
    QStringList out;
    for (E value : enumValues<E>())
        out.push_back(nameOf(value));
    return out;
}

// Yields none when the text names no member of E; enumSpec then writes nothing.
template <class E> std::optional<E> byName(const QVariant &value)
{
    return enumByName<E>(value.toString().toStdString());
}

// Keeps the map's order: {a: x, b: y} becomes [[a, x], [b, y]].
QVariant mapValue(const OrderedMap<QString> &map)
{
    QVariantList out;
    for (const auto &[key, value] : map)
        out.push_back(QStringList{key, value});
    return out;
}

// Entries that are not exactly two texts are dropped. For example, [[a, x], [b]] gives {a: x}.
OrderedMap<QString> mapFrom(const QVariant &value)
{
    OrderedMap<QString> out;
    for (const QVariant &entry : value.toList()) {
        const QStringList pair = entry.toStringList();
        if (pair.size() == 2)
            out.insert(pair[0], pair[1]);
    }
    return out;
}

// An invalid QVariant stands for an unset optional. Any valid one, even an empty string, becomes a
// set text.
std::optional<QString> optionalText(const QVariant &value)
{
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

// The inverse of optionalText: unset gives an invalid QVariant, so the two round-trip.
QVariant optionalValue(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

// A field of the patch core configuration; `EXPR` is its path below ClashConfig.
#define OVRA_PATCH(ID, EXPR, READ, WRITE)                                                          \
    Spec{QStringLiteral(ID), Source::patch,                                                        \
         [](const Config &config) {                                                                \
             const auto &v = config.patchClashConfig.EXPR;                                         \
             return QVariant(READ);                                                                \
         },                                                                                        \
         [](Notifiers &n, const QVariant &value) {                                                 \
             writePatch(n, [&](ClashConfig &c) { c.EXPR = WRITE; });                               \
         },                                                                                        \
         {}}
// The shorthand forms read the field unchanged and write with toBool, toString or toStringList.
// The list form copies into a QStringList so the QVariant holds that type.
#define OVRA_PATCH_BOOL(ID, EXPR) OVRA_PATCH(ID, EXPR, v, value.toBool())
#define OVRA_PATCH_TEXT(ID, EXPR) OVRA_PATCH(ID, EXPR, v, value.toString())
#define OVRA_PATCH_LIST(ID, EXPR) OVRA_PATCH(ID, EXPR, QStringList(v), value.toStringList())
// The application-settings counterpart of OVRA_PATCH_BOOL: it reads one boolean of appSetting and
// writes it through writeApp.
#define OVRA_APP_BOOL(ID, FIELD)                                                                   \
    Spec{QStringLiteral(ID), Source::app,                                                          \
         [](const Config &config) { return QVariant(config.appSetting.FIELD); },                   \
         [](Notifiers &n, const QVariant &value) {                                                 \
             writeApp(n, [&](AppSettingProps &p) { p.FIELD = value.toBool(); });                  \
         },                                                                                        \
         {}}

// An enumeration field: its member name; a name of no member writes nothing.
template <class E, class Get> Spec enumSpec(const char *id, Get get)
{
    // One getter returning a mutable reference serves both directions; the const_cast lets the
    // reader call it on the const config, and the reader only reads through it.
    return Spec{QString::fromLatin1(id), Source::patch,
                [get](const Config &config) {
                    return QVariant(nameOf(get(const_cast<ClashConfig &>(config.patchClashConfig))));
                },
                [get](Notifiers &n, const QVariant &value) {
                    // An unknown name is ignored rather than replaced by a default member, so a
                    // bad value leaves the stored one intact.
                    const std::optional<E> member = byName<E>(value);
                    if (!member)
                        return;
                    writePatch(n, [&](ClashConfig &c) { get(c) = *member; });
                },
                namesOf<E>()};
}

// A switch over an enumeration: on is `on`, off is `off`.
template <class E, class Get> Spec enumSwitchSpec(const char *id, Get get, E on, E off)
{
    // Reads true only when the member equals `on`; any other member, not just `off`, reads false.
    // For findProcessMode, a stored value other than always shows the switch off, and writing
    // false then stores off.
    return Spec{QString::fromLatin1(id), Source::patch,
                [get, on](const Config &config) {
                    return QVariant(get(const_cast<ClashConfig &>(config.patchClashConfig)) == on);
                },
                [get, on, off](Notifiers &n, const QVariant &value) {
                    writePatch(n, [&](ClashConfig &c) { get(c) = value.toBool() ? on : off; });
                },
                {}};
}

const std::vector<Spec> &specs()
{
    // Built once, on first use, by this lambda. The push order here is the order knownIds reports.
    static const std::vector<Spec> table = [] {
        std::vector<Spec> t;
        // Basic configuration.
        t.push_back(enumSpec<LogLevel>("logLevel", [](ClashConfig &c) -> auto & {
            return c.logLevel;
        }));
        // globalUa is an optional text, so an unset value travels as a null QVariant and writing a
        // null QVariant unsets it.
        t.push_back(OVRA_PATCH("globalUa", globalUa, optionalValue(v), optionalText(value)));
        // Integer fields travel as qint64 both ways.
        t.push_back(OVRA_PATCH("keepAliveInterval", keepAliveInterval, qint64(v),
                               value.toLongLong()));
        // testUrl is among the basic rows but is stored in the application settings, so it is
        // written through writeApp.
        t.push_back(Spec{QStringLiteral("testUrl"), Source::app,
                         [](const Config &config) { return QVariant(config.appSetting.testUrl); },
                         [](Notifiers &n, const QVariant &value) {
                             writeApp(n, [&](AppSettingProps &p) { p.testUrl = value.toString(); });
                         },
                         {}});
        t.push_back(OVRA_PATCH("mixedPort", mixedPort, qint64(v), value.toLongLong()));
        // Hosts travel as the ordered list of key and value pairs built by mapValue and read back
        // by mapFrom.
        t.push_back(OVRA_PATCH("hosts", hosts, mapValue(v), mapFrom(value)));
        t.push_back(OVRA_PATCH_BOOL("ipv6", ipv6));
        t.push_back(OVRA_PATCH_BOOL("allowLan", allowLan));
        t.push_back(OVRA_PATCH_BOOL("unifiedDelay", unifiedDelay));
        // This row lives in the network settings, so a change to it refreshes through the network
        // notifier.
        t.push_back(Spec{QStringLiteral("appendSystemDns"), Source::network,
                         [](const Config &config) {
                             return QVariant(config.networkProps.appendSystemDns);
                         },
                         [](Notifiers &n, const QVariant &value) {
                             writeNetwork(n, [&](NetworkProps &p) {
                                 p.appendSystemDns = value.toBool();
                             });
                         },
                         {}});
        // A boolean switch over findProcessMode: on stores always, off stores off.
        t.push_back(enumSwitchSpec(
            "findProcessMode", [](ClashConfig &c) -> auto & { return c.findProcessMode; },
            FindProcessMode::always, FindProcessMode::off));
        t.push_back(OVRA_PATCH_BOOL("tcpConcurrent", tcpConcurrent));
        // Switched on, the loader is memconservative; switched off, standard.
        t.push_back(enumSwitchSpec(
            "geodataLoader", [](ClashConfig &c) -> auto & { return c.geodataLoader; },
            GeodataLoader::memconservative, GeodataLoader::standard));
        // The controller switch stores open or close.
        t.push_back(enumSwitchSpec(
            "externalController", [](ClashConfig &c) -> auto & { return c.externalController; },
            ExternalControllerStatus::open, ExternalControllerStatus::close));

        // Network rows.
        t.push_back(Spec{QStringLiteral("systemProxy"), Source::network,
                         [](const Config &config) {
                             return QVariant(config.networkProps.systemProxy);
                         },
                         [](Notifiers &n, const QVariant &value) {
                             writeNetwork(n, [&](NetworkProps &p) {
                                 p.systemProxy = value.toBool();
                             });
                         },
                         {}});
        // The bypass list is copied into a QStringList for the QVariant and written back with
        // toStringList.
        t.push_back(Spec{QStringLiteral("bypassDomain"), Source::network,
                         [](const Config &config) {
                             return QVariant(QStringList(config.networkProps.bypassDomain));
                         },
                         [](Notifiers &n, const QVariant &value) {
                             writeNetwork(n, [&](NetworkProps &p) {
                                 p.bypassDomain = value.toStringList();
                             });
                         },
                         {}});
        t.push_back(OVRA_PATCH_BOOL("tun.enable", tun.enable));
        t.push_back(enumSpec<TunStack>("tun.stack", [](ClashConfig &c) -> auto & {
            return c.tun.stack;
        }));
        // The two VPN rows write through writeVpn, the only writer using update.
        t.push_back(Spec{QStringLiteral("vpn.enable"), Source::vpn,
                         [](const Config &config) { return QVariant(config.vpnProps.enable); },
                         [](Notifiers &n, const QVariant &value) {
                             writeVpn(n, [&](VpnProps &p) { p.enable = value.toBool(); });
                         },
                         {}});
        t.push_back(Spec{QStringLiteral("vpn.systemProxy"), Source::vpn,
                         [](const Config &config) {
                             return QVariant(config.vpnProps.systemProxy);
                         },
                         [](Notifiers &n, const QVariant &value) {
                             writeVpn(n, [&](VpnProps &p) { p.systemProxy = value.toBool(); });
                         },
                         {}});

        // DNS page.
        t.push_back(Spec{QStringLiteral("overrideDns"), Source::overrideDns,
                         [](const Config &config) { return QVariant(config.overrideDns); },
                         [](Notifiers &n, const QVariant &value) {
                             // overrideDns is a single boolean notifier set directly with
                             // setValue, not a record update through a writer.
                             n.settings.overrideDns.setValue(value.toBool());
                         },
                         {}});
        t.push_back(OVRA_PATCH_BOOL("dns.enable", dns.enable));
        t.push_back(OVRA_PATCH_TEXT("dns.listen", dns.listen));
        t.push_back(OVRA_PATCH_BOOL("dns.useHosts", dns.useHosts));
        t.push_back(OVRA_PATCH_BOOL("dns.useSystemHosts", dns.useSystemHosts));
        t.push_back(OVRA_PATCH_BOOL("dns.ipv6", dns.ipv6));
        t.push_back(OVRA_PATCH_BOOL("dns.respectRules", dns.respectRules));
        t.push_back(OVRA_PATCH_BOOL("dns.preferH3", dns.preferH3));
        t.push_back(enumSpec<DnsMode>("dns.enhancedMode", [](ClashConfig &c) -> auto & {
            return c.dns.enhancedMode;
        }));
        t.push_back(OVRA_PATCH_TEXT("dns.fakeIpRange", dns.fakeIpRange));
        t.push_back(OVRA_PATCH_LIST("dns.fakeIpFilter", dns.fakeIpFilter));
        t.push_back(OVRA_PATCH_LIST("dns.defaultNameserver", dns.defaultNameserver));
        // The nameserver policy uses the same ordered pair form as hosts.
        t.push_back(OVRA_PATCH("dns.nameserverPolicy", dns.nameserverPolicy, mapValue(v),
                               mapFrom(value)));
        t.push_back(OVRA_PATCH_LIST("dns.nameserver", dns.nameserver));
        t.push_back(OVRA_PATCH_LIST("dns.fallback", dns.fallback));
        t.push_back(OVRA_PATCH_LIST("dns.proxyServerNameserver", dns.proxyServerNameserver));
        t.push_back(OVRA_PATCH_BOOL("dns.fallbackFilter.geoip", dns.fallbackFilter.geoip));
        t.push_back(OVRA_PATCH_TEXT("dns.fallbackFilter.geoipCode", dns.fallbackFilter.geoipCode));
        t.push_back(OVRA_PATCH_LIST("dns.fallbackFilter.geosite", dns.fallbackFilter.geosite));
        t.push_back(OVRA_PATCH_LIST("dns.fallbackFilter.ipcidr", dns.fallbackFilter.ipcidr));
        t.push_back(OVRA_PATCH_LIST("dns.fallbackFilter.domain", dns.fallbackFilter.domain));

        // Application settings.
        t.push_back(Spec{QStringLiteral("app.locale"), Source::app,
                         [](const Config &config) {
                             // The locale is optional: unset reads as a null QVariant, and writing
                             // a null QVariant clears it.
                             return optionalValue(config.appSetting.locale);
                         },
                         [](Notifiers &n, const QVariant &value) {
                             writeApp(n, [&](AppSettingProps &p) { p.locale = optionalText(value); });
                         },
                         {}});
        t.push_back(OVRA_APP_BOOL("app.minimizeOnExit", minimizeOnExit));
        t.push_back(OVRA_APP_BOOL("app.autoLaunch", autoLaunch));
        t.push_back(OVRA_APP_BOOL("app.silentLaunch", silentLaunch));
        t.push_back(OVRA_APP_BOOL("app.autoRun", autoRun));
        t.push_back(OVRA_APP_BOOL("app.isAnimateToPage", isAnimateToPage));
        t.push_back(OVRA_APP_BOOL("app.openLogs", openLogs));
        t.push_back(OVRA_APP_BOOL("app.closeConnections", closeConnections));
        t.push_back(OVRA_APP_BOOL("app.onlyStatisticsProxy", onlyStatisticsProxy));
        t.push_back(OVRA_APP_BOOL("app.autoCheckUpdate", autoCheckUpdate));
        return t;
    }();
    return table;
}

// A linear search over the table on every call; an unknown id gives null.
const Spec *specOf(const QString &id)
{
    for (const Spec &spec : specs())
        if (spec.id == id)
            return &spec;
    return nullptr;
}

Observable *sourceOf(Notifiers &n, Source source)
{
    // Each Source value has a case; the final return is reached only for a value outside the
    // enumeration.
    switch (source) {
    case Source::patch:
        return &n.settings.patchClashConfig;
    case Source::app:
        return &n.settings.appSetting;
    case Source::network:
        return &n.settings.networkSetting;
    case Source::vpn:
        return &n.settings.vpnSetting;
    case Source::overrideDns:
        return &n.settings.overrideDns;
    }
    return nullptr;
}

} // namespace

SettingFieldsModel::SettingFieldsModel(const ViewModelContext &state, QStringList ids, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_ids(std::move(ids))
{
    // Each store is connected only once even when several ids share it, so refresh runs once per
    // change of a store.
    QList<Observable *> sources;
    for (const QString &id : m_ids) {
        const Spec *spec = specOf(id);
        // An unknown id fails the assertion in debug builds and is skipped otherwise, so it gets
        // neither a seen value nor a connection.
        Q_ASSERT_X(spec, "SettingFieldsModel", qPrintable(id));
        if (!spec)
            continue;
        // The first values are recorded without emitting, so refresh reports only later changes.
        m_seen.insert(id, spec->read(m_state.config));
        Observable *source = sourceOf(m_state.notifiers, spec->source);
        if (!sources.contains(source))
            sources.push_back(source);
    }
    for (Observable *source : sources)
        connect(source, &Observable::changed, this, &SettingFieldsModel::refresh);
}

QVariant SettingFieldsModel::value(const QString &id) const
{
    // The value is read anew from the config on each call, not taken from m_seen.
    const Spec *spec = specOf(id);
    return spec ? spec->read(m_state.config) : QVariant();
}

void SettingFieldsModel::setValue(const QString &id, const QVariant &value)
{
    // An unknown id is ignored silently.
    if (const Spec *spec = specOf(id))
        spec->write(m_state.notifiers, value);
}

QStringList SettingFieldsModel::knownIds()
{
    QStringList out;
    for (const Spec &spec : specs())
        out.push_back(spec.id);
    return out;
}

QStringList SettingFieldsModel::enumOptions(const QString &id)
{
    // Only enumSpec rows carry options. Switches over an enumeration report none, since they
    // travel as booleans.
    const Spec *spec = specOf(id);
    return spec ? spec->options : QStringList();
}

void SettingFieldsModel::refresh()
{
    // Runs on any change of any connected store and re-reads all ids, including those of other
    // stores. Ids whose value compares equal under QVariant equality emit nothing.
    for (const QString &id : m_ids) {
        const Spec *spec = specOf(id);
        if (!spec)
            continue;
        QVariant next = spec->read(m_state.config);
        // The entry exists for every id with a spec because the constructor recorded it, so this
        // lookup does not add new ids.
        QVariant &seen = m_seen[id];
        if (next == seen)
            continue;
        // The new value is stored before emitting, so a refresh triggered by a slot of
        // valueChanged does not report the same value again.
        seen = std::move(next);
        emit valueChanged(id);
    }
}

} // namespace ovra
