#pragma once

#include "ui/shell/page_registry.h"

class QWidget;

namespace ovra {

class AccountSession;

// What an open account page does when its account goes (a sign-out or a session end), so that
// the next account finds nothing of the previous one open.
enum class AtSignOut
{
    // Everything opened over the page closes: it is the account's first page again.
    returnHere,
    // The page closes too, with everything opened over it.
    close,
};

// Applies `step` to the page at every sign-out. Only a page that is a route of its own on its
// navigator is touched: a main page inside the home page leaves the window's routes alone (the
// account pages pushed there close themselves).
void followSignOut(QWidget *page, AccountSession &session, AtSignOut step);
// Follows the sign-outs of the context's account, if it has one.
void followSignOut(QWidget *page, const PageContext &context, AtSignOut step);
// The factory, whose pages follow sign-outs.
PageFactory followingSignOut(PageFactory factory, AtSignOut step);
template <class Arg>
ArgPageFactory<Arg> followingSignOut(std::type_identity_t<ArgPageFactory<Arg>> factory,
                                     AtSignOut step)
{
    return [factory = std::move(factory), step](const PageContext &context,
                                                const Arg &arg) -> QWidget * {
        QWidget *page = factory(context, arg);
        if (page)
            followSignOut(page, context, step);
        return page;
    };
}

// The account pages: store, referral and user information.
void registerPanelPages(PageRegistry &registry, const PageContext &context);

} // namespace ovra
