#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include "app/setup_state.h"
#include "model/clash_config.h"

namespace ovra {

class GlobalState;

// One task of the update loop.
using UpdateTask = std::function<QCoro::Task<>()>;

// The part of the controller that runs the core over the store: a run of the proxy (its start
// time in the store, the core's listeners and the one-second update loop) and the set-up of the
// core with a generated configuration. The headless service uses one without a controller.
// Lives on the user-interface thread.
class CoreRun : public QObject
{
    Q_OBJECT

public:
    explicit CoreRun(GlobalState &state, QObject *parent = nullptr);
    ~CoreRun() override;

    GlobalState &state() const { return m_state; }

    // A run of the proxy: start time, the core's listeners and the update loop. A start
    // without tasks keeps the tasks given last.
    QCoro::Task<> handleStart(std::optional<QList<UpdateTask>> tasks = std::nullopt);
    QCoro::Task<> handleStop();
    void startUpdateTasks(std::optional<QList<UpdateTask>> tasks = std::nullopt);
    void stopUpdateTasks();
    // One pass: every task in order. A failing task is logged and the others still run, so one
    // bad pass does not end the loop.
    QCoro::Task<> executorUpdateTask();
    bool isUpdateLoopScheduled() const { return m_updateTimer.isActive(); }
    bool isUpdatePassRunning() const { return m_passRunning; }

    // Generates "config.yaml" from the patch and the setup state and has the core load it.
    // Gives the core's answer (empty on success); throws what the generation throws.
    QCoro::Task<QString> setupConfig(ClashConfig patch, SetupState setupState,
                                     std::function<void()> preloadInvoke = {});

private:
    QCoro::Task<> runPass();

    GlobalState &m_state;
    QList<UpdateTask> m_updateTasks;
    std::optional<QList<UpdateTask>> m_pendingTasks;
    QTimer m_updateTimer;
    bool m_passRunning = false;
    // Whether the pass that is running may arm the next one.
    bool m_loopActive = false;
};

} // namespace ovra
