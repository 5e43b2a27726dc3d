/*
 * Builds the basic configuration page: a divided list of rows over one SettingFieldsModel, mixing
 * option pickers, validated text inputs, the port row, a hosts map and switches. Most rows come
 * from the shared setting-row builders, given a field id and texts. The port row is built here
 * because it opens its own dialog and refreshes its subtitle from the model's valueChanged signal.
 * ConfigView wraps the list in a LocalizedPage, so a language change makes a new model and new
 * rows.
 */
#include "ui/settings/config_view.h"

#include <QLabel>
#include <QScrollArea>

#include <QPointer>

#include "common/async.h"
#include "l10n/app_localizations.h"
#include "model/config_props.h"
#include "ui/widgets/localized_page.h"
#include "ui/settings/port_dialog.h"
#include "ui/settings/setting_rows.h"
#include "ui/settings/settings_icons.h"
#include "ui/widgets/scaffold.h"
#include "viewmodel/settings/setting_validators.h"
#include "viewmodel/settings/settings_view_models.h"

namespace ovra::ui {
namespace {


// Title, optional subtitle and leading icon for one row.
RowTexts texts(const QString &title, std::optional<QString> subtitle, SettingsIcon icon)
{
    RowTexts t;
    t.title = title;
    t.subtitle = std::move(subtitle);
    t.leading = settingsIcon(icon);
    return t;
}

// The subtitle shows mixedPort as a whole number: a stored 7890 reads "7890".
ListItem *portItem(SettingFieldsModel *model)
{
    const QString id = QStringLiteral("mixedPort");
    auto *subtitle = listSubtitle(QString::number(model->value(id).toLongLong()));
    const ViewModelContext state = model->state();
    // The tap handler must reach the row, which does not exist yet. The shared QPointer is filled
    // in after construction and turns null if the row is deleted, so a late tap opens nothing.
    auto holder = std::make_shared<QPointer<ListItem>>();
    ListItemOptions options;
    options.leading = settingsIcon(SettingsIcon::adjust);
    options.title = listTitle(appLocalizations.port());
    options.subtitle = subtitle;
    options.onTap = [holder, state] {
        if (*holder)
            runDetached(showPortDialog(*holder, state), QStringLiteral("port dialog"));
    };
    auto *row = new ListItem(options, PlainAction{});
    *holder = row;
    // The subtitle label is the connection's context, so the connection ends with the label; only
    // changes to mixedPort rewrite the text.
    QObject::connect(model, &SettingFieldsModel::valueChanged, subtitle,
                     [model, subtitle, id](const QString &changed) {
                         if (changed == id)
                             subtitle->setText(QString::number(model->value(id).toLongLong()));
                     });
    return row;
}

} // namespace

QList<QWidget *> generalItems(SettingFieldsModel *model)
{
    const auto &l = appLocalizations;
    QList<QWidget *> rows;
    rows << settingOptionsRow(model, QStringLiteral("logLevel"),
                              texts(l.logLevel(), std::nullopt, SettingsIcon::info),
                              enumOptionsSpec(QStringLiteral("logLevel"), l.logLevel()));

    // The first option is an invalid QVariant; label shows it as the localized default text and
    // every fixed agent as its own string.
    OptionsRowSpec ua;
    ua.dialogTitle = QStringLiteral("UA");
    ua.options << QVariant();
    for (const QString &agent : fixedUserAgents())
        ua.options << agent;
    ua.label = [](const QVariant &value) {
        return value.isValid() ? value.toString() : appLocalizations.defaultText();
    };
    rows << settingOptionsRow(model, QStringLiteral("globalUa"),
                              texts(QStringLiteral("UA"), std::nullopt, SettingsIcon::computer),
                              ua);

    InputRowSpec keepAlive;
    keepAlive.dialogTitle = l.keepAliveIntervalDesc();
    // text fills the input from the stored number; subtitle appends a space and the localized
    // seconds word, so 30 reads as "30" then that word.
    keepAlive.text = [](const QVariant &value) { return QString::number(value.toLongLong()); };
    keepAlive.subtitle = [](const QVariant &value) {
        return QString::number(value.toLongLong()) + u' ' + appLocalizations.seconds();
    };
    keepAlive.suffix = l.seconds();
    keepAlive.validator = validateKeepAliveInterval;
    // The reset value is text, like what the input edits, not a number.
    keepAlive.resetValue = QStringLiteral("30");
    // Text that parseWholeNumber rejects becomes an invalid QVariant instead of a number.
    keepAlive.parse = [](const QString &text) {
        const std::optional<qint64> number = parseWholeNumber(text);
        return number ? QVariant(*number) : QVariant();
    };
    rows << settingInputRow(model, QStringLiteral("keepAliveInterval"),
                            texts(l.keepAliveIntervalDesc(), std::nullopt, SettingsIcon::timer),
                            keepAlive);

    InputRowSpec testUrl;
    testUrl.dialogTitle = l.testUrl();
    testUrl.validator = validateTestUrl;
    // Resetting the test URL restores defaultTestUrl().
    testUrl.resetValue = defaultTestUrl();
    rows << settingInputRow(model, QStringLiteral("testUrl"),
                            texts(l.testUrl(), std::nullopt, SettingsIcon::timeline), testUrl);

    rows << portItem(model);
    rows << settingMapRow(model, QStringLiteral("hosts"),
                          texts(QStringLiteral("Hosts"), l.hostsDesc(), SettingsIcon::viewList),
                          QStringLiteral("Hosts"));
    rows << settingSwitchRow(model, QStringLiteral("ipv6"),
                             texts(QStringLiteral("IPv6"), l.ipv6Desc(), SettingsIcon::water));
    rows << settingSwitchRow(model, QStringLiteral("allowLan"),
                             texts(l.allowLan(), l.allowLanDesc(), SettingsIcon::deviceHub));
    rows << settingSwitchRow(model, QStringLiteral("unifiedDelay"),
                             texts(l.unifiedDelay(), l.unifiedDelayDesc(), SettingsIcon::compress));
    rows << settingSwitchRow(model, QStringLiteral("appendSystemDns"),
                             texts(l.appendSystemDns(), l.appendSystemDnsTip(), SettingsIcon::dns));
    rows << settingSwitchRow(model, QStringLiteral("findProcessMode"),
                             texts(l.findProcessMode(), l.findProcessModeDesc(), SettingsIcon::polymer));
    rows << settingSwitchRow(model, QStringLiteral("tcpConcurrent"),
                             texts(l.tcpConcurrent(), l.tcpConcurrentDesc(), SettingsIcon::doubleArrow));
    rows << settingSwitchRow(model, QStringLiteral("geodataLoader"),
                             texts(l.geodataLoader(), l.geodataLoaderDesc(), SettingsIcon::memory));
    rows << settingSwitchRow(
        model, QStringLiteral("externalController"),
        texts(l.externalController(), l.externalControllerDesc(), SettingsIcon::api));
    // separatedRows adds the dividers; each call builds new widgets.
    return separatedRows(rows);
}

ConfigView::ConfigView(const ViewModelContext &state, QWidget *parent)
    : LocalizedPage(
          [state]() -> QWidget * {
              // A new model per build, parented to the scaffold so it lives exactly as long as
              // that content.
              auto *model = new SettingFieldsModel(state, basicConfigFieldIds());
              auto *page = new BaseScaffold(appLocalizations.basicConfig(),
                                            generateListView(generalItems(model)));
              model->setParent(page);
              return page;
          },
          parent)
{}

} // namespace ovra::ui
