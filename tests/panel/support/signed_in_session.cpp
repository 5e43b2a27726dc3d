/*
 * Sets up a demo account signed in to the chosen scripted panel, tears it down session first, and
 * counts the panel's requests per path.
 */
#include "panel/support/signed_in_session.h"

#include "panel/http_service.h"
#include "panel/support/panel_test.h"

namespace ovra::test {

SignedInSession::SignedInSession()
    : panel(std::make_unique<ChosenPanel>())
{
    awaitTask(HttpService::initialize());
    session = std::make_unique<FakeAccountSession>();
    session->apiBase = panel->baseUrl();
    awaitTask(session->signIn(FakePanel::kAccessToken));
    // The log is cleared after the sign-in, so requests() counts only what the test itself causes.
    panel->clearLog();
}

SignedInSession::~SignedInSession()
{
    session.reset();
    panel.reset();
}

int SignedInSession::requests(const QString &path) const
{
    return int(panel->requestsTo(path).size());
}

} // namespace ovra::test
