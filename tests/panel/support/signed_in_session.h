#pragma once

#include <memory>

#include <QString>

#include "fakes/fake_account_session.h"
#include "fakes/fake_panel.h"

namespace ovra::test {

// The demo account signed in to the scripted panel through a fake session: the panel chosen as
// the API base, the demo access token stored, the panel's log cleared. Made in a test's init()
// and dropped in its cleanup(); ending it forgets the panel choice.
struct SignedInSession
{
    SignedInSession();
    ~SignedInSession();
    SignedInSession(const SignedInSession &) = delete;
    SignedInSession &operator=(const SignedInSession &) = delete;

    // The requests the panel has had to `path` since the sign-in.
    int requests(const QString &path) const;

    std::unique_ptr<ChosenPanel> panel;
    std::unique_ptr<FakeAccountSession> session;
};

} // namespace ovra::test
