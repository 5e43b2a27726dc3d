/*
 * Lists the field ids each settings page shows and implements the tools, network and DNS view
 * models over the shared context. The tools model reads the stored locale from the config and
 * writes it through a one-field SettingFieldsModel, whose valueChanged becomes localeChanged. The
 * network model remembers the last readiness it reported and rechecks it when the first-connection
 * or login notifier changes, so readyChanged fires only on a real flip. Guarded switches refuse
 * writes until that stage is ready. The DNS model replaces the whole DNS record after a
 * confirmation dialog.
 */
#include "viewmodel/settings/settings_view_models.h"

#include <QCoreApplication>
#include <QDir>

#include "app/app_state.h"
#include "app/package_info.h"
#include "model/config.h"
#include "common/utils.h"
#include "l10n/app_localizations.h"
#include "services/windows_facade.h"
#include "state/derived_notifiers.h"
#include "state/notifiers.h"

namespace ovra {

QStringList basicConfigFieldIds()
{
    return {QStringLiteral("logLevel"),        QStringLiteral("globalUa"),
            QStringLiteral("keepAliveInterval"), QStringLiteral("testUrl"),
            QStringLiteral("mixedPort"),       QStringLiteral("hosts"),
            QStringLiteral("ipv6"),            QStringLiteral("allowLan"),
            QStringLiteral("unifiedDelay"),    QStringLiteral("appendSystemDns"),
            QStringLiteral("findProcessMode"), QStringLiteral("tcpConcurrent"),
            QStringLiteral("geodataLoader"),   QStringLiteral("externalController")};
}

QStringList networkFieldIds()
{
    return {QStringLiteral("systemProxy"), QStringLiteral("bypassDomain"),
            QStringLiteral("tun.enable"),  QStringLiteral("tun.stack"),
            QStringLiteral("vpn.enable"),  QStringLiteral("vpn.systemProxy")};
}

QStringList dnsFieldIds()
{
    // overrideDns comes first, followed by every known id with the "dns." prefix, in knownIds'
    // order.
    QStringList out{QStringLiteral("overrideDns")};
    for (const QString &id : SettingFieldsModel::knownIds())
        if (id.startsWith(QLatin1String("dns.")))
            out.push_back(id);
    return out;
}

QStringList appSettingFieldIds()
{
    return {QStringLiteral("app.minimizeOnExit"),   QStringLiteral("app.autoLaunch"),
            QStringLiteral("app.silentLaunch"),     QStringLiteral("app.autoRun"),
            QStringLiteral("app.isAnimateToPage"),  QStringLiteral("app.openLogs"),
            QStringLiteral("app.closeConnections"), QStringLiteral("app.onlyStatisticsProxy"),
            QStringLiteral("app.autoCheckUpdate")};
}

QStringList fixedUserAgents()
{
    return {QStringLiteral("clash-verge/v2.4.2"), QStringLiteral("ClashforWindows/0.19.23")};
}

// ---- ToolsViewModel ----

ToolsViewModel::ToolsViewModel(const ViewModelContext &state, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_fields(state, {QStringLiteral("app.locale")})
{
    connect(&m_fields, &SettingFieldsModel::valueChanged, this, &ToolsViewModel::localeChanged);
    connect(&state.derived.moreToolsSelectorState, &Observable::changed, this,
            &ToolsViewModel::moreItemsChanged);
}

std::optional<QString> ToolsViewModel::locale() const
{
    return m_state.config.appSetting.locale;
}

QList<std::optional<QString>> ToolsViewModel::localeChoices()
{
    // The none entry stands for following the system and leads the list.
    return {std::nullopt, QStringLiteral("en"), QStringLiteral("ja"), QStringLiteral("ru"),
            QStringLiteral("zh_CN")};
}

QString ToolsViewModel::localeLabel(const std::optional<QString> &locale)
{
    if (!locale)
        return appLocalizations.defaultText();
    return appLocalizations.byName(*locale);
}

std::optional<QString> ToolsViewModel::currentChoice() const
{
    // The stored text is split into parts and rebuilt with underscores, so a language "zh" with
    // country "CN" comes back as "zh_CN". When no parts come back, the answer is none.
    const std::optional<LocaleParts> parts = utils().getLocaleForString(locale());
    if (!parts)
        return std::nullopt;
    QString text = parts->languageCode;
    if (parts->scriptCode)
        text += u'_' + *parts->scriptCode;
    if (parts->countryCode)
        text += u'_' + *parts->countryCode;
    return text;
}

void ToolsViewModel::setLocale(const std::optional<QString> &locale)
{
    m_fields.setValue(QStringLiteral("app.locale"), locale ? QVariant(*locale) : QVariant());
}

bool ToolsViewModel::startLoopbackTool()
{
    // The path is quoted so that a program folder containing spaces stays one path on the command
    // line.
    const QString path =
        u'"' + QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("EnableLoopback.exe")) +
        u'"';
    return windows().runas(path, QString());
}

QString ToolsViewModel::version() const
{
    return m_state.packageInfo.version;
}

QList<NavigationItem> ToolsViewModel::moreItems() const
{
    return m_state.derived.moreToolsSelectorState.value().navigationItems;
}

// ---- NetworkViewModel ----

NetworkViewModel::NetworkViewModel(const ViewModelContext &state, QObject *parent)
    : SettingFieldsModel(state, networkFieldIds(), parent)
{
    // The readiness is seeded before watching, so the first check inside watchStage emits only on
    // a real change.
    m_lastReady = isReady();
    watchStage();
    // The first-connection state may be made after this model.
    connect(&state.notifiers.login, &Observable::changed, this, [this] { watchStage(); });
}

void NetworkViewModel::watchStage()
{
    FirstConnectNotifier *stage = state().notifiers.firstConnect();
    // The connection is made once: m_stageConnection stays set afterwards, so repeated login
    // changes never stack handlers. While the notifier does not exist yet, each login change tries
    // again.
    if (stage && !m_stageConnection)
        m_stageConnection = connect(stage, &Observable::changed, this, [this] {
            const bool ready = isReady();
            if (ready == m_lastReady)
                return;
            m_lastReady = ready;
            emit readyChanged();
        });
    // Readiness is also checked here because the notifier may appear already in the ready stage,
    // and no stage change would then report it.
    const bool ready = isReady();
    if (ready != m_lastReady) {
        m_lastReady = ready;
        emit readyChanged();
    }
}

bool NetworkViewModel::isReady() const
{
    const FirstConnectNotifier *stage = state().notifiers.firstConnect();
    // A missing first-connection notifier counts as not ready.
    return stage && stage->value().stage == FirstConnectStage::ready;
}

bool NetworkViewModel::isGuarded(const QString &id)
{
    return id == QLatin1String("systemProxy") || id == QLatin1String("tun.enable") ||
           id == QLatin1String("vpn.systemProxy");
}

QString NetworkViewModel::preReadyHint()
{
    return appLocalizations.networkPreReadyHint();
}

bool NetworkViewModel::request(const QString &id, const QVariant &value)
{
    // Unguarded ids are written at any stage. Before the ready stage, guarded ones only raise the
    // hint and leave the stored value as it was.
    if (isGuarded(id) && !isReady()) {
        emit preReadyHintRequested(preReadyHint());
        return false;
    }
    setValue(id, value);
    return true;
}

// ---- DnsViewModel ----

DnsViewModel::DnsViewModel(const ViewModelContext &state, QObject *parent)
    : SettingFieldsModel(state, dnsFieldIds(), parent)
{
}

QCoro::Task<bool> DnsViewModel::resetDns()
{
    // The context is copied into the coroutine frame, so the code after the dialog reads the
    // notifiers through this copy.
    ViewModelContext s = state();
    const std::optional<bool> answer =
        co_await s.messages.showMessage(appLocalizations.resetTip(), appLocalizations.reset());
    // A dialog closed without an answer (none) counts as a refusal, the same as false.
    if (answer != true)
        co_return false;
    s.notifiers.settings.patchClashConfig.updateState(
        [](ClashConfig c) -> std::optional<ClashConfig> {
            // Only the dns member is replaced with a default Dns; every other part of the config
            // passed in is returned unchanged.
            c.dns = Dns{};
            return c;
        });
    co_return true;
}

} // namespace ovra
