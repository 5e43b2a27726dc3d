#pragma once

#include <QSizeF>

#include "app/app_controller.h"
#include "app/global_state.h"
#include "common/enum_table.h"
#include "model/enums.h"

// The page and view-size operations the shell asks of the controller. Where the controller
// offers the operation it is called; otherwise the state is written here the same way.

namespace ovra::shell {

namespace detail {
inline void assignPageLabel(PageLabel &field, PageLabel label)
{
    field = label;
}
inline void assignPageLabel(QString &field, PageLabel label)
{
    field = QString::fromStdString(enumName(label));
}
} // namespace detail

inline PageLabel currentPageLabel(const GlobalState &state)
{
    return ovra::currentPageLabel(state.appState);
}

// Shows the page: the current-page state that the home page follows.
template <class Controller = AppController> void toPage(GlobalState &state, PageLabel label)
{
    if constexpr (requires(Controller & c) { c.toPage(label); }) {
        if (Controller *controller = state.appController()) {
            controller->toPage(label);
            return;
        }
    }
    if (currentPageLabel(state) == label)
        return;
    detail::assignPageLabel(state.appState.pageLabel, label);
    state.notifyChanged();
}

// Reads the intranet address again (the controller empties it and reads it 300 ms later).
template <class Controller = AppController> void updateLocalIp(GlobalState &state)
{
    if constexpr (requires(Controller & c) { c.updateLocalIp(); }) {
        if (Controller *controller = state.appController())
            controller->updateLocalIp();
    }
}

// Reports the space the content has; stored after the current frame.
template <class Controller = AppController> void updateViewSize(GlobalState &state, QSizeF size)
{
    if constexpr (requires(Controller & c) { c.updateViewSize(size); }) {
        if (Controller *controller = state.appController()) {
            controller->updateViewSize(size);
            return;
        }
    }
    if constexpr (requires { state.appState.viewSize = size; }) {
        if (state.appState.viewSize == size)
            return;
        state.appState.viewSize = size;
        state.notifyChanged();
    }
}

// Hides a visible window and shows a hidden one; `fallback` when the controller cannot.
template <class Controller, class Fallback>
void updateVisible(Controller *controller, Fallback &&fallback)
{
    if constexpr (requires(Controller & c) { c.updateVisible(); }) {
        if (controller) {
            controller->updateVisible();
            return;
        }
    }
    fallback();
}

} // namespace ovra::shell
