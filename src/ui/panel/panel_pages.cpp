#include "ui/panel/panel_pages.h"

#include <QLabel>

#include "app/global_state.h"
#include "l10n/message_lookup.h"
#include "panel/account_session.h"
#include "ui/panel/card_page.h"
#include "ui/panel/help_pages.h"
#include "ui/panel/invite_page.h"
#include "ui/panel/sign_in_pages.h"
#include "ui/panel/user_center_page.h"
#include "ui/panel/purchase_pages.h"
#include "ui/shell/page_registry.h"

namespace ovra {
namespace {

// Builds an account page over the session of the running program; an empty page before the
// application made its account (tests of the shell without a panel).
template <class Build> PageFactory withAccountSession(Build build)
{
    return [build](const PageContext &context) -> QWidget * {
        AccountSession *session = applicationAccountSession(context.state.store);
        if (!session)
            return new QWidget;
        return build(*session, context);
    };
}

} // namespace

void registerPanelPages(PageRegistry &registry, const PageContext &context)
{
    registry.add({PageLabel::purchase, QStringLiteral("purchase"), ShellIcon::giftCard, true, {}});

    // User centre, invitations, cards, FAQ and support chat.
    registry.add({PageLabel::referer, QStringLiteral("referer"), ShellIcon::yuan, true,
                  withAccountSession([](AccountSession &session, const PageContext &) {
                      return new ui::InvitePage(session);
                  })});
    registry.add({PageLabel::userInfo, QStringLiteral("userInfo"), ShellIcon::people, true,
                  withAccountSession([](AccountSession &session, const PageContext &context) {
                      return new ui::UserCenterPage(session, context.registry);
                  })});
    registry.addSubPage(QStringLiteral("userCenter"),
                        withAccountSession([](AccountSession &session, const PageContext &c) {
                            return new ui::UserCenterPage(session, c.registry);
                        }));
    registry.addSubPage(QStringLiteral("invite"),
                        withAccountSession([](AccountSession &session, const PageContext &) {
                            return new ui::InvitePage(session);
                        }));
    registry.addSubPage(QStringLiteral("giftCard"),
                        withAccountSession([](AccountSession &session, const PageContext &) {
                            return new ui::CardPage(session);
                        }));
    registry.addSubPage(QStringLiteral("faq"), [](const PageContext &context) -> QWidget * {
        return new ui::FaqPage(context.registry);
    });
    registry.addSubPage(QStringLiteral("chat"), [](const PageContext &) -> QWidget * {
        return new ui::ChatPage(intl::currentLocale());
    });

    // Sign-in, registration and password reset.
    registerSignInPages(registry, context);

    // Plans, plan detail, payment and orders.
    registerPurchasePages(registry, context);
}

} // namespace ovra
