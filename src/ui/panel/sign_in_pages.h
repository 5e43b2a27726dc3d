#pragma once

namespace ovra {

class AccountForms;
class PageRegistry;
struct PageContext;

// The signed-out pages: the sign-in form ("login"), registration ("register") and password
// reset ("forgotPassword"). Until the user centre has a page of its own, its place shows the
// sign-in form while nobody is signed in.
void registerSignInPages(PageRegistry &registry, const PageContext &context);

// The running account's forms; none before the account panel exists.
AccountForms *accountForms(const PageContext &context);

} // namespace ovra
