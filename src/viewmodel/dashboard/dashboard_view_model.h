#pragma once

#include <QList>
#include <QObject>

#include <qcoro/qcorotask.h>

#include "app/app_state.h"
#include "model/enums.h"
#include "viewmodel/view_model_context.h"

namespace ovra {

// Grid columns for a content width: four per started 280 pixels, never fewer than eight.
int dashboardColumns(double contentWidth);
// The stored cards that this platform offers, in stored order.
QList<DashboardWidget> shownDashboardWidgets(const QList<DashboardWidget> &stored);
// The cards this platform offers that are not among `shown`, in enumeration order.
QList<DashboardWidget> addableDashboardWidgets(const QList<DashboardWidget> &shown);

// The dashboard page: which cards show in which order, the column count for the width, the
// edit mode, and the core-status control's restart.
class DashboardViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int columns READ columns NOTIFY columnsChanged)
    Q_PROPERTY(bool editMode READ editMode WRITE setEditMode NOTIFY editModeChanged)

public:
    explicit DashboardViewModel(const ViewModelContext &context, QObject *parent = nullptr);

    QList<DashboardWidget> widgets() const { return m_widgets; }
    QList<DashboardWidget> addableWidgets() const { return addableDashboardWidgets(m_widgets); }
    int columns() const { return m_columns; }
    bool editMode() const { return m_editMode; }
    void setEditMode(bool editMode);
    CoreStatus coreStatus() const { return m_coreStatus; }

    // Stores the arrangement; cards this platform does not offer are left out.
    void saveWidgets(const QList<DashboardWidget> &widgets);
    // Asks the user first (nothing while the core is connecting) and restarts the core without
    // waiting for it once confirmed. True when the restart was started.
    QCoro::Task<bool> requestRestart();

signals:
    void widgetsChanged();
    void columnsChanged();
    void editModeChanged();
    void coreStatusChanged();

private:
    void readState();

    ViewModelContext m_context;
    QList<DashboardWidget> m_widgets;
    int m_columns = 8;
    bool m_editMode = false;
    CoreStatus m_coreStatus = CoreStatus::connecting;
};

} // namespace ovra
