/*
 * Mirrors the derived dashboard state as a filtered card list and a column count, and the runtime
 * core status, and it emits each signal only when that value actually changed. Rearrangements are
 * written into the app settings after the same filtering. The restart asks the user through the
 * message service and hands the restart to the app controller without awaiting it.
 */
#include "viewmodel/dashboard/dashboard_view_model.h"

#include <cmath>

#include <QPointer>

#include "app/app_controller.h"
#include "app/app_state.h"
#include "model/config.h"
#include "common/async.h"
#include "l10n/app_localizations.h"
#include "state/derived_notifiers.h"
#include "state/notifiers.h"

namespace ovra {

int dashboardColumns(double contentWidth)
{
    // Non-finite or negative widths count as 0, which gives ceil 0 and then the floor of eight
    // columns.
    const double width = std::isfinite(contentWidth) ? std::max(0.0, contentWidth) : 0.0;
    // For example, 600 gives ceil(2.14) = 3 and so 12 columns; the 1e6 cap keeps the int
    // conversion in range for huge widths.
    const int started = int(std::min(1e6, std::ceil(width / 280)));
    return std::max(8, 4 * started);
}

QList<DashboardWidget> shownDashboardWidgets(const QList<DashboardWidget> &stored)
{
    QList<DashboardWidget> shown;
    // Unsupported cards and repeats are dropped, and the first occurrence keeps its place.
    for (DashboardWidget widget : stored)
        if (isDashboardWidgetSupported(widget) && !shown.contains(widget))
            shown.push_back(widget);
    return shown;
}

QList<DashboardWidget> addableDashboardWidgets(const QList<DashboardWidget> &shown)
{
    QList<DashboardWidget> addable;
    for (DashboardWidget widget : enumValues<DashboardWidget>())
        if (isDashboardWidgetSupported(widget) && !shown.contains(widget))
            addable.push_back(widget);
    return addable;
}

DashboardViewModel::DashboardViewModel(const ViewModelContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
{
    readState();
    connect(&context.derived.dashboardState, &Observable::changed, this, [this] { readState(); });
    m_coreStatus = context.appState.coreStatus;
    connect(&context.notifiers.runtime.coreStatus, &Observable::changed, this, [this] {
        const CoreStatus status = m_context.appState.coreStatus;
        if (status == m_coreStatus)
            return;
        m_coreStatus = status;
        emit coreStatusChanged();
    });
}

void DashboardViewModel::readState()
{
    const DashboardState &state = m_context.derived.dashboardState.value();
    QList<DashboardWidget> widgets = shownDashboardWidgets(state.dashboardWidgets);
    const int columns = dashboardColumns(state.contentWidth);
    // Both differences are worked out before assigning, so each signal fires only after both
    // members hold the new values.
    const bool widgetsDiffer = widgets != m_widgets;
    const bool columnsDiffer = columns != m_columns;
    m_widgets = std::move(widgets);
    m_columns = columns;
    if (widgetsDiffer)
        emit widgetsChanged();
    if (columnsDiffer)
        emit columnsChanged();
}

void DashboardViewModel::setEditMode(bool editMode)
{
    if (editMode == m_editMode)
        return;
    m_editMode = editMode;
    emit editModeChanged();
}

void DashboardViewModel::saveWidgets(const QList<DashboardWidget> &widgets)
{
    // Filtering before storing keeps unsupported cards and duplicates out of the saved list.
    const QList<DashboardWidget> shown = shownDashboardWidgets(widgets);
    m_context.notifiers.settings.appSetting.updateState([&shown](AppSettingProps props) {
        props.dashboardWidgets = shown;
        return props;
    });
}

QCoro::Task<bool> DashboardViewModel::requestRestart()
{
    // Copied because this may be destroyed while the dialog is awaited.
    const ViewModelContext context = m_context;
    const CoreStatus status = context.appState.coreStatus;
    // While connecting, it returns false at once without asking.
    if (status == CoreStatus::connecting)
        co_return false;
    const QString text = status == CoreStatus::connected ? appLocalizations.forceRestartCoreTip()
                                                         : appLocalizations.restartCoreTip();
    QPointer<DashboardViewModel> self(this);
    const std::optional<bool> answer =
        co_await context.messages.showMessage(text, appLocalizations.tip());
    // A dismissed dialog gives no value and counts like a "no".
    if (!self || answer != true)
        co_return false;
    AppController *controller = context.appController();
    if (!controller)
        co_return false;
    // Not awaited: true means the restart was started, not that it finished.
    runDetached(controller->restartCore(), QStringLiteral("restartCore"));
    co_return true;
}

} // namespace ovra
