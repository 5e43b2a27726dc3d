#include "ui/settings/settings_pages.h"

#include <QWidget>

#include "l10n/app_localizations.h"
#include "ui/settings/localized_page.h"
#include "ui/settings/logs_page.h"
#include "ui/settings/tools_view.h"
#include "ui/shell/page_registry.h"
#include "ui/widgets/scaffold.h"

namespace ovra {
namespace {

// A page that shows only its title, until its screen exists.
PageFactory titledPlaceholder(QString (AppLocalizations::*title)() const)
{
    return [title](const PageContext &) -> QWidget * {
        return new ui::LocalizedPage(
            [title] { return new ui::BaseScaffold((appLocalizations.*title)(), new QWidget); });
    };
}

} // namespace

void registerSettingsPages(PageRegistry &registry, const PageContext &)
{
    registry.add({PageLabel::tools, QStringLiteral("tools"), ShellIcon::settings, true,
                  [](const PageContext &c) -> QWidget * { return ui::buildToolsView(c); }});
    registry.add({PageLabel::profiles, QStringLiteral("profiles"), ShellIcon::settings, true, {}});
    registry.addSubPage(QStringLiteral("logs"), [](const PageContext &context) -> QWidget * {
        return new LogsPage(context.state);
    });
    registry.addSubPage(kThemePageId, titledPlaceholder(&AppLocalizations::theme));
    registry.addSubPage(kAddedRulesPageId, titledPlaceholder(&AppLocalizations::addedRules));
    registry.addSubPage(kScriptsPageId, titledPlaceholder(&AppLocalizations::script));
}

QWidget *buildSettingsSubPage(PageRegistry &registry, QLatin1String id)
{
    QWidget *page = registry.buildSubPage(id);
    return page ? page : new QWidget;
}

} // namespace ovra
