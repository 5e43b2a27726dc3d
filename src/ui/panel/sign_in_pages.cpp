#include "ui/panel/sign_in_pages.h"

#include <QLabel>
#include <QPointer>
#include <QStackedLayout>

#include "app/app_account.h"
#include "app/global_state.h"
#include "panel/account_forms.h"
#include "panel/panel_account.h"
#include "ui/panel/forget_password_page.h"
#include "ui/panel/login_fragment.h"
#include "ui/panel/register_page.h"
#include "ui/shell/page_registry.h"
#include "ui/widgets/scaffold_navigator.h"
#include "ui/widgets/theme.h"

namespace ovra {

namespace {

LoginFragment *makeLoginFragment(AccountForms &forms, PageRegistry &registry)
{
    auto *fragment = new LoginFragment(forms.login(), {});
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
    SignInGate(AccountForms &forms, PanelAccount &account, GlobalState &state,
               PageRegistry &registry)
        : m_account(account)
        , m_state(state)
        , m_stack(new QStackedLayout(this))
        , m_signedIn(new QLabel)
    {
        m_signedIn->setTextFormat(Qt::PlainText);
        m_signedIn->setAlignment(Qt::AlignCenter);
        ui::theme().titleMedium().applyTo(m_signedIn);
        m_stack->addWidget(makeLoginFragment(forms, registry));
        m_stack->addWidget(m_signedIn);
        connect(&state, &GlobalState::loginStateChanged, this, [this] { show(); });
        connect(&account.userInfo(), &UserInfoNotifier::stateChanged, this, [this] { show(); });
        show();
        if (m_state.isLoggedIn && !m_account.userInfo().state().userInfo)
            m_account.userInfo().loadUserInfo();
    }

private:
    void show()
    {
        const std::optional<UserInfo> &info = m_account.userInfo().state().userInfo;
        const bool signedIn = m_state.isLoggedIn && info;
        m_signedIn->setText(info ? info->email : QString());
        m_stack->setCurrentIndex(signedIn ? 1 : 0);
    }

    PanelAccount &m_account;
    GlobalState &m_state;
    QStackedLayout *m_stack;
    QLabel *m_signedIn;
};

PanelAccount *runningAccount()
{
    return dynamic_cast<PanelAccount *>(appAccount());
}

} // namespace

AccountForms *accountForms(const PageContext &context)
{
    PanelAccount *account = runningAccount();
    return account ? &AccountForms::of(*account, context.state.store) : nullptr;
}

void registerSignInPages(PageRegistry &registry, const PageContext &)
{
    registry.addSubPage(QStringLiteral("login"), [](const PageContext &context) -> QWidget * {
        AccountForms *forms = accountForms(context);
        return forms ? makeLoginFragment(*forms, context.registry) : nullptr;
    });
    registry.addSubPage(QStringLiteral("register"), [](const PageContext &context) -> QWidget * {
        AccountForms *forms = accountForms(context);
        return forms ? new RegisterPage(forms->guestConfig()) : nullptr;
    });
    registry.addSubPage(QStringLiteral("forgotPassword"),
                        [](const PageContext &context) -> QWidget * {
                            AccountForms *forms = accountForms(context);
                            return forms ? new ForgetPasswordPage(forms->forgetPassword())
                                         : nullptr;
                        });
    const PageEntry *userCentre = registry.entry(PageLabel::userInfo);
    if (userCentre && !userCentre->factory) {
        registry.setFactory(PageLabel::userInfo, [](const PageContext &context) -> QWidget * {
            PanelAccount *account = runningAccount();
            if (!account)
                return nullptr;
            return new SignInGate(AccountForms::of(*account, context.state.store), *account,
                                  context.state.store, context.registry);
        });
    }
}

} // namespace ovra
