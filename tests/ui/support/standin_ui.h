#pragma once

#include <memory>

#include "app/support/standin_app.h"
#include "fakes/ready_account.h"
#include "state/notifiers.h"
#include "viewmodel/shared_state.h"
#include "viewmodel/view_model_context.h"

#include "navigator_window.h"

namespace ovra::test {

// The stand-in program with the shared state the pages read and a window to show them in.
template <class Service = RecordingCoreService> struct StandinUi : StandinApp<Service>
{
    std::unique_ptr<Notifiers> notifiers;
    std::unique_ptr<SharedState> shared;
    ReadyAccount ready;
    NavigatorWindow window{QSize(1000, 700)};

    StandinUi()
    {
        notifiers = std::make_unique<Notifiers>(*this->state);
        shared = std::make_unique<SharedState>(*this->state, notifiers.get());
    }

    ~StandinUi()
    {
        notifiers->removeAccount(ready);
        shared.reset();
        this->stop();
    }

    ViewModelContext context() const { return shared->context(); }

    // Signed in with the ready account: the first connection reaches its ready stage.
    void signInReady()
    {
        notifiers->installAccount(ready);
        emit this->state->loginStateChanged(true);
    }
};

} // namespace ovra::test
