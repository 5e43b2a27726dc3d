/*
 * Drives the sign-in form, the registration page and the password-reset page against the scripted
 * panel, typing with real key events and waiting with the QTRY macros for the panel's answers.
 * init() builds fresh preferences in a temporary directory, the user notifiers and a
 * LoginViewModel for every test, and cleanup() tears them down before the panel. Pages are either
 * shown alone or pushed on a NavigatorWindow, where the number of routes tells whether a page has
 * closed. The tests check field and panel errors, busy buttons, snack bars, remembered sign-in,
 * live language switches, light and dark rendering and the card-width rule.
 */
#include <QTest>

#include <algorithm>
#include <memory>

#include <QAbstractButton>
#include <QLineEdit>
#include <QScopeGuard>
#include <QMetaProperty>
#include <QTemporaryDir>

#include "app/app_controller.h"
#include "fakes/fake_panel.h"
#include "fakes/panel_launch.h"
#include "fakes/recording_sign_in_host.h"
#include "l10n/app_localizations.h"
#include "viewmodel/account/account_forms.h"
#include "panel/account_state.h"
#include "panel/auth_response_handler.h"
#include "viewmodel/account/forget_password_view_model.h"
#include "panel/http_service.h"
#include "viewmodel/account/login_view_model.h"
#include "panel/panel_app_bridge.h"
#include "panel/panel_keys.h"
#include "viewmodel/account/register_view_model.h"
#include "platform/secret_store.h"
#include "services/preferences.h"
#include "support/await_task.h"
#include "support/navigator_window.h"
#include "support/test_support.h"
#include "support/ui_test_support.h"
#include "ui/panel/account_form_kit.h"
#include "ui/panel/forget_password_page.h"
#include "ui/panel/login_fragment.h"
#include "ui/panel/panel_pages.h"
#include "ui/panel/sign_in_pages.h"
#include "ui/panel/user_info_page.h"
#include "ui/panel/register_fragment.h"
#include "ui/widgets/common_check_box.h"
#include "ui/widgets/dropdown_field.h"
#include "ui/widgets/filled_button.h"
#include "ui/widgets/snack_bar.h"
#include "viewmodel/shared_state.h"
#include "viewmodel/view_model_context.h"

using namespace ovra;
using namespace ovra::test;
using Reply = FakePanel::Reply;

namespace {

// The application side of the panel: nothing to stop, no profiles.
class PagesQuietBridge : public PanelAppBridge
{
public:
    // Each override ends at once with no effect, returning empty strings and lists or false, so
    // flows that reach the application side do nothing there.
    QCoro::Task<void> stopProxy() override { co_return; }
    void signOut() override {}
    void showNotifier(const QString &) override {}
    QString apiBaseUrl() const override { return {}; }
    QStringList profileUrls() const override { return {}; }
    QCoro::Task<bool> autoAddProfileFromURL() override { co_return false; }
    QCoro::Task<bool> replaceProfileFromSubscription(UserSubscribe) override { co_return false; }
    QCoro::Task<void> recordSyncedPlanId(qint64) override { co_return; }
};

// Clearing first makes a second call replace the text rather than append to it; keyClicks sends
// real key events, so the field reacts as it would to a user.
void typeInto(ui::AccountField *field, const QString &text)
{
    field->editor()->clear();
    QTest::keyClicks(field->editor(), text);
}


// What a form says, to the eye and read out: each field's label, name and message, the name of
// its eye button, each button's text and name.
QStringList formTexts(QWidget *form)
{
    // One string per field or button, its parts joined by '|'. Two forms compare equal only if
    // findChildren lists their widgets in the same order.
    QStringList texts;
    for (ui::AccountField *field : form->findChildren<ui::AccountField *>()) {
        texts << QStringList{field->objectName(), field->label(), field->editor()->accessibleName(),
                             field->errorText()}
                     .join(u'|');
        // The eye button is listed here under its field's name, because the button loop below
        // skips buttons without text.
        if (field->toggle())
            texts << field->objectName() + QStringLiteral(" eye|") +
                         field->toggle()->accessibleName();
    }
    for (QAbstractButton *button : form->findChildren<QAbstractButton *>()) {
        // Buttons with no visible text are left out.
        if (!button->text().isEmpty())
            texts << QStringList{button->objectName(), button->text(), button->accessibleName()}
                         .join(u'|');
    }
    return texts;
}

} // namespace

// The sign-in form, the registration page and the password-reset page on screen, over the
// scripted panel.
class TestSignInPages : public QObject
{
    Q_OBJECT

private:
    // Rebuilt in init() for every test, so routes and accounts scripted by one test do not reach
    // the next.
    std::unique_ptr<ChosenPanel> m_panel;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<InMemorySecretStore> m_secrets;
    std::unique_ptr<Preferences> m_prefs;
    PagesQuietBridge m_bridge;
    // Built on m_prefs; the subscribe notifier below also holds m_bridge, which as a plain member
    // outlives it.
    std::unique_ptr<UserInfoNotifier> m_info;
    std::unique_ptr<UserSubscribeNotifier> m_subscribe;
    // A plain value reassigned in init(), so the pages it records belong to the current test only.
    RecordingSignInHost m_host;
    std::unique_ptr<LoginViewModel> m_login;
    // Ids passed to the login form's open callback, in the order the links were used.
    QStringList m_opened;

    // Every form made here shares m_login and so the same preferences; a second form built in one
    // test sees what the first one stored.
    std::unique_ptr<LoginFragment> makeLogin()
    {
        auto form = std::make_unique<LoginFragment>(
            *m_login, [this](const QString &id) { m_opened << id; });
        form->resize(600, 700);
        form->show();
        // The form resets the sign-in state after its first frame.
        QTest::qWait(1);
        return form;
    }

private slots:
    void initTestCase() { applyUiTheme(UiTheme::light); }

    // Construction order matters: preferences need the temporary directory and the secret store,
    // the notifiers need the preferences, and the view model needs both notifiers and the host.
    void init()
    {
        m_panel = std::make_unique<ChosenPanel>();
        m_dir = std::make_unique<QTemporaryDir>();
        m_secrets = std::make_shared<InMemorySecretStore>();
        m_prefs = std::make_unique<Preferences>(
            m_dir->filePath(QStringLiteral("shared_preferences.json")), m_secrets);
        m_info = std::make_unique<UserInfoNotifier>(*m_prefs);
        m_subscribe = std::make_unique<UserSubscribeNotifier>(*m_prefs, m_bridge);
        m_host = {};
        m_login = std::make_unique<LoginViewModel>(*m_prefs, *m_info, *m_subscribe, m_host);
        m_opened.clear();
    }
    // Reverse order of init(): the view model goes before the notifiers and preferences it refers
    // to. m_dir and m_secrets stay until the next init() replaces them.
    void cleanup()
    {
        m_login.reset();
        m_subscribe.reset();
        m_info.reset();
        m_prefs.reset();
        m_panel.reset();
    }

    void signInFormShowsFieldAndPanelErrors()
    {
        auto form = makeLogin();
        // An empty submit fails on the client: the email field shows the required message and no
        // request reaches the login route.
        form->submit();
        QCOMPARE(form->emailField()->errorText(), appLocalizations.loginEmailRequired());
        QVERIFY(m_panel->requestsTo(QStringLiteral("/api/v1/passport/auth/login")).isEmpty());

        // The 300 ms delay keeps the answer away long enough to see the button busy and disabled.
        m_panel->setRoute("POST", QStringLiteral("/api/v1/passport/auth/login"),
                          Reply::failure(400, QStringLiteral("Incorrect email or password"))
                              .withDelay(std::chrono::milliseconds(300)));
        typeInto(form->emailField(), FakePanel::kEmail);
        typeInto(form->passwordField(), QStringLiteral("wrong"));
        QCoreApplication::processEvents();
        // Taken before any message shows, to check later that the panel's message does not squeeze
        // the fields.
        const int fieldHeight = form->passwordField()->editor()->parentWidget()->height();
        // Enter in the password field submits; the button turns busy until the answer.
        QTest::keyClick(form->passwordField()->editor(), Qt::Key_Return);
        // The earlier required message goes as soon as a valid submit starts.
        QVERIFY(form->emailField()->errorText().isEmpty());
        QVERIFY(form->signInButton()->isBusy());
        QVERIFY(!form->signInButton()->isEnabled());
        QTRY_VERIFY(!form->signInButton()->isBusy());
        QVERIFY(form->errorText()->isVisible());
        QCOMPARE(form->errorText()->text(), QStringLiteral("Incorrect email or password"));
        // Plain text, so markup in a panel message is shown as typed rather than rendered.
        QCOMPARE(form->errorText()->textFormat(), Qt::PlainText);
        // The card grows for the message; the fields keep their height.
        QTest::qWait(50);
        QCOMPARE(form->passwordField()->editor()->parentWidget()->height(), fieldHeight);
    }

    void signInFormSignsInAndRemembers()
    {
        auto form = makeLogin();
        typeInto(form->emailField(), FakePanel::kEmail);
        typeInto(form->passwordField(), FakePanel::kPassword);
        // A single toggle ticks the box; value() then reads true rather than empty.
        form->rememberBox()->toggle();
        QCOMPARE(form->rememberBox()->value(), std::optional<bool>(true));
        QTest::mouseClick(form->signInButton(), Qt::LeftButton);
        // A successful sign-in asks the host for the dashboard exactly once.
        QTRY_COMPARE(m_host.pages, QList<PageLabel>{PageLabel::dashboard});
        QVERIFY(form->errorText()->text().isEmpty());
        QVERIFY(!form->signInButton()->isBusy());

        // The next form opens with the remembered address, the box ticked.
        auto next = makeLogin();
        // Waited for because the remembered address may arrive only after the form is shown.
        QTRY_COMPARE(next->emailField()->text(), FakePanel::kEmail);
        QCOMPARE(next->rememberBox()->value(), std::optional<bool>(true));
        QVERIFY(next->passwordField()->text().isEmpty());
        QVERIFY(next->passwordField()->isTextHidden());
    }

    void signInLinksOpenTheirPages()
    {
        auto form = makeLogin();
        QTest::mouseClick(form->registerLink(), Qt::LeftButton);
        QTest::mouseClick(form->forgotLink(), Qt::LeftButton);
        // The ids arrive in click order.
        QCOMPARE(m_opened, (QStringList{"register", "forgotPassword"}));
    }

    // Back from the password reset (or any page over it), the form no longer shows the
    // failure of the attempt before.
    void signInFormForgetsAnOldErrorWhenShownAgain()
    {
        NavigatorWindow window(600, 700);
        // Opening any page pushes an empty page over the form, which hides it as the reset page
        // would.
        auto *form = new LoginFragment(*m_login, [&window](const QString &) {
            window.nav.push(new ui::PageRoute(new QWidget));
        });
        window.nav.push(new ui::PageRoute(form));
        QTRY_VERIFY(form->isVisible());
        QCoreApplication::processEvents();

        m_panel->setRoute("POST", QStringLiteral("/api/v1/passport/auth/login"),
                          Reply::failure(400, QStringLiteral("Incorrect email or password")));
        typeInto(form->emailField(), FakePanel::kEmail);
        typeInto(form->passwordField(), QStringLiteral("wrong"));
        form->submit();
        QTRY_COMPARE(form->errorText()->text(), QStringLiteral("Incorrect email or password"));
        // An address without a domain gives a field error as well, so both kinds of error are on
        // screen before leaving.
        typeInto(form->emailField(), QStringLiteral("no-address"));
        form->submit();
        QVERIFY(!form->emailField()->errorText().isEmpty());

        QTest::mouseClick(form->forgotLink(), Qt::LeftButton);
        QTRY_VERIFY(!form->isVisible());
        // Popping the top route shows the form again; both errors must be gone while the typed
        // address stays.
        window.nav.routes().last()->pop();
        QTRY_VERIFY(form->isVisible());
        QVERIFY(form->errorText()->text().isEmpty());
        QVERIFY(!form->errorText()->isVisible());
        QVERIFY(form->emailField()->errorText().isEmpty());
        QCOMPARE(form->emailField()->text(), QStringLiteral("no-address"));
    }

    void passwordEyeShowsAndHides()
    {
        auto form = makeLogin();
        ui::AccountField *password = form->passwordField();
        QAbstractButton *eye = password->toggle();
        // Read out as a "Show" toggle whose pressed state says whether the text shows.
        QCOMPARE(eye->accessibleName(), appLocalizations.show());
        QCOMPARE(password->editor()->echoMode(), QLineEdit::Password);
        QVERIFY(!eye->isChecked());
        QTest::mouseClick(eye, Qt::LeftButton);
        QCOMPARE(password->editor()->echoMode(), QLineEdit::Normal);
        QVERIFY(eye->isChecked());
        QTest::mouseClick(eye, Qt::LeftButton);
        QCOMPARE(password->editor()->echoMode(), QLineEdit::Password);
        QVERIFY(!eye->isChecked());
        QCOMPARE(eye->accessibleName(), appLocalizations.show());
    }

    // A form kept open through a language change, its fields' messages shown, says what the
    // same form built in the new language says.
    void formsFollowTheLanguage_data()
    {
        // One row per form; the string picks which page failedForm builds.
        QTest::addColumn<QString>("form");
        for (const char *form : {"sign-in", "registration", "reset"})
            QTest::newRow(form) << QString::fromLatin1(form);
    }
    void formsFollowTheLanguage()
    {
        QFETCH(QString, form);
        GuestConfigProvider config;
        // Declared before the pages so that the provider and the model outlive both kept and
        // fresh.
        ForgetPasswordViewModel reset;
        // The form, submitted empty.
        const auto failedForm = [&]() -> std::unique_ptr<QWidget> {
            std::unique_ptr<QWidget> page;
            QString submit;
            if (form == QLatin1String("sign-in")) {
                page = makeLogin();
                submit = QStringLiteral("loginButton");
            } else if (form == QLatin1String("registration")) {
                page = std::make_unique<RegisterFragment>(config);
                submit = QStringLiteral("registerButton");
            } else {
                page = std::make_unique<ForgetPasswordPage>(reset);
                submit = QStringLiteral("forgetPwdResetButton");
            }
            page->resize(600, 700);
            page->show();
            // The registration waits for the panel's configuration.
            if (!QTest::qWaitFor([&] { return page->findChild<QAbstractButton *>(submit); }))
                return nullptr;
            QTest::mouseClick(page->findChild<QAbstractButton *>(submit), Qt::LeftButton);
            return page;
        };

        // Starting in English makes `before` English whatever language an earlier test left
        // behind.
        switchLanguageLive("en");
        // The guard switches back to English even when a failed check leaves the test early.
        const auto english = qScopeGuard([] { switchLanguageLive("en"); });
        std::unique_ptr<QWidget> kept = failedForm();
        QVERIFY(kept);
        const QStringList before = formTexts(kept.get());
        const QList<ui::AccountField *> fields = kept->findChildren<ui::AccountField *>();
        // At least one field must show an error, otherwise the comparison would not cover the
        // messages at all.
        QVERIFY(std::any_of(fields.cbegin(), fields.cend(),
                            [](ui::AccountField *field) { return !field->errorText().isEmpty(); }));
        switchLanguageLive("ja");
        const QStringList switched = formTexts(kept.get());
        // The kept page goes before the fresh one is built, so only one copy of the form is on
        // screen at a time.
        kept.reset();
        std::unique_ptr<QWidget> fresh = failedForm();
        QVERIFY(fresh);
        // The form switched live must read exactly like the same form built in Japanese, messages
        // included.
        QCOMPARE(switched, formTexts(fresh.get()));
        // Guards against texts that never change, where both lists would simply stay English.
        QVERIFY(switched != before);
    }

    void registerPageFollowsTheGuestConfiguration()
    {
        // Restricts addresses to one domain and makes the invite code compulsory.
        m_panel->guestConfig["email_whitelist_suffix"] = FakePanel::Json::array({"ovra.test"});
        m_panel->guestConfig["is_invite_force"] = 1;
        GuestConfigProvider config;
        NavigatorWindow window(600, 700);
        auto *page = new RegisterFragment(config);
        window.nav.push(new ui::PageRoute(page));
        // A progress indicator until the configuration is known.
        QVERIFY(!page->prefixField());
        QTRY_VERIFY(page->prefixField());
        // The allowed domain "ovra.test" is offered as "@ovra.test", the only choice and already
        // chosen.
        QCOMPARE(page->suffixField()->options(), QStringList{"@ovra.test"});
        QCOMPARE(page->suffixField()->currentText(), QStringLiteral("@ovra.test"));
        QCOMPARE(page->inviteField()->label(), appLocalizations.registerInviteCodeRequiredLabel());

        typeInto(page->prefixField(), QStringLiteral("fresh"));
        typeInto(page->passwordField(), QStringLiteral("short"));
        QTest::mouseClick(page->registerButton(), Qt::LeftButton);
        // A five-letter password and the empty invite code are both refused on the client, so no
        // register request is made.
        QCOMPARE(page->passwordField()->errorText(), appLocalizations.registerPasswordTooShort());
        QCOMPARE(page->inviteField()->errorText(), appLocalizations.registerInviteCodeRequired());
        QVERIFY(m_panel->requestsTo(QStringLiteral("/api/v1/passport/auth/register")).isEmpty());

        // A refusal keeps the page and its texts, in a red message.
        typeInto(page->passwordField(), QStringLiteral("long-enough"));
        typeInto(page->inviteField(), QStringLiteral("NOSUCHCODE"));
        QTest::mouseClick(page->registerButton(), Qt::LeftButton);
        // The panel's refusal shows in a snack bar on the page, in the error tone, and the typed
        // prefix stays.
        QTRY_VERIFY(ui::SnackBar::current(page));
        QCOMPARE(ui::SnackBar::current(page)->message(), QStringLiteral("Invalid invitation code"));
        QVERIFY(ui::SnackBar::current(page)->isErrorTone());
        QCOMPARE(page->prefixField()->text(), QStringLiteral("fresh"));
        QTRY_VERIFY(!page->registerButton()->isBusy());

        // Success closes the page; the message is read on what is below.
        typeInto(page->inviteField(), QStringLiteral("DEMOINVITE"));
        QTest::mouseClick(page->registerButton(), Qt::LeftButton);
        // Back to one route: the page closed itself, and its success message is shown on the
        // navigator below.
        QTRY_COMPARE(window.nav.routes().size(), 1);
        QVERIFY(ui::SnackBar::current(&window.nav));
        QCOMPARE(ui::SnackBar::current(&window.nav)->message(), appLocalizations.registerSuccess());
        // The new account is the prefix joined to the chosen domain, "fresh" plus "@ovra.test".
        QCOMPARE(m_panel->accounts[QStringLiteral("fresh@ovra.test")],
                 QStringLiteral("long-enough"));
    }

    void resetPageCountsDownAndKeepsItsState()
    {
        // Scales timings by 0.2, so each second of the countdown passes in about 200 ms.
        ScopedTimeScale scale(0.2);
        ForgetPasswordViewModel model;
        NavigatorWindow window(600, 700);
        auto *page = new ForgetPasswordPage(model);
        ui::Route *route = window.nav.push(new ui::PageRoute(page));
        QVERIFY(!page->sendButton()->isEnabled());
        typeInto(page->emailField(), QStringLiteral("demo@ovra"));
        // "demo@ovra" alone keeps the button disabled; appending ".test" below gives
        // FakePanel::kEmail, which enables it.
        QVERIFY(!page->sendButton()->isEnabled());
        QTest::keyClicks(page->emailField()->editor(), QStringLiteral(".test"));
        QVERIFY(page->sendButton()->isEnabled());

        m_panel->setRoute("POST", QStringLiteral("/api/v1/passport/comm/sendEmailVerify"),
                          Reply::success(true));
        // Sent from the keyboard: the button goes dull and the focus goes on to the code field,
        // not past it to the new password.
        window.nav.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window.nav));
        page->sendButton()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(page->sendButton()->hasFocus());
        QTest::keyClick(page->sendButton(), Qt::Key_Space);
        // The countdown starts at 60 seconds the moment the code is sent.
        QCOMPARE(page->sendButton()->text(), appLocalizations.forgetPwdCountdownSeconds(60));
        QVERIFY(!page->sendButton()->isEnabled());
        QVERIFY(page->codeField()->editor()->hasFocus());
        // One scaled second later it shows 59.
        QTRY_COMPARE(page->sendButton()->text(), appLocalizations.forgetPwdCountdownSeconds(59));

        // Closed and opened again: the address and the running countdown are still there.
        route->pop();
        QTRY_COMPARE(window.nav.routes().size(), 1);
        // The new page is built on the same model, which holds the address and the running
        // countdown.
        auto *again = new ForgetPasswordPage(model);
        window.nav.push(new ui::PageRoute(again));
        QCOMPARE(again->emailField()->text(), FakePanel::kEmail);
        // Any text other than the send label means the countdown is still running.
        QVERIFY(again->sendButton()->text() != appLocalizations.forgetPwdSendCode());
        QVERIFY(!again->sendButton()->isEnabled());

        // A refused reset keeps the page and shows the panel's text in red.
        typeInto(again->codeField(), QStringLiteral("000000"));
        typeInto(again->passwordField(), QStringLiteral("new-secret"));
        QTest::mouseClick(again->resetButton(), Qt::LeftButton);
        QTRY_VERIFY(ui::SnackBar::current(again));
        QCOMPARE(ui::SnackBar::current(again)->message(),
                 QStringLiteral("Incorrect email verification code"));
        // Two routes: the refused reset left the page open.
        QCOMPARE(window.nav.routes().size(), 2);
        QTRY_VERIFY(!again->resetButton()->isBusy());

        // A reset that went through closes the page and leaves no code or password behind,
        // neither in the model nor in a page opened again; the address stays.
        // The scripted send above made no code: the panel is given the one in the mail.
        m_panel->verificationCodes[FakePanel::kEmail] = QStringLiteral("424242");
        typeInto(again->codeField(), QStringLiteral("424242"));
        QTest::mouseClick(again->resetButton(), Qt::LeftButton);
        QTRY_COMPARE(window.nav.routes().size(), 1);
        QCOMPARE(m_panel->accounts[FakePanel::kEmail], QStringLiteral("new-secret"));
        // After success the model keeps only the address; code and new password are emptied and
        // the password is hidden again.
        QVERIFY(model.code().isEmpty());
        QVERIFY(model.newPassword().isEmpty());
        QVERIFY(model.isPasswordHidden());
        QCOMPARE(model.email(), FakePanel::kEmail);
        auto *third = new ForgetPasswordPage(model);
        window.nav.push(new ui::PageRoute(third));
        QVERIFY(third->codeField()->text().isEmpty());
        QVERIFY(third->passwordField()->text().isEmpty());
    }

    // The user centre keeps its sign-in form: a password typed there is gone once it served a
    // sign-in, and whatever the field holds goes at a sign-out and at a session end.
    void keptSignInFormHoldsNoPasswordOnceTheAccountChanges()
    {
        // Skipped when the core process the launch needs has not been built.
        if (!PanelLaunch::coreBuilt())
            QSKIP("the stand-in core is not built");
        ScopedTimeScale scale(0.1);
        PanelLaunch launch;
        // The registry gets the shared context, the account context and the panel pages, and then
        // builds the user centre, which holds the login form.
        SharedState shared(*launch.state, launch.notifiers.get());
        PageRegistry registry(shared.context());
        registry.setAccount(accountContext(*launch.account, *launch.state));
        registerPanelPages(registry, registry.context());
        NavigatorWindow window(900, 760);
        QWidget *centre = registry.build(PageLabel::userInfo);
        QVERIFY(centre);
        window.nav.push(new ui::PageRoute(centre));
        auto *form = centre->findChild<LoginFragment *>();
        QVERIFY(form);
        QTRY_VERIFY(form->isVisible());
        ui::AccountField *password = form->passwordField();
        // True only when the field is empty, hidden, has no undo step that could bring text back,
        // and no property of the login form model contains the typed text.
        const auto holdsNoPassword = [&](const QString &typed) {
            if (!password->text().isEmpty() || !password->isTextHidden() ||
                password->editor()->isUndoAvailable())
                return false;
            AccountForms *forms = accountForms(registry.context());
            const QMetaObject *meta = forms->login().metaObject();
            for (int i = 0; i < meta->propertyCount(); ++i)
                if (meta->property(i).read(&forms->login()).toString().contains(typed))
                    return false;
            return true;
        };

        typeInto(form->emailField(), FakePanel::kEmail);
        typeInto(password, FakePanel::kPassword);
        // The password is shown before signing in, so the check after it also proves that hiding
        // comes back.
        QTest::mouseClick(password->toggle(), Qt::LeftButton);
        QVERIFY(!password->isTextHidden());
        QTest::mouseClick(form->signInButton(), Qt::LeftButton);
        // Generous timeouts, since the sign-in goes through the launched core.
        QTRY_VERIFY_WITH_TIMEOUT(launch.state->isLoggedIn, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!form->isVisible(), 20000);
        launch.settle();
        QVERIFY(holdsNoPassword(FakePanel::kPassword));
        QCOMPARE(form->emailField()->text(), FakePanel::kEmail);

        // Signed out from the user centre: the form is back, without a password.
        password->setText(QStringLiteral("left-behind"));
        // The user info page may be the built widget itself or a child of it.
        auto *page = centre->findChild<ui::UserInfoPage *>();
        if (!page)
            page = qobject_cast<ui::UserInfoPage *>(centre);
        QVERIFY(page);
        awaitTask(page->viewModel().logout());
        QTRY_VERIFY(form->isVisible());
        QVERIFY(holdsNoPassword(QStringLiteral("left-behind")));
        QCOMPARE(form->emailField()->text(), FakePanel::kEmail);

        // Signed in again, then the panel rejects the token: the session ends the same way.
        launch.signInAccount();
        QTRY_VERIFY(!form->isVisible());
        password->setText(QStringLiteral("left-behind"));
        // A 401 from the user-info route ends the session once the sync asks for the user data.
        m_panel->setRoute("GET", QStringLiteral("/api/v1/user/info"),
                          Reply::failure(401, QStringLiteral("Unauthenticated")));
        auto sync = page->viewModel().syncUserDataFromRemote();
        QTRY_VERIFY_WITH_TIMEOUT(!launch.state->isLoggedIn, 20000);
        QTRY_VERIFY(form->isVisible());
        QVERIFY(holdsNoPassword(QStringLiteral("left-behind")));
        launch.settle();
    }

    // Each page draws in light and dark; with OVRA_SCREENSHOT_DIR set the pictures are kept
    // there for a person to look at.
    void pagesRenderInBothThemes_data()
    {
        // Supplies the theme and component columns fetched below, one row per theme and page.
        addThemeComponentRows({"login", "register", "forgotPassword"});
    }
    void pagesRenderInBothThemes()
    {
        QFETCH(int, theme);
        QFETCH(int, component);
        // The page's entrance runs fast.
        ScopedTimeScale scale(0.1);
        // Each page is drawn at normal text size and at 1.4 times, where long texts are most
        // likely to clip.
        for (const double textScale : {1.0, 1.4}) {
            applyUiTheme(UiTheme(theme));
            applyTextScale(textScale);
            m_panel->guestConfig["is_invite_force"] = 1;
            GuestConfigProvider config;
            ForgetPasswordViewModel reset;
            reset.setEmail(FakePanel::kEmail);
            NavigatorWindow window(520, 640);
            QWidget *page = nullptr;
            if (component == 0) {
                // A partial address submitted so that the field's error message is part of the
                // picture.
                auto *form = new LoginFragment(*m_login, {});
                form->emailField()->setText(QStringLiteral("demo@ovra"));
                form->submit();
                page = form;
            } else if (component == 1) {
                auto *registration = new RegisterFragment(config);
                page = registration;
            } else {
                page = new ForgetPasswordPage(reset);
            }
            page->setAutoFillBackground(true);
            window.nav.push(new ui::PageRoute(page));
            // The registration page draws its fields only once the configuration is known.
            if (auto *registration = qobject_cast<RegisterFragment *>(page))
                QTRY_VERIFY(registration->prefixField());
            // Lets the entrance animation finish, scaled by 0.1.
            QTest::qWait(60);
            OVRA_VERIFY_RENDERS(page);
            // Every link's text fits on one line or wraps onto more; none is cut short.
            for (ui::LinkButton *link : page->findChildren<ui::LinkButton *>())
                QVERIFY2(link->width() >= link->sizeHint().width() || link->height() > 40,
                         qPrintable(link->text()));
            // The file name is the data tag with spaces turned to dashes, then "1" or "14" for the
            // text scale.
            const QString dir = qEnvironmentVariable("OVRA_SCREENSHOT_DIR");
            if (!dir.isEmpty())
                window.nav.grab().save(
                    QStringLiteral("%1/%2-%3.png")
                        .arg(dir, QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'),
                             textScale == 1.0 ? QStringLiteral("1") : QStringLiteral("14")));
        }
        // Restores the defaults so that later tests start in the light theme at normal size.
        applyTextScale(1.0);
        applyUiTheme(UiTheme::light);
    }

    void formCardWidth_data()
    {
        QTest::addColumn<int>("available");
        QTest::addColumn<int>("width");
        // 800 and 461 available both give a 400-wide card; 460 gives 428.
        QTest::newRow("wide") << 800 << 400;
        QTest::newRow("just over") << 461 << 400;
        QTest::newRow("narrow") << 460 << 428;
    }
    void formCardWidth()
    {
        QFETCH(int, available);
        QFETCH(int, width);
        ui::AccountFormCard card;
        card.resize(available, 500);
        card.show();
        // The laid-out card follows the rule applied to the viewport's width, which may be less
        // than the window's.
        QTRY_COMPARE(card.card()->width(), ui::AccountFormCard::cardWidth(card.viewport()->width()));
        QCOMPARE(ui::AccountFormCard::cardWidth(available), width);
    }
};

// Creates the application object and runs each private slot, with init() and cleanup() around each
// test.
QTEST_MAIN(TestSignInPages)
#include "tst_sign_in_pages.moc"
