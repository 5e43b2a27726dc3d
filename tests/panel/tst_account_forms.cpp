/*
 * Tests the sign-in, registration and password-reset view models against the scripted FakePanel.
 * Each test gets a fresh AccountFixture and a RecordingSignInHost, which records the token, pages,
 * notices, prompts and profile auto-adds that the sign-in hands it. It also gets a LoginViewModel
 * over both, and cleanup drops them. Tests script the panel through routes, queued replies,
 * accounts and codes, and drive the models through awaitTask or QTRY waits. They then check the
 * panel's request log, the settings file, the secret store and the shown texts.
 */
#include <QTest>

#include <memory>

#include <QSignalSpy>

#include "app/app_controller.h"
#include "app/profile_sync.h"
#include "common/timing.h"
#include "fakes/fake_panel.h"
#include "l10n/app_localizations.h"
#include "panel/account_state.h"
#include "viewmodel/account/forget_password_view_model.h"
#include "viewmodel/account/login_view_model.h"
#include "panel/panel_answer.h"
#include "panel/panel_keys.h"
#include "viewmodel/account/register_view_model.h"
#include "panel/sign_in_host.h"
#include "panel/support/account_fixture.h"
#include "support/test_support.h"

using namespace ovra;
using namespace ovra::test;
using Reply = FakePanel::Reply;
using Json = FakePanel::Json;

// Registering these types lets PageLabel and Reply serve as test-data columns read by QFETCH.
Q_DECLARE_METATYPE(ovra::PageLabel)
Q_DECLARE_METATYPE(ovra::test::FakePanel::Reply)

namespace {

// Requests a code at the normal time scale, then lets the countdown run fast: the request's own
// limits stay as they are, only the one-second steps shrink.
void sendCodeWithFastCountdown(FakePanel &panel, ForgetPasswordViewModel &model)
{
    // Holds the current scale so that it is put back when this function returns, undoing the
    // shrink below.
    ScopedTimeScale restore(timing::scale());
    // The queued 100 ms delay keeps the request open after the panel has received it.
    panel.queueReply("POST", QStringLiteral("/api/v1/passport/comm/sendEmailVerify"),
                     Reply::success(true).withDelay(std::chrono::milliseconds(100)));
    const QMetaObject::Connection shrink =
        QObject::connect(&panel, &FakePanel::requestReceived, [](const QString &path) {
            if (path == QLatin1String("/api/v1/passport/comm/sendEmailVerify"))
                timing::setScale(0.002);
        });
    awaitTask(model.sendVerificationCode());
    // Disconnected so that later requests in the test do not change the scale again.
    QObject::disconnect(shrink);
}

QString bodyText(const FakePanel::Request &request, const char *key)
{
    const Json body = request.json();
    return body.is_object() && body.contains(key) && body[key].is_string()
               ? QString::fromStdString(body[key].get<std::string>())
               : QStringLiteral("<none>");
}

} // namespace

// The sign-in, registration and password-reset logic over the scripted panel and a settings
// store on a temporary file.
class TestAccountForms : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<AccountFixture> m_account;
    std::unique_ptr<RecordingSignInHost> m_host;
    std::unique_ptr<LoginViewModel> m_login;
    // Stands for the sign-in form: the sign-in shows its outcome only while it exists.
    std::unique_ptr<QObject> m_form;

    FakePanel &panel() { return m_account->panel; }
    Preferences &prefs() { return m_account->preferences(); }
    std::optional<QString> stored(const QString &key) { return m_account->stored(key); }
    void signIn(const QString &email, const QString &password, bool remember = false)
    {
        awaitTask(m_login->login(m_form.get(), email, password, remember));
    }
    // Searches the values held by the in-memory secret store, so a token is found without knowing
    // its key.
    bool secretsHold(const QString &value) const
    {
        return m_account->store.secrets->secrets().values().contains(value);
    }

private slots:
    void init()
    {
        m_account = std::make_unique<AccountFixture>();
        m_host = std::make_unique<RecordingSignInHost>();
        m_login = std::make_unique<LoginViewModel>(prefs(), m_account->userInfo,
                                                   m_account->userSubscribe, *m_host);
        m_form = std::make_unique<QObject>();
    }
    void cleanup()
    {
        // m_login goes first because it was built over the account's preferences and notifiers.
        // m_host and m_form are replaced by the next init.
        m_login.reset();
        m_account.reset();
    }

    // ---- sign-in --------------------------------------------------------------------------

    void signInLandsByPlan_data()
    {
        // A usable plan adds a profile and opens the dashboard. A trial plan adds one but opens
        // the purchase page. An expired plan adds none and opens the purchase page.
        QTest::addColumn<QString>("planName");
        QTest::addColumn<qint64>("expiresIn");
        QTest::addColumn<int>("autoAdds");
        QTest::addColumn<PageLabel>("page");
        QTest::newRow("usable plan") << "Standard" << qint64(86400) << 1 << PageLabel::dashboard;
        QTest::newRow("trial plan") << "Trial" << qint64(86400) << 1 << PageLabel::purchase;
        QTest::newRow("expired plan") << "Standard" << qint64(-86400) << 0 << PageLabel::purchase;
    }
    void signInLandsByPlan()
    {
        QFETCH(QString, planName);
        QFETCH(qint64, expiresIn);
        QFETCH(int, autoAdds);
        QFETCH(PageLabel, page);
        // The plan name and an expiry relative to now are written into the panel's subscription
        // before signing in, so each row chooses what the sign-in finds.
        panel().subscription["plan"]["name"] = planName.toStdString();
        panel().subscription["expired_at"] = QDateTime::currentSecsSinceEpoch() + expiresIn;

        QSignalSpy changes(m_login.get(), &LoginViewModel::stateChanged);
        signIn(FakePanel::kEmail, FakePanel::kPassword);

        // Both tokens in the secret store, neither in the settings file.
        QVERIFY(secretsHold(FakePanel::kAccessToken));
        QVERIFY(secretsHold(FakePanel::kUserToken));
        // The settings file is read raw to show that neither token reached it as text.
        QVERIFY(!m_account->store.fileBytes().contains(FakePanel::kAccessToken.toUtf8()));
        QVERIFY(!m_account->store.fileBytes().contains(FakePanel::kUserToken.toUtf8()));
        QCOMPARE(m_host->token, std::optional<QString>(FakePanel::kAccessToken));
        // The account information is cached, the subscription held.
        QVERIFY(stored(panel_keys::userInfo).value_or(QString()).contains(FakePanel::kEmail));
        QVERIFY(m_account->userInfo.state().userInfo);
        QVERIFY(m_account->userSubscribe.state().subscription);
        QCOMPARE(m_host->autoAdds, autoAdds);
        QCOMPARE(m_host->pages, QList<PageLabel>{page});
        QCOMPARE(m_host->notices, QStringList{appLocalizations.loginSuccess()});
        QVERIFY(m_host->prompts.isEmpty());
        // After success the login state is back to its default, and it changed at least twice on
        // the way.
        QCOMPARE(m_login->state(), LoginState{});
        QVERIFY(changes.count() >= 2);
    }

    void wrongPasswordShowsThePanelsText()
    {
        // The panel's own refusal text is shown, and nothing after the login request happens: no
        // secrets, no token for the host, no page, no user-info request.
        signIn(FakePanel::kEmail, QStringLiteral("wrong"));
        QCOMPARE(m_login->state(),
                 (LoginState{false, QStringLiteral("Incorrect email or password")}));
        QVERIFY(m_account->store.secrets->secrets().isEmpty());
        QVERIFY(!m_host->token);
        QVERIFY(m_host->pages.isEmpty());
        QVERIFY(panel().requestsTo(QStringLiteral("/api/v1/user/info")).isEmpty());
    }

    void refusalMessages_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");
        // After JSON decoding, the message still holds a literal backslash-u escape; the expected
        // text shows it decoded once more for display.
        QTest::newRow("escaped text decoded")
            << QByteArray("{\"status\":\"fail\",\"message\":\"\\\\u8d26\\\\u53f7 locked\"}")
            << QStringLiteral("账号 locked");
        // A message holding an escaped quote is not shown; the retry text is expected instead.
        QTest::newRow("bare double quote") << QByteArray("{\"status\":\"fail\",\"message\":\"a\\\"b\"}")
                                           << appLocalizations.loginFailedRetry();
        QTest::newRow("no message") << QByteArray("{\"status\":\"fail\"}")
                                    << appLocalizations.loginFailed();
        // A success without data counts as failure with the plain text, and tokens that are not
        // strings count as failure with the retry text.
        QTest::newRow("success without data") << QByteArray("{\"status\":\"success\"}")
                                              << appLocalizations.loginFailed();
        QTest::newRow("tokens not texts")
            << QByteArray("{\"status\":\"success\",\"data\":{\"token\":1,\"auth_data\":2}}")
            << appLocalizations.loginFailedRetry();
    }
    void refusalMessages()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        // The login route answers with the row's body as HTTP 200.
        panel().setRoute("POST", QStringLiteral("/api/v1/passport/auth/login"), Reply(200, body));
        signIn(FakePanel::kEmail, FakePanel::kPassword);
        QCOMPARE(m_login->state(), (LoginState{false, shown}));
        QVERIFY(m_account->store.secrets->secrets().isEmpty());
        QVERIFY(!m_host->token);
    }

    void emailTrimmedPasswordAsTyped()
    {
        const QString password = QStringLiteral(" demo-password ");
        // submit returns nullopt when the form passes and does not wait for the sign-in, so the
        // test polls isLoading before reading the request log.
        QCOMPARE(m_login->submit(m_form.get(), QStringLiteral("  demo@ovra.test "), password,
                                 false),
                 std::nullopt);
        QTRY_VERIFY(!m_login->isLoading());
        const auto sent = panel().requestsTo(QStringLiteral("/api/v1/passport/auth/login"));
        QCOMPARE(sent.size(), 1);
        // Blanks are trimmed from the email but kept in the password.
        QCOMPARE(bodyText(sent.first(), "email"), FakePanel::kEmail);
        QCOMPARE(bodyText(sent.first(), "password"), password);
    }

    void submitChecksTheEmailAndIgnoresASecondSubmit()
    {
        // Field errors come back as AppLocalizations member pointers and are compared by which
        // text method they name.
        QCOMPARE(m_login->submit(m_form.get(), QStringLiteral("  "), QString(), false),
                 std::optional<FieldMessage>(&AppLocalizations::loginEmailRequired));
        // An address without a top-level part is refused by the form, so the panel is never asked.
        QCOMPARE(m_login->submit(m_form.get(), QStringLiteral("demo@ovra"), QString(), false),
                 std::optional<FieldMessage>(&AppLocalizations::loginEmailInvalid));
        QVERIFY(panel().requestsTo(QStringLiteral("/api/v1/passport/auth/login")).isEmpty());

        // An empty password passes the form and is sent; a second submit while it runs is not.
        panel().setRoute(
            "POST", QStringLiteral("/api/v1/passport/auth/login"),
            Reply::failure(400, QStringLiteral("no")).withDelay(std::chrono::milliseconds(200)));
        QCOMPARE(m_login->submit(m_form.get(), FakePanel::kEmail, QString(), false), std::nullopt);
        QVERIFY(m_login->isLoading());
        QCOMPARE(m_login->submit(m_form.get(), FakePanel::kEmail, QString(), false), std::nullopt);
        QTRY_VERIFY(!m_login->isLoading());
        const auto sent = panel().requestsTo(QStringLiteral("/api/v1/passport/auth/login"));
        QCOMPARE(sent.size(), 1);
        // The empty password is sent as an empty string, not left out of the body.
        QCOMPARE(bodyText(sent.first(), "password"), QString());
    }

    void rememberedEmail()
    {
        // loadRemembered removes an old stored password and yields empty text when no email is
        // stored.
        awaitTask(prefs().saveStringByKey(panel_keys::rememberedPassword, QStringLiteral("old")));
        QCOMPARE(awaitTask(m_login->loadRemembered()), QString());
        QCOMPARE(stored(panel_keys::rememberedPassword), std::nullopt);

        // With remember ticked, the email is stored even though this sign-in fails.
        signIn(FakePanel::kEmail, QStringLiteral("wrong"), true);
        QCOMPARE(stored(panel_keys::rememberedEmail), std::optional<QString>(FakePanel::kEmail));
        QCOMPARE(awaitTask(m_login->loadRemembered()), FakePanel::kEmail);
        // Unticked: forgotten, even though this sign-in fails too.
        signIn(FakePanel::kEmail, QStringLiteral("wrong"), false);
        QCOMPARE(stored(panel_keys::rememberedEmail), std::nullopt);
        // The typed password never reaches the settings file.
        QVERIFY(!m_account->store.fileBytes().contains("wrong"));
    }

    void accountInformationFailureStopsAfterTheTokens()
    {
        // The login succeeds, but the user-info fetch gets HTTP 500.
        panel().setRoute("GET", QStringLiteral("/api/v1/user/info"), Reply(500, "oops"));
        signIn(FakePanel::kEmail, FakePanel::kPassword);
        QCOMPARE(m_login->state(), (LoginState{false, appLocalizations.loginFailedRetry()}));
        // The access token stays stored and the host keeps it. The subscription is never
        // requested, and no page opens.
        QVERIFY(secretsHold(FakePanel::kAccessToken));
        QCOMPARE(m_host->token, std::optional<QString>(FakePanel::kAccessToken));
        QVERIFY(panel().requestsTo(QStringLiteral("/api/v1/user/getSubscribe")).isEmpty());
        QVERIFY(m_host->pages.isEmpty());
    }

    void noSubscriptionAsksToSignInAgainAndShowsThePlans()
    {
        panel().setRoute("GET", QStringLiteral("/api/v1/user/getSubscribe"), Reply(502, "down"));
        signIn(FakePanel::kEmail, FakePanel::kPassword);
        // The prompt is the only message. No profile is added, yet the purchase page still opens.
        QCOMPARE(m_host->prompts, QStringList{appLocalizations.loginSubscriptionSyncFailed()});
        QCOMPARE(m_host->autoAdds, 0);
        QCOMPARE(m_host->pages, QList<PageLabel>{PageLabel::purchase});
        QCOMPARE(m_login->state(), LoginState{});
    }

    void aFormGoneMeanwhileSeesNothing()
    {
        panel().setRoute("POST", QStringLiteral("/api/v1/passport/auth/login"),
                         Reply::failure(400, QStringLiteral("no")));
        // With the form gone, m_form.get() is null, so the sign-in has no form to report its
        // refusal to.
        m_form.reset();
        signIn(FakePanel::kEmail, FakePanel::kPassword);
        // The state stays as the sign-in left it; the next form resets it.
        QVERIFY(m_login->isLoading());
        m_login->resetIfSignedOut();
        QCOMPARE(m_login->state(), LoginState{});
    }

    // ---- registration ---------------------------------------------------------------------

    void registrationRules_data()
    {
        QTest::addColumn<QStringList>("whitelist");
        QTest::addColumn<int>("inviteForce");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("invite");
        QTest::addColumn<QStringList>("fieldErrors");
        QTest::addColumn<QString>("sentEmail");

        // Registration needs at least eight characters, and blanks count as typed: seven is
        // refused, while seven plus a space passes.
        const QString tooShort = appLocalizations.registerPasswordTooShort();
        const QString inviteNeeded = appLocalizations.registerInviteCodeRequired();
        QTest::newRow("built-in suffixes")
            << QStringList() << 0 << "new.user" << "long-enough" << "" << QStringList()
            << "new.user@gmail.com";
        QTest::newRow("whitelist of one")
            << QStringList{"ovra.test"} << 0 << "new.user" << "long-enough" << ""
            << QStringList() << "new.user@ovra.test";
        QTest::newRow("seven characters") << QStringList() << 0 << "new.user" << "1234567" << ""
                                          << QStringList{tooShort} << "";
        QTest::newRow("eight ending in a space")
            << QStringList() << 0 << "new.user" << "1234567 " << "" << QStringList()
            << "new.user@gmail.com";
        QTest::newRow("forced invite missing") << QStringList() << 1 << "new.user"
                                               << "long-enough" << "" << QStringList{inviteNeeded}
                                               << "";
        // Blanks around the prefix and the invite code are trimmed before sending.
        QTest::newRow("forced invite given") << QStringList() << 1 << " new.user "
                                             << "long-enough" << " DEMOINVITE " << QStringList()
                                             << "new.user@gmail.com";
        QTest::newRow("empty prefix")
            << QStringList() << 0 << "" << "long-enough" << ""
            << QStringList{appLocalizations.registerEmailPrefixRequired()} << "";
        // A prefix of blanks passes the form's check but is trimmed to nothing, so only the suffix
        // is sent as the email.
        QTest::newRow("prefix of spaces")
            << QStringList() << 0 << "   " << "long-enough" << "" << QStringList() << "@gmail.com";
    }
    void registrationRules()
    {
        QFETCH(QStringList, whitelist);
        QFETCH(int, inviteForce);
        QFETCH(QString, prefix);
        QFETCH(QString, password);
        QFETCH(QString, invite);
        QFETCH(QStringList, fieldErrors);
        QFETCH(QString, sentEmail);
        Json list = Json::array();
        for (const QString &entry : whitelist)
            list.push_back(entry.toStdString());
        // The panel's guest config decides the suffix list and whether an invite is forced. The
        // model loads it asynchronously, hence the QTRY wait.
        panel().guestConfig["email_whitelist_suffix"] = list;
        panel().guestConfig["is_invite_force"] = inviteForce;

        GuestConfigProvider config;
        RegisterViewModel model(config);
        QTRY_VERIFY(model.isConfigLoaded());
        // With a whitelist, the expected suffixes are just '@' plus its first entry. An empty
        // whitelist falls back to the built-in list.
        const QStringList suffixes =
            whitelist.isEmpty() ? RegisterViewModel::builtInSuffixes()
                                : QStringList{QLatin1Char('@') + whitelist.first()};
        QCOMPARE(model.suffixes(), suffixes);
        QCOMPARE(model.selectedSuffix(), suffixes.first());
        QCOMPARE(model.isInviteRequired(), inviteForce == 1);

        QSignalSpy succeeded(&model, &RegisterViewModel::succeeded);
        QSignalSpy failed(&model, &RegisterViewModel::failed);
        const RegisterViewModel::Errors errors = model.submit(prefix, password, invite);
        QStringList shown;
        for (const auto &error : {errors.emailPrefix, errors.password, errors.inviteCode})
            if (error)
                shown << (appLocalizations.**error)();
        QCOMPARE(shown, fieldErrors);
        const auto requests = [this] {
            return panel().requestsTo(QStringLiteral("/api/v1/passport/auth/register"));
        };
        // A field error stops the submit before any request is sent.
        if (!fieldErrors.isEmpty()) {
            QVERIFY(requests().isEmpty());
            return;
        }
        // Waits until exactly one of succeeded or failed has fired.
        QTRY_COMPARE(succeeded.count() + failed.count(), 1);
        QCOMPARE(requests().size(), 1);
        QCOMPARE(bodyText(requests().first(), "email"), sentEmail);
        // Sent exactly as typed, so the same text signs in later.
        QCOMPARE(bodyText(requests().first(), "password"), password);
        QCOMPARE(bodyText(requests().first(), "invite_code"), invite.trimmed());
        // The email code is sent as an empty string.
        QCOMPARE(bodyText(requests().first(), "email_code"), QString());
        QVERIFY(!model.isBusy());
        if (sentEmail.startsWith(u'@')) {
            // The demo panel refuses an address without a local part.
            QCOMPARE(failed.count(), 1);
            return;
        }
        QCOMPARE(succeeded.count(), 1);
        QCOMPARE(succeeded.first().first().toString(), appLocalizations.registerSuccess());
        // The panel now holds the account, with the password exactly as typed.
        QCOMPARE(panel().accounts[sentEmail], password);
        // Nothing is signed in or stored.
        QVERIFY(m_account->store.secrets->secrets().isEmpty());
    }

    void registrationRefusals_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("shown");
        // As at sign-in, a message that still holds a backslash-u escape after JSON decoding is
        // shown decoded.
        QTest::newRow("escaped text") << Reply(200, "{\"status\":\"fail\",\"message\":\"\\\\u90ae\"}")
                                      << QStringLiteral("邮");
        // Registration, unlike the sign-in, shows a message containing an escaped quote as it is.
        QTest::newRow("not a string body") << Reply(200, "{\"status\":\"fail\",\"message\":\"a\\\"b\"}")
                                           << QStringLiteral("a\"b");
        QTest::newRow("no message") << Reply(200, "{\"status\":\"fail\"}")
                                    << appLocalizations.registerFailed();
        // A missing message gives the plain failure text; a message that is a number gives the
        // retry text.
        QTest::newRow("message not a text") << Reply(200, "{\"status\":\"fail\",\"message\":5}")
                                            << appLocalizations.registerFailedRetry();
        // For an HTTP error the reply's message is shown, unless it is only blanks.
        QTest::newRow("http error") << Reply::failure(500, QStringLiteral("Email already exists"))
                                    << QStringLiteral("Email already exists");
        QTest::newRow("http error, blank") << Reply::failure(500, QStringLiteral("  "))
                                           << appLocalizations.registerFailedRetry();
    }
    void registrationRefusals()
    {
        QFETCH(Reply, reply);
        QFETCH(QString, shown);
        panel().setRoute("POST", QStringLiteral("/api/v1/passport/auth/register"), reply);
        GuestConfigProvider config;
        RegisterViewModel model(config);
        QTRY_VERIFY(model.isConfigLoaded());
        QSignalSpy failed(&model, &RegisterViewModel::failed);
        // These inputs pass the form, so submit reports no field errors and the request goes out.
        QVERIFY(model.submit(QStringLiteral("x"), QStringLiteral("long-enough"), {}).ok());
        QTRY_COMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().toString(), shown);
        QVERIFY(!model.isBusy());
    }

    void guestConfigFailureUsesTheBuiltInRulesAndIsAskedOnce()
    {
        // The guest config request fails with HTTP 500.
        panel().setRoute("GET", QStringLiteral("/api/v1/guest/comm/config"), Reply(500, "x"));
        GuestConfigProvider config;
        {
            RegisterViewModel first(config);
            QTRY_VERIFY(first.isConfigLoaded());
            QCOMPARE(first.suffixes(), RegisterViewModel::builtInSuffixes());
            QVERIFY(!first.isInviteRequired());
        }
        // The same provider is reused. The second model is loaded at once, with no QTRY wait, and
        // the panel was asked only once, so even a failed load is kept.
        RegisterViewModel second(config);
        QVERIFY(second.isConfigLoaded());
        QCOMPARE(panel().requestsTo(QStringLiteral("/api/v1/guest/comm/config")).size(), 1);
    }

    // ---- password reset -------------------------------------------------------------------

    void sendCodeNeedsAValidAddress_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("empty") << "" << false;
        // The rows refuse an address with a missing or one-letter top-level part; blanks around a
        // valid address are ignored.
        QTest::newRow("no top-level part") << "demo@ovra" << false;
        QTest::newRow("one-letter top level") << "demo@ovra.t" << false;
        QTest::newRow("valid") << "demo@ovra.test" << true;
        QTest::newRow("valid with blanks") << " demo@ovra.test " << true;
    }
    void sendCodeNeedsAValidAddress()
    {
        QFETCH(QString, email);
        QFETCH(bool, enabled);
        ForgetPasswordViewModel model;
        model.setEmail(email);
        QCOMPARE(model.canSendCode(), enabled);
    }

    void countdownRunsSixtyToOneOnScaledTime()
    {
        ForgetPasswordViewModel model;
        model.setEmail(QStringLiteral(" demo@ovra.test "));
        QStringList labels;
        // Only new texts are kept, so repeated changed signals with the same label add nothing.
        connect(&model, &ForgetPasswordViewModel::changed, this, [&] {
            if (labels.isEmpty() || labels.last() != model.sendButtonText())
                labels << model.sendButtonText();
        });
        // This is checked when the panel receives the request: the countdown has already started,
        // so sending is on and the button is off.
        connect(&panel(), &FakePanel::requestReceived, this, [&] {
            // Already counting (and disabled) while the request runs.
            QVERIFY(model.isSending());
            QVERIFY(!model.canSendCode());
        });
        sendCodeWithFastCountdown(panel(), model);

        QStringList expected;
        // Sixty labels, counting 60 down to 1, then the send-code text once the countdown ends.
        for (int left = 60; left >= 1; --left)
            expected << appLocalizations.forgetPwdCountdownSeconds(left);
        expected << appLocalizations.forgetPwdSendCode();
        QVERIFY2(labels == expected, qPrintable(labels.join(u'|')));
        QCOMPARE(model.countdown(), 0);
        QVERIFY(model.canSendCode());
        const auto sent =
            panel().requestsTo(QStringLiteral("/api/v1/passport/comm/sendEmailVerify"));
        QCOMPARE(sent.size(), 1);
        // The blanks typed around the address are trimmed before sending.
        QCOMPARE(bodyText(sent.first(), "email"), FakePanel::kEmail);
    }

    void failedSendsEndAtOnce_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("shown");
        // A fail status with a message, or an HTTP error with one, shows that message. Otherwise,
        // including an HTML reply that is not JSON, the retry text is shown.
        QTest::newRow("fail with message")
            << Reply(200, "{\"status\":\"fail\",\"message\":\"Too many requests\"}")
            << QStringLiteral("Too many requests");
        QTest::newRow("fail without message") << Reply(200, "{\"status\":\"fail\"}")
                                              << appLocalizations.forgetPwdCodeSendFailedRetry();
        QTest::newRow("http error") << Reply::failure(500, QStringLiteral("Mail server down"))
                                    << QStringLiteral("Mail server down");
        QTest::newRow("not json") << Reply(200, "<html>", "text/html")
                                  << appLocalizations.forgetPwdCodeSendFailedRetry();
    }
    void failedSendsEndAtOnce()
    {
        QFETCH(Reply, reply);
        QFETCH(QString, shown);
        panel().setRoute("POST", QStringLiteral("/api/v1/passport/comm/sendEmailVerify"), reply);
        ForgetPasswordViewModel model;
        model.setEmail(FakePanel::kEmail);
        // The send ends with an error, and the countdown is back at 60 with the send-code label
        // instead of running on.
        const std::exception_ptr error = errorOf(model.sendVerificationCode());
        QVERIFY(error);
        QVERIFY(!model.isSending());
        QCOMPARE(model.countdown(), 60);
        QCOMPARE(model.sendButtonText(), appLocalizations.forgetPwdSendCode());
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &e) {
            // refusalToMessage turns the error into the shown text, using the given retry text
            // when the error carries nothing to show.
            QCOMPARE(refusalToMessage(e, appLocalizations.forgetPwdCodeSendFailedRetry()), shown);
        }
    }

    void resetValidation_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("errors");
        // The code " " counts as empty, so the code is checked after trimming.
        QTest::newRow("all empty")
            << "" << " " << ""
            << QStringList{appLocalizations.forgetPwdEmailRequired(),
                           appLocalizations.forgetPwdEmailCodeRequired(),
                           appLocalizations.forgetPwdPasswordTooShort()};
        QTest::newRow("invalid address")
            << "demo@ovra" << "123456" << "secret"
            << QStringList{appLocalizations.forgetPwdEmailInvalid()};
        // The reset needs at least six characters, and blanks count as typed.
        QTest::newRow("five characters")
            << "demo@ovra.test" << "123456" << "12345"
            << QStringList{appLocalizations.forgetPwdPasswordTooShort()};
        // Sent as typed, so the blanks count.
        QTest::newRow("five characters with blanks")
            << "demo@ovra.test" << "123456" << " 12345 " << QStringList();
        QTest::newRow("six characters") << "demo@ovra.test" << "123456" << "123456"
                                        << QStringList();
    }
    void resetValidation()
    {
        QFETCH(QString, email);
        QFETCH(QString, code);
        QFETCH(QString, password);
        QFETCH(QStringList, errors);
        ForgetPasswordViewModel model;
        model.setEmail(email);
        model.setCode(code);
        model.setNewPassword(password);
        const ForgetPasswordViewModel::Errors found = model.validate();
        QStringList shown;
        for (const auto &error : {found.email, found.code, found.newPassword})
            if (error)
                shown << (appLocalizations.**error)();
        QCOMPARE(shown, errors);
    }

    void resetChangesThePasswordOnlyOnSuccess()
    {
        ForgetPasswordViewModel model;
        model.setEmail(FakePanel::kEmail);
        const QString code = QStringLiteral("314159");
        // The panel accepts this code for the demo email.
        panel().verificationCodes[FakePanel::kEmail] = code;

        // A wrong code: the panel refuses, the page's model keeps its texts.
        model.setCode(QStringLiteral("000000"));
        model.setNewPassword(QStringLiteral(" new secret "));
        QVERIFY(errorOf(model.resetPassword()));
        QVERIFY(!model.isBusy());
        // After a refusal, the typed new password, blanks included, stays in the model.
        QCOMPARE(model.newPassword(), QStringLiteral(" new secret "));
        QCOMPARE(panel().accounts[FakePanel::kEmail], FakePanel::kPassword);

        // {"status":"fail"} with HTTP 200 is no success either.
        panel().queueReply("POST", QStringLiteral("/api/v1/passport/auth/forget"),
                           Reply(200, "{\"status\":\"fail\"}"));
        // The blanks around the code are trimmed before sending, as the last request's email_code
        // shows.
        model.setCode(QStringLiteral(" ") + code + QStringLiteral(" "));
        const std::exception_ptr refused = errorOf(model.resetPassword());
        QVERIFY(refused);
        try {
            std::rethrow_exception(refused);
        } catch (const std::exception &e) {
            // With no message in the reply, the fallback text is what is shown.
            QCOMPARE(refusalToMessage(e, appLocalizations.forgetPwdResetFailedRetry()),
                     appLocalizations.forgetPwdResetFailedRetry());
        }
        QCOMPARE(panel().accounts[FakePanel::kEmail], FakePanel::kPassword);

        // The queued reply answered only the previous call, so this call reaches the panel's own
        // handling and succeeds.
        awaitTask(model.resetPassword());
        QVERIFY(!model.isBusy());
        const auto sent = panel().requestsTo(QStringLiteral("/api/v1/passport/auth/forget"));
        QCOMPARE(bodyText(sent.last(), "email_code"), code);
        // The panel stores the new password with its blanks.
        QCOMPARE(panel().accounts[FakePanel::kEmail], QStringLiteral(" new secret "));

        // The new password, as typed, signs in.
        signIn(FakePanel::kEmail, QStringLiteral(" new secret "));
        QCOMPARE(m_host->token, std::optional<QString>(FakePanel::kAccessToken));
    }
};

QTEST_GUILESS_MAIN(TestAccountForms)
#include "tst_account_forms.moc"
