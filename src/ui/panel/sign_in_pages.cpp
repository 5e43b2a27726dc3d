/*
 * Registers the sign-in, registration and password-reset sub-pages with the page registry, each
 * built from the running account's forms, and fills the user-centre slot with a gate page when
 * that slot has no factory. Every factory here returns nullptr while the context has no account.
 * The gate stacks a login form and a label with the signed-in address, and switches between them
 * on each change reported by its user-centre view model.
 */
#include "ui/panel/sign_in_pages.h"

#include <QLabel>
#include <QPointer>
#include <QStackedLayout>

#include "viewmodel/account/account_forms.h"
#include "viewmodel/account/user_center_view_model.h"
#include "ui/panel/forget_password_page.h"
#include "ui/panel/login_fragment.h"
#include "ui/panel/register_fragment.h"
#include "ui/shell/page_registry.h"
#include "ui/widgets/scaffold_navigator.h"
#include "ui/widgets/theme.h"

namespace ovra {

namespace {

// The fragment is made without a parent; its open-page callback pushes sub-pages on whichever
// navigator holds the fragment at the time of the call.
LoginFragment *makeLoginFragment(AccountForms &forms, PageRegistry &registry)
{
    auto *fragment = new LoginFragment(forms.login(), {});
    // Once the fragment is deleted the QPointer reads null, so a late call of the callback does
    // nothing.
    QPointer<QWidget> holder(fragment);
    // Sub-pages go on the navigator the form sits in.
    auto open = [holder, &registry](const QString &id) {
        if (holder)
            registry.pushSubPage(ui::Navigator::of(holder), id);
    };
    fragment->setOpenPage(open);
    return fragment;
}

// The user centre's place until it has a page of its own: the sign-in form while nobody is
// signed in or no account information is held, else the signed-in address.
class SignInGate : public QWidget
{
public:
    SignInGate(AccountForms &forms, AccountSession &session, PageRegistry &registry)
        : m_vm(new UserCenterViewModel(session, this))
        , m_stack(new QStackedLayout(this))
        , m_signedIn(new QLabel)
    {
        m_signedIn->setTextFormat(Qt::PlainText);
        m_signedIn->setAlignment(Qt::AlignCenter);
        ui::theme().titleMedium().applyTo(m_signedIn);
        // Index 0 is the form and index 1 the address label; show() depends on this order.
        m_stack->addWidget(makeLoginFragment(forms, registry));
        m_stack->addWidget(m_signedIn);
        connect(m_vm, &UserCenterViewModel::changed, this, [this] { show(); });
        // The stack gets a page from the model's current state before the account is loaded; when
        // loading completes, the changed signal calls show() again.
        show();
        m_vm->loadMissingAccount();
    }

private:
    void show()
    {
        m_signedIn->setText(m_vm->email());
        m_stack->setCurrentIndex(m_vm->signedIn() ? 1 : 0);
    }

    UserCenterViewModel *m_vm;
    QStackedLayout *m_stack;
    QLabel *m_signedIn;
};

} // namespace

AccountForms *accountForms(const PageContext &context)
{
    // context.account is null until the account panel exists, and then every caller gets nullptr.
    return context.account ? &context.account->forms : nullptr;
}

void registerSignInPages(PageRegistry &registry, const PageContext &)
{
    registry.addSubPage(QStringLiteral("login"), [](const PageContext &context) -> QWidget * {
        AccountForms *forms = accountForms(context);
        return forms ? makeLoginFragment(*forms, context.registry) : nullptr;
    });
    registry.addSubPage(QStringLiteral("register"), [](const PageContext &context) -> QWidget * {
        AccountForms *forms = accountForms(context);
        return forms ? new RegisterFragment(forms->guestConfig()) : nullptr;
    });
    registry.addSubPage(QStringLiteral("forgotPassword"),
                        [](const PageContext &context) -> QWidget * {
                            AccountForms *forms = accountForms(context);
                            return forms ? new ForgetPasswordPage(forms->forgetPassword())
                                         : nullptr;
                        });
    // Only a user-centre entry that exists and has no factory gets the gate; a factory already set
    // is kept, and with no entry nothing is added.
    const PageEntry *userCentre = registry.entry(PageLabel::userInfo);
    if (userCentre && !userCentre->factory) {
        registry.setFactory(PageLabel::userInfo, [](const PageContext &context) -> QWidget * {
            if (!context.account)
                return nullptr;
            return new SignInGate(context.account->forms, context.account->session,
                                  context.registry);
        });
    }
}

} // namespace ovra
