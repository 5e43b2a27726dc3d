/*
 * Builds the advanced configuration page, a list of four rows that each open another page:
 * Network, DNS, Added rules and Script. The network and DNS pages are built here, each as a
 * LocalizedPage around a BaseScaffold. Added rules and Script come from the page registry by id.
 * The whole content comes from advancedConfigContent inside a LocalizedPage, so it is built again
 * with fresh texts after a language change.
 */
#include "ui/settings/advanced_config_view.h"

#include <QLabel>
#include <QScrollArea>

#include <QPainter>

#include "common/async.h"
#include "l10n/app_localizations.h"
#include "ui/settings/dns_list_view.h"
#include "ui/widgets/localized_page.h"
#include "ui/settings/settings_pages.h"
#include "ui/settings/network_list_view.h"
#include "ui/settings/setting_rows.h"
#include "ui/settings/settings_icons.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/scaffold.h"
#include "ui/widgets/color_scheme_box.h"
#include "ui/widgets/theme.h"
#include "ui/widgets/icon_button.h"

namespace ovra::ui {
namespace {

// The row is given the page factory inside an OpenAction, not a built page, so building the target
// is left to the row.
ListItem *openRow(const QString &title, const QString &subtitle, SettingsIcon icon,
                  std::function<QWidget *()> page)
{
    ListItemOptions options;
    options.leading = settingsIcon(icon);
    options.title = listTitle(title);
    options.subtitle = listSubtitle(subtitle);
    OpenAction open;
    open.page = std::move(page);
    return new ListItem(options, open);
}

} // namespace

QWidget *buildNetworkPage(const ViewModelContext &state)
{
    // The lambda holds its own copy of the context, so the page can be rebuilt later without the
    // caller's object.
    return new LocalizedPage([state] {
        return new BaseScaffold(appLocalizations.network(), new NetworkListView(state));
    });
}

QWidget *buildDnsPage(const ViewModelContext &state)
{
    return new LocalizedPage([state]() -> QWidget * {
        // Each build makes a new DnsViewModel and parents it to the scaffold at the end, so the
        // model goes away with the content it serves.
        auto *model = new DnsViewModel(state);
        // The icon button with the replay arrow.
        auto *reset = new RoundIconButton(MaterialIcon::replay, 24, 12);
        reset->setToolTip(appLocalizations.reset());
        reset->setAccessibleName(appLocalizations.reset());
        // The model is the connection's context, so the click handler is dropped when the model is
        // deleted.
        QObject::connect(reset, &QAbstractButton::clicked, model, [model] {
            // The reset is run detached under a label; the click handler does not wait for it.
            runDetached(model->resetDns(), QStringLiteral("DNS reset"));
        });
        auto *page = new BaseScaffold(QStringLiteral("DNS"), new DnsListView(model), {reset});
        model->setParent(page);
        return page;
    });
}

namespace {

// The page's content, built again on a language change.
QWidget *advancedConfigContent(const PageContext &context)
{
    const ViewModelContext &state = context.state;
    const auto &l = appLocalizations;
    QList<QWidget *> rows{
        openRow(l.network(), l.networkDesc(), SettingsIcon::key,
                [state] { return buildNetworkPage(state); }),
        openRow(QStringLiteral("DNS"), l.dnsDesc(), SettingsIcon::dns,
                [state] { return buildDnsPage(state); }),
        openRow(l.addedRules(), l.controlGlobalAddedRules(), SettingsIcon::books,
                [context] {
                    // Not built here: the registry builds the sub-page for this id, as for the
                    // Script row.
                    return buildSettingsSubPage(context.registry, kAddedRulesPageId);
                }),
        openRow(l.script(), l.overrideScript(), SettingsIcon::rocket,
                [context] { return buildSettingsSubPage(context.registry, kScriptsPageId); }),
    };
    return new BaseScaffold(l.advancedConfig(), generateListView(separatedRows(rows)));
}

} // namespace

AdvancedConfigView::AdvancedConfigView(const PageContext &context, QWidget *parent)
    : LocalizedPage([context] { return advancedConfigContent(context); }, parent)
{}

} // namespace ovra::ui
