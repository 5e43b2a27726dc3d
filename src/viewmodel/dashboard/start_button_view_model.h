#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "state/first_connection.h"
#include "viewmodel/view_model_context.h"

namespace ovra {

// The dashboard's floating control: what it shows for the first-connection stage and whether
// the proxy runs, and what its taps do.
class StartButtonViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString key READ key NOTIFY changed)
    Q_PROPERTY(bool running READ running NOTIFY changed)

public:
    enum class Kind
    {
        startStop,
        login,
        subscriptionInvalid,
        error,
        progress,
    };

    explicit StartButtonViewModel(const ViewModelContext &context, QObject *parent = nullptr);

    // The child shown and the key whose change swaps it.
    Kind kind() const;
    QString key() const;
    bool running() const { return m_running; }
    const FirstConnectState &state() const { return m_state; }

    // Texts of the children.
    QString startStopLabel() const;
    QString progressText() const;
    QString errorText() const;
    QString loginText() const;

    // Start when stopped, stop when running; not awaited.
    void toggle();
    // The sign-in call to action: the plan list for a used-up subscription (openPlansRequested),
    // the user centre's sign-in form while signed out, otherwise the re-login prompt.
    void loginAction();
    // Runs the pending first-connection step again; a failure is logged, never thrown.
    QCoro::Task<> retry();

signals:
    void changed();
    void openPlansRequested();

private:
    void watchStage();
    void refresh();

    ViewModelContext m_context;
    QMetaObject::Connection m_stageConnection;
    FirstConnectState m_state;
    bool m_running = false;
    QString m_key;
};

} // namespace ovra
