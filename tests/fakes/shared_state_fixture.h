#pragma once

#include "app/global_state.h"
#include "app/support/app_fakes.h"
#include "state/notifiers.h"
#include "viewmodel/shared_state.h"
#include "viewmodel/view_model_context.h"

namespace ovra::test {

// The program's state without its services, its notifiers and the shared state the pages and
// view models read; what they ask the user is recorded and answered by `appUi`.
struct SharedStateFixture
{
    RecordingAppUi appUi;
    GlobalState store{GlobalStateServices{}};
    Notifiers all{store};
    SharedState shared{store, &all};
};

} // namespace ovra::test
