#pragma once

#include <QObject>

#include "platform/window_events.h"

class QSocketNotifier;

namespace ovra {

// A termination request (SIGTERM, as a session ends or a service manager stops the program)
// arrives as "shouldTerminate", so the program exits in order. While a handler is set the
// signal no longer ends the process by itself.
class PosixWindowEvents final : public QObject, public WindowEvents
{
    Q_OBJECT

public:
    PosixWindowEvents();
    ~PosixWindowEvents() override;

    void setMethodCallHandler(MethodCallHandler handler) override;

private:
    void onSignal();

    MethodCallHandler m_handler;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace ovra
