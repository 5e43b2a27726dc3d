/*
 * Builds the application settings page: one switch row for each id from appSettingFieldIds(), all
 * over one SettingFieldsModel, with dividers between the rows. The page lives in a LocalizedPage,
 * so a language change makes a new model and new rows with fresh texts.
 */
#include "ui/settings/application_setting_view.h"

#include <QScrollArea>

#include "l10n/app_localizations.h"
#include "ui/widgets/localized_page.h"
#include "ui/settings/setting_rows.h"
#include "ui/widgets/scaffold.h"
#include "viewmodel/settings/settings_view_models.h"

namespace ovra::ui {

QList<QWidget *> applicationSettingItems(SettingFieldsModel *model)
{
    const auto &l = appLocalizations;
    // Texts are paired with ids by position, so the i-th id gets the i-th title and description,
    // and both lists must stay in the same order.
    const QList<std::pair<QString, QString>> texts{
        {l.minimizeOnExit(), l.minimizeOnExitDesc()},
        {l.autoLaunch(), l.autoLaunchDesc()},
        {l.silentLaunch(), l.silentLaunchDesc()},
        {l.autoRun(), l.autoRunDesc()},
        {l.tabAnimation(), l.tabAnimationDesc()},
        {l.logcat(), l.logcatDesc()},
        {l.autoCloseConnections(), l.autoCloseConnectionsDesc()},
        {l.onlyStatisticsProxy(), l.onlyStatisticsProxyDesc()},
        {l.autoCheckUpdate(), l.autoCheckUpdateDesc()},
    };
    const QStringList ids = appSettingFieldIds();
    QList<QWidget *> rows;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        RowTexts row;
        row.title = texts[i].first;
        row.subtitle = texts[i].second;
        row.padding = QMargins(16, 0, 8, 0);
        rows << settingSwitchRow(model, ids[i], row);
    }
    return separatedRows(rows);
}

ApplicationSettingView::ApplicationSettingView(const ViewModelContext &state, QWidget *parent)
    : LocalizedPage(
          [state]() -> QWidget * {
              auto *model = new SettingFieldsModel(state, appSettingFieldIds());
              auto *page = new BaseScaffold(appLocalizations.application(),
                                            generateListView(applicationSettingItems(model)));
              // The model was made without a parent; parenting it to the scaffold deletes it
              // together with the rows it backs.
              model->setParent(page);
              return page;
          },
          parent)
{}

} // namespace ovra::ui
