/*
 * Runs the account forms against a real demo panel process instead of a scripted fake.
 * initTestCase starts the process, reads the first line it prints to find the local address, and
 * every test then points the panel addresses at it. The process prints a line for each account
 * event. The tests poll that output to learn when a registration or password change has happened,
 * and to pick up the verification code. Closing the process's standard input at the end lets it
 * exit, and cleanup resets the panel between tests.
 */
#include <QTest>

#include <memory>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>

#include "app/app_controller.h"
#include "l10n/app_localizations.h"
#include "panel/account_state.h"
#include "viewmodel/account/forget_password_view_model.h"
#include "viewmodel/account/login_view_model.h"
#include "viewmodel/account/register_view_model.h"
#include "panel/support/account_fixture.h"
#include "services/deployment_settings.h"
#include "support/test_support.h"

// The account forms against the demo panel executable that scripts/run.sh starts: a new account
// registers and signs in; a forgotten password is reset with the code the panel prints, and the
// new password signs in.

using namespace ovra;
using namespace ovra::test;

class TestAccountStandin : public QObject
{
    Q_OBJECT

private:
    // The demo panel child process. It is started once for the whole test case and stopped by
    // closing its standard input.
    QProcess m_panel;
    QString m_base;
    // All of the panel's standard output read so far. It is kept because each read drains the
    // process buffer, and without it earlier lines would be lost to later searches.
    QString m_output;

    // Everything the panel printed so far.
    QString output()
    {
        m_output += QString::fromUtf8(m_panel.readAllStandardOutput());
        return m_output;
    }

    // Settings stores plus a login view model wired to a recording sign-in host, so a test can
    // check the token, the pages shown and the profile adds after a sign-in.
    struct Session : AccountStores
    {
        RecordingSignInHost host;
        // Built from the inherited stores, which come first, so they exist before the view model
        // takes them.
        LoginViewModel login{preferences(), userInfo, userSubscribe, host};
        QObject form;

        void signIn(const QString &email, const QString &password)
        {
            awaitTask(login.login(&form, email, password, false));
        }
    };

private slots:
    void initTestCase()
    {
        const QString program = binDir() + QStringLiteral("/ovra-panel-standin");
        if (!QFile::exists(program))
            QSKIP("the demo panel is not built");
        // --watch-stdin is passed so that closing the write channel in cleanupTestCase ends the
        // process.
        m_panel.start(program, {QStringLiteral("--watch-stdin")});
        QVERIFY2(m_panel.waitForStarted(10000), qPrintable(program));
        // Waits until at least one full line is printed. The address is parsed from the
        // accumulated output, not from a single read.
        QTRY_VERIFY_WITH_TIMEOUT(output().contains(u'\n'), 10000);
        const QRegularExpressionMatch listening =
            QRegularExpression(QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+)"))
                .match(m_output);
        QVERIFY2(listening.hasMatch(), qPrintable(m_output));
        m_base = listening.captured(1);
    }
    void init()
    {
        usePanelAddresses(m_base + QStringLiteral("/config.json"), m_base);
    }
    void cleanup() { resetPanel(); }
    void cleanupTestCase()
    {
        if (m_panel.state() == QProcess::NotRunning)
            return;
        m_panel.closeWriteChannel();
        // Relies on the closed standard input making the panel exit within ten seconds.
        QVERIFY(m_panel.waitForFinished(10000));
    }

    void registerThenSignIn()
    {
        // The blanks around the password are deliberate. The later sign-in with the trimmed text
        // must fail, which shows the password is sent as typed.
        const QString password = QStringLiteral(" walk the road ");
        GuestConfigProvider config;
        RegisterViewModel registration(config);
        QTRY_VERIFY(registration.isConfigLoaded());
        registration.selectSuffix(QStringLiteral("@outlook.com"));
        QSignalSpy succeeded(&registration, &RegisterViewModel::succeeded);
        QSignalSpy failed(&registration, &RegisterViewModel::failed);
        QVERIFY(registration.submit(QStringLiteral("walker"), password, {}).ok());
        // Waits for whichever outcome comes first, then the next line reports the failure's text
        // if it was a failure.
        QTRY_COMPARE(succeeded.count() + failed.count(), 1);
        QVERIFY2(failed.isEmpty(), failed.isEmpty() ? "" : qPrintable(failed.first().first().toString()));
        QTRY_VERIFY(output().contains(QStringLiteral("panel: registered walker@outlook.com")));

        // A second registration of the same address is refused with the panel's text.
        QVERIFY(registration.submit(QStringLiteral("walker"), password, {}).ok());
        QTRY_COMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().toString(), QStringLiteral("Email already exists"));

        Session session;
        // The trimmed password: rejected, with an error message and no token.
        session.signIn(QStringLiteral("walker@outlook.com"), QStringLiteral("walk the road"));
        QVERIFY(session.login.state().errorMessage);
        QVERIFY(!session.host.token);

        session.signIn(QStringLiteral("walker@outlook.com"), password);
        QCOMPARE(session.login.state(), LoginState{});
        QVERIFY(session.host.token);
        QVERIFY(session.userInfo.state().userInfo);
        QCOMPARE(session.userInfo.state().userInfo->email, QStringLiteral("walker@outlook.com"));
        // A new account's trial: its profile is added and the plans are shown.
        QCOMPARE(session.host.autoAdds, 1);
        QCOMPARE(session.host.pages, QList<PageLabel>{PageLabel::purchase});
        // The issued token must not appear in the settings file's bytes.
        QVERIFY(!session.store.fileBytes().contains(session.host.token->toUtf8()));
    }

    void resetThenSignInWithTheNewPassword()
    {
        // An account the demo panel already knows, whose old password is demo-password.
        const QString email = QStringLiteral("demo@ovra.test");
        const QString newPassword = QStringLiteral("brand-new-secret");
        ForgetPasswordViewModel reset;
        reset.setEmail(email);
        QVERIFY(reset.canSendCode());
        // The countdown is not waited for: the code arrives with the request's answer.
        auto sending = reset.sendVerificationCode();
        const QRegularExpression codeLine(
            QStringLiteral("panel: verification code for demo@ovra\\.test: (\\d{6})"));
        // The panel prints the six-digit code when the send request is answered. The test reads it
        // from the output instead of from an inbox.
        QTRY_VERIFY_WITH_TIMEOUT(codeLine.match(output()).hasMatch(), 10000);
        // Still true because the resend countdown is running; the code was taken without waiting
        // for it to end.
        QVERIFY(reset.isSending());
        const QString code = codeLine.match(m_output).captured(1);

        reset.setCode(code);
        reset.setNewPassword(newPassword);
        QVERIFY(reset.validate().ok());
        awaitTask(reset.resetPassword());
        QTRY_VERIFY(output().contains(QStringLiteral("panel: password changed for ") + email));

        Session session;
        session.signIn(email, QStringLiteral("demo-password"));
        QCOMPARE(session.login.state().errorMessage,
                 std::optional<QString>(QStringLiteral("Incorrect email or password")));
        session.signIn(email, newPassword);
        QCOMPARE(session.login.state(), LoginState{});
        QVERIFY(session.host.token);
        // An existing account goes to the dashboard, unlike the new account above, which was shown
        // the plans.
        QCOMPARE(session.host.pages, QList<PageLabel>{PageLabel::dashboard});

        // The code was used up.
        const std::exception_ptr again = errorOf(reset.resetPassword());
        QVERIFY(again);
    }
};

QTEST_GUILESS_MAIN(TestAccountStandin)
#include "tst_account_standin.moc"
