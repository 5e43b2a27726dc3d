#pragma once

#include <functional>
#include <memory>
#include <tuple>

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "model/config.h"
#include "model/enums.h"
#include "viewmodel/view_model_context.h"

namespace ovra {

class DesktopAppearance;
class DetectionState;
class AppController;

// Turns state changes and the application's lifecycle into controller calls: saves the
// configuration 3 s after its last change, refreshes the groups when the proxies page, the sort
// counter or the sort type change, starts the IP check while the dashboard shows the network
// card, resumes rendering when the application comes back or the pointer moves over the
// window, and has the controller take the desktop's brightness when it changes.
class AppStateManager : public QObject
{
public:
    // `appearance`: the desktop's light or dark choice, whose changes reach the controller;
    // none: not followed.
    AppStateManager(QWidget *window, const ViewModelContext &state, DetectionState *detection,
                    std::shared_ptr<DesktopAppearance> appearance = nullptr,
                    QObject *parent = nullptr);
    ~AppStateManager() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onApplicationStateChanged(Qt::ApplicationState state);

    std::function<AppController *()> m_appController;
    // The application state last reported, and whether the application has been in the
    // foreground before: its first activation is the launch, not a return.
    Qt::ApplicationState m_lifecycle = Qt::ApplicationInactive;
    bool m_wasActive = false;
    QPointer<DetectionState> m_detection;
    std::shared_ptr<DesktopAppearance> m_appearance;
};

} // namespace ovra
