/*
 * Registers the account pages on the page registry: referral and user information as main pages,
 * and the user-centre, invite, gift-card, FAQ and chat sub-pages. It then hands over to the
 * sign-in and purchase registrations. The account page factories are wrapped twice. The inner
 * wrapper supplies the account session, or an empty page when there is no account. The outer one
 * hooks the built page to sign-outs, so leaving the account trims the navigator's routes around
 * that page.
 */
#include "ui/panel/panel_pages.h"

#include <QLabel>

#include "l10n/message_lookup.h"
#include "panel/account_session.h"
#include "ui/panel/recharge_card_page.h"
#include "ui/panel/crisp_page.h"
#include "ui/panel/help_pages.h"
#include "ui/panel/referer_page.h"
#include "ui/panel/sign_in_pages.h"
#include "ui/panel/user_info_page.h"
#include "ui/panel/purchase_pages.h"
#include "ui/shell/page_registry.h"
#include "ui/widgets/scaffold_navigator.h"

namespace ovra {
namespace {

// Builds an account page over the session of the running program; an empty page before the
// application made its account (tests of the shell without a panel).
template <class Build> PageFactory withAccountSession(Build build)
{
    // The build function is captured by value, so the factory stays valid after registration
    // returns.
    return [build](const PageContext &context) -> QWidget * {
        if (!context.account)
            return new QWidget;
        return build(context.account->session, context);
    };
}

} // namespace

void followSignOut(QWidget *page, AccountSession &session, AtSignOut step)
{
    // The page is the connection's context, so the reaction ends when the page is destroyed.
    QObject::connect(&session, &AccountSession::loginChanged, page, [page, &session, step] {
        // Only the loss of the login acts; a sign-in, or any other change while still logged in,
        // is ignored.
        if (session.isLoggedIn())
            return;
        ui::Navigator *navigator = ui::Navigator::of(page);
        ui::Route *own = navigator ? navigator->routeOf(page) : nullptr;
        // Nothing is done unless the page is its route's own widget and that route is still
        // active.
        if (!own || own->widget() != page || !own->isActive())
            return;
        // A copy of the route list, so the indexes below stay valid while routes are removed.
        const QList<ui::Route *> routes = navigator->routes();
        const qsizetype index = routes.indexOf(own);
        // The first route is the navigator's home and stays.
        const qsizetype from = step == AtSignOut::close && index > 0 ? index : index + 1;
        // Nothing lies above the page, so returnHere on the top route does nothing.
        if (from >= routes.size())
            return;
        // Those between go at once; the top one leaves with its transition.
        for (qsizetype i = from; i < routes.size() - 1; ++i)
            navigator->removeRoute(routes[i]);
        // With routes [home, A, B, C], close from A removes A and B at once and pops C; returnHere
        // removes B and pops C.
        routes.last()->pop();
    });
}

void followSignOut(QWidget *page, const PageContext &context, AtSignOut step)
{
    // Without an account there is no session to follow, so the page is left unhooked.
    if (context.account)
        followSignOut(page, context.account->session, step);
}

PageFactory followingSignOut(PageFactory factory, AtSignOut step)
{
    return [factory = std::move(factory), step](const PageContext &context) -> QWidget * {
        QWidget *page = factory(context);
        // A null page from the inner factory passes through untouched.
        if (page)
            followSignOut(page, context, step);
        return page;
    };
}

void registerPanelPages(PageRegistry &registry, const PageContext &context)
{
    registry.add({PageLabel::purchase, QStringLiteral("purchase"), ShellIcon::giftCard, true, {}});

    // User centre, invitations, cards, FAQ and support chat.
    // A sign-out takes each of them back to its first page and closes what was opened from it.
    const auto first = AtSignOut::returnHere;
    // The referral and user-information main pages reset to themselves at sign-out rather than
    // closing.
    registry.add({PageLabel::referer, QStringLiteral("referer"), ShellIcon::yuan, true,
                  followingSignOut(withAccountSession([](AccountSession &session,
                                                         const PageContext &) {
                                       return new ui::RefererPage(session);
                                   }),
                                   first)});
    registry.add({PageLabel::userInfo, QStringLiteral("userInfo"), ShellIcon::people, true,
                  followingSignOut(withAccountSession([](AccountSession &session,
                                                         const PageContext &context) {
                                       return new ui::UserInfoPage(session, context.registry);
                                   }),
                                   first)});
    // The sub-pages userCenter and invite build the same page types as the referer and userInfo
    // entries and follow sign-outs the same way.
    registry.addSubPage(QStringLiteral("userCenter"),
                        followingSignOut(withAccountSession([](AccountSession &session,
                                                               const PageContext &c) {
                                             return new ui::UserInfoPage(session, c.registry);
                                         }),
                                         first));
    registry.addSubPage(QStringLiteral("invite"),
                        followingSignOut(withAccountSession([](AccountSession &session,
                                                               const PageContext &) {
                                             return new ui::RefererPage(session);
                                         }),
                                         first));
    // The gift-card page is the only one here set to close itself at a sign-out.
    registry.addSubPage(QStringLiteral("giftCard"),
                        followingSignOut(withAccountSession([](AccountSession &session,
                                                               const PageContext &) {
                                             return new ui::RechargeCardPage(session);
                                         }),
                                         AtSignOut::close));
    // FAQ and chat don't follow sign-outs; they are built even without an account.
    registry.addSubPage(QStringLiteral("faq"), [](const PageContext &context) -> QWidget * {
        return new ui::FaqPage(context.registry);
    });
    registry.addSubPage(QStringLiteral("chat"), [](const PageContext &) -> QWidget * {
        // The locale is read when the chat page is created.
        return new ui::CrispPage(intl::currentLocale());
    });

    // Sign-in, registration and password reset.
    registerSignInPages(registry, context);

    // Plans, plan detail, payment and orders.
    registerPurchasePages(registry, context);
}

} // namespace ovra
