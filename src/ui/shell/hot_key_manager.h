#pragma once

#include <functional>
#include <memory>

#include <QList>
#include <QObject>
#include <QPointer>

#include "model/hot_key_action.h"
#include "viewmodel/view_model_context.h"

class QShortcut;
class QWidget;

namespace ovra {

class GlobalHotKeys;
class AppController;

// Registers the configuration's global hot keys again whenever the list changes, and gives the
// window Control+W, which goes the way of the close button.
class HotKeyManager : public QObject
{
public:
    // `hotKeys`: the desktop's global hot keys (none: only Control+W). `toggleVisible` runs for
    // the "view" action.
    HotKeyManager(QWidget *window, const ViewModelContext &state, std::shared_ptr<GlobalHotKeys> hotKeys,
                  std::function<void()> toggleVisible = {}, QObject *parent = nullptr);
    ~HotKeyManager() override;

    QShortcut *closeShortcut() const { return m_closeShortcut; }

    void handleHotKeyAction(HotAction action);

private:
    void updateHotKeys(const QList<HotKeyAction> &actions);

    std::function<AppController *()> m_appController;
    std::shared_ptr<GlobalHotKeys> m_hotKeys;
    std::function<void()> m_toggleVisible;
    QShortcut *m_closeShortcut;
};

} // namespace ovra
