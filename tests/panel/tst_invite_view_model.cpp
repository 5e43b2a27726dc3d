/*
 * Tests InviteViewModel against a SignedInSession, which pairs a FakePanel with a
 * FakeAccountSession, and against the fake share facility. init builds the session and keeps raw
 * pointers to its panel and session; these are valid only until cleanup resets the owner. Most
 * tests await start() and then read the view state, the code and the texts. The helpers count the
 * panel's requests by path and read or seed the invite JSON cached in preferences under
 * panel_keys::userInvite. The tests cover loading, generating a missing code, failure and retry,
 * falling back to the cache, a missing token, saving and sharing the QR picture, and choosing the
 * desktop folder.
 */
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "fakes/fake_account_session.h"
#include "fakes/fake_panel.h"
#include "panel/http_service.h"
#include "viewmodel/account/invite_view_model.h"
#include "panel/panel_keys.h"
#include "panel/support/panel_test.h"
#include "panel/support/signed_in_session.h"
#include "platform/fakes/fake_platform.h"
#include "platform/user_share.h"
#include "services/preferences.h"

using namespace ovra;
using namespace ovra::test;
using Reply = FakePanel::Reply;
using View = InviteViewModel::View;

namespace {

// Collects the first argument of each captured message signal as text, in the order they were
// emitted.
QStringList inviteMessages(const QSignalSpy &spy)
{
    QStringList out;
    for (const auto &args : spy)
        out << args.at(0).toString();
    return out;
}

// A function-local static lets isExistingFolder, a plain function with no captures, see the
// current row's folders. Each data row overwrites it, and it lasts for the whole process.
QStringList &existingFolders()
{
    static QStringList folders;
    return folders;
}

// The existence check passed to chooseDesktopDirectory. It is an exact, case-sensitive string
// match against the row's folder list.
bool isExistingFolder(const QString &path)
{
    return existingFolders().contains(path);
}

} // namespace

// The invitations page against the scripted panel and the fake share facility.
class TestInviteViewModel : public QObject
{
    Q_OBJECT

private:
    // Owns the panel and the session; m_panel and m_session point into it and dangle once it is
    // reset.
    std::unique_ptr<SignedInSession> m_signedIn;
    FakePanel *m_panel = nullptr;
    FakeAccountSession *m_session = nullptr;

    // How many requests the panel logged for path.
    int requests(const QString &path) const { return m_panel->requestsTo(path).size(); }
    // The cached invitation JSON, or an empty optional when nothing was stored.
    std::optional<QString> stored() const
    {
        return awaitTask(m_session->preferences().getStringByKey(panel_keys::userInvite));
    }
    // Seeds the cache before a view model exists, so that start() can find it.
    void cache(const QString &text)
    {
        awaitTask(m_session->preferences().saveStringByKey(panel_keys::userInvite, text));
    }

private slots:
    void init()
    {
        m_signedIn = std::make_unique<SignedInSession>();
        m_panel = m_signedIn->panel.get();
        m_session = m_signedIn->session.get();
    }
    void cleanup() { m_signedIn.reset(); }

    void showsTheFirstCodeWithItsLinkAndStatistics()
    {
        // Adds a second code after the demo one; only the first code, DEMOINVITE, may appear in
        // the view or the invitation text.
        m_panel->inviteData["codes"].push_back(FakePanel::Json::object({{"user_id", 1},
                                                                        {"code", "SECOND"},
                                                                        {"pv", 0},
                                                                        {"status", 0},
                                                                        {"created_at", 1},
                                                                        {"updated_at", 1}}));
        InviteViewModel vm(*m_session);
        // The view model reports loading from the moment it is built until start() completes.
        QCOMPARE(vm.view(), View::loading);
        awaitTask(vm.start());
        QCOMPARE(vm.view(), View::content);
        QCOMPARE(vm.code(), QStringLiteral("DEMOINVITE"));
        QCOMPARE(vm.link(), QStringLiteral("https://site.ovra.test/#/register?code=DEMOINVITE"));
        // invitedCount shows the first stat entry as text; the cached case below, with stat [4,
        // ...], shows "4".
        QCOMPARE(vm.invitedCount(), QStringLiteral("2"));
        QCOMPARE(vm.totalCommission(), QStringLiteral("¥15"));
        QVERIFY(vm.invitationText().contains(QLatin1String("DEMOINVITE")));
        QVERIFY(!vm.invitationText().contains(QLatin1String("SECOND")));
        // A successful fetch also writes the answer into the cache.
        QVERIFY(stored().value_or(QString()).contains(QLatin1String("DEMOINVITE")));
    }

    void accountWithoutCodeGetsOneGenerated()
    {
        m_panel->inviteData["codes"] = FakePanel::Json::array();
        InviteViewModel vm(*m_session);
        awaitTask(vm.start());
        QCOMPARE(vm.view(), View::content);
        QVERIFY(vm.code().startsWith(QLatin1String("DEMO4")));
        // Two fetches and one save: the first fetch finds no code, the save asks the panel for
        // one, and the second fetch reads the generated code back.
        QCOMPARE(requests(QStringLiteral("/api/v1/user/invite/fetch")), 2);
        QCOMPARE(requests(QStringLiteral("/api/v1/user/invite/save")), 1);
        QVERIFY(stored().value_or(QString()).contains(vm.code()));
    }

    void unusableAnswersBringTheFailureViewAndRetryTriesAgain()
    {
        // A 200 answer without codes or stat is unusable.
        m_panel->setRoute("GET", "/api/v1/user/invite/fetch",
                          Reply::json(FakePanel::Json::parse(R"({"status":"fail"})")));
        InviteViewModel vm(*m_session);
        QSignalSpy messages(&vm, &InviteViewModel::message);
        awaitTask(vm.start());
        QCOMPARE(vm.view(), View::failed);
        // One start() made two fetch requests before it settled on the failure view.
        QCOMPARE(requests(QStringLiteral("/api/v1/user/invite/fetch")), 2);
        // Nothing from an unusable answer reaches the cache.
        QVERIFY(!stored());

        m_panel->clearRoutes();
        // retry switches back to loading at once, before its task is awaited.
        auto retrying = vm.retry();
        QCOMPARE(vm.view(), View::loading);
        awaitTask(std::move(retrying));
        QCOMPARE(vm.view(), View::content);
        // Neither the failure nor the retry emitted a message; the failure shows only through the
        // view.
        QVERIFY(messages.isEmpty());
    }

    void cachedDataStaysWhenThePanelIsDown()
    {
        cache(QStringLiteral(R"({"codes":[{"user_id":1,"code":"CACHED1","pv":0,"status":0,)"
                             R"("created_at":1,"updated_at":1}],"stat":[4,800,0,0,0]})"));
        // Both panel routes fail with 503, so only the cache can supply the code and the counts.
        m_panel->setRoute("GET", "/api/v1/user/invite/fetch",
                          Reply::failure(503, QStringLiteral("down")));
        m_panel->setRoute("GET", "/api/v1/user/invite/save",
                          Reply::failure(503, QStringLiteral("down")));
        InviteViewModel vm(*m_session);
        QSignalSpy messages(&vm, &InviteViewModel::message);
        awaitTask(vm.start());
        QCOMPARE(vm.view(), View::content);
        QCOMPARE(vm.code(), QStringLiteral("CACHED1"));
        QCOMPARE(vm.invitedCount(), QStringLiteral("4"));
        // A down panel with a usable cache stays silent rather than showing an error.
        QVERIFY(messages.isEmpty());
    }

    void unusableCacheIsIgnored_data()
    {
        QTest::addColumn<QString>("cached");
        // The padded empty list parses but holds no code; the second row does not parse at all.
        QTest::newRow("empty list") << " [] ";
        QTest::newRow("not JSON") << "{codes:";
    }
    void unusableCacheIsIgnored()
    {
        QFETCH(QString, cached);
        cache(cached);
        // The fetch is parked until releaseHeld, so the state can be checked while the request is
        // still pending.
        m_panel->setRoute("GET", "/api/v1/user/invite/fetch", Reply::held());
        InviteViewModel vm(*m_session);
        auto starting = vm.start();
        // Spins the event loop until the fetch has actually reached the panel.
        QTRY_COMPARE(requests(QStringLiteral("/api/v1/user/invite/fetch")), 1);
        // An unusable cache does not switch the view to content while the fetch is pending.
        QCOMPARE(vm.view(), View::loading);
        m_panel->releaseHeld(); // 503 with nothing usable cached: the failure view
        awaitTask(std::move(starting));
        QCOMPARE(vm.view(), View::failed);
    }

    // Signed in, but the access token did not outlast the last run (no keyring): nothing can
    // come from the panel, so the page asks to sign in again instead of spinning.
    void withoutTokenItAsksToSignInAgain()
    {
        m_session->token.reset();
        InviteViewModel vm(*m_session);
        awaitTask(vm.start());
        QCOMPARE(vm.view(), View::signInAgain);
        // Without a token, no request is sent at all.
        QVERIFY(m_panel->log().isEmpty());

        // signInAgain logs out and then opens sign-in, once each.
        vm.signInAgain();
        QCOMPARE(m_session->logoutCalls, 1);
        QVERIFY(!m_session->isLoggedIn());
        QCOMPARE(m_session->openSignInCalls, 1);
    }

    void cachedCodeShowsWithoutToken()
    {
        cache(QStringLiteral(R"({"codes":[{"user_id":1,"code":"KEPT","pv":0,"status":0,)"
                             R"("created_at":1,"updated_at":1}],"stat":[1,100,0,0,0]})"));
        m_session->token.reset();
        InviteViewModel vm(*m_session);
        awaitTask(vm.start());
        // The cache alone is enough without a token: the view shows content instead of
        // signInAgain.
        QCOMPARE(vm.view(), View::content);
        QCOMPARE(vm.code(), QStringLiteral("KEPT"));
    }

    void savingWritesThePictureIntoTheDesktopFolder()
    {
        // Installs the fake share facility for this scope; share exposes desktop, failure and the
        // recorded shares.
        fake::ScopedUserShare share;
        QTemporaryDir desktop;
        // A temporary directory stands as the desktop, so the written file is removed along with
        // it.
        share->desktop = desktop.path();
        InviteViewModel vm(*m_session);
        QSignalSpy messages(&vm, &InviteViewModel::message);
        // Exactly 17 bytes, compared byte for byte after the round trip through the file.
        const QByteArray png("\x89PNG\r\n\x1a\n-picture-", 17);

        // Returns the path it wrote; the second half shows that a failure gives an empty path.
        const QString path = vm.saveQrPicture(png);
        QCOMPARE(QFileInfo(path).dir().path(), desktop.path());
        QVERIFY(QFileInfo(path).fileName().startsWith(QLatin1String("qr_code_")));
        QVERIFY(path.endsWith(QLatin1String(".png")));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), png);
        // The success message shows the path with native separators.
        QCOMPARE(inviteMessages(messages), QStringList{QStringLiteral("QR code saved to: ") +
                                                       QDir::toNativeSeparators(path)});

        // Setting failure makes the fake facility fail, which is reported with a fixed message.
        share->failure = QStringLiteral("no folder");
        QVERIFY(vm.saveQrPicture(png).isEmpty());
        QCOMPARE(inviteMessages(messages).last(), QStringLiteral("Failed to save the QR code"));
    }

    void sharingHandsAFileAndTheTextOver()
    {
        fake::ScopedUserShare share;
        m_panel->clearLog();
        InviteViewModel vm(*m_session);
        awaitTask(vm.start());
        QSignalSpy messages(&vm, &InviteViewModel::message);
        // Writes the bytes to a file and hands that file, with a fixed caption, to the share
        // facility.
        vm.shareQrPicture(QByteArray("png-bytes"));
        QCOMPARE(share->shares.size(), 1);
        QCOMPARE(share->shares[0].text, QStringLiteral("My invitation QR code"));
        QCOMPARE(share->shares[0].files.size(), 1);
        QFile file(share->shares[0].files[0]);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("png-bytes"));
        // The shared file is left behind by the view model, so the test removes it.
        file.remove();

        vm.shareInvitationText();
        QCOMPARE(share->shares.size(), 2);
        QCOMPARE(share->shares[1].subject, QStringLiteral("VPN Invitation"));
        // The text share carries the subject and the whole invitation text.
        QCOMPARE(share->shares[1].text, vm.invitationText());
        QVERIFY(messages.isEmpty());

        // A share failure is reported through a message and not thrown.
        share->failure = QStringLiteral("cannot share files");
        vm.shareQrPicture(QByteArray("png-bytes"));
        QCOMPARE(inviteMessages(messages),
                 QStringList{QStringLiteral("Failed to share the QR code")});
    }

    void desktopFolderChoice_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QString>("chosen");
        const QString docs = QStringLiteral("C:\\Users\\ana\\Documents");
        // The Desktop folder is chosen only when it is exactly the profile's Desktop and exists.
        // In the second row only a Desktop elsewhere exists, so Documents wins. In the third row
        // an empty profile yields "\Desktop", which exists, yet Documents is still chosen.
        QTest::newRow("profile with its Desktop")
            << "C:\\Users\\ana" << QStringList{"C:\\Users\\ana\\Desktop"}
            << "C:\\Users\\ana\\Desktop";
        QTest::newRow("Desktop redirected elsewhere")
            << "C:\\Users\\ana" << QStringList{"D:\\Cloud\\Desktop"} << docs;
        QTest::newRow("no profile variable") << "" << QStringList{"\\Desktop"} << docs;
    }
    void desktopFolderChoice()
    {
        QFETCH(QString, profile);
        QFETCH(QStringList, folders);
        // Set before the call, since isExistingFolder reads it.
        existingFolders() = folders;
        QTEST(chooseDesktopDirectory(profile, QStringLiteral("C:\\Users\\ana\\Documents"),
                                     &isExistingFolder),
              "chosen");
    }
};

QTEST_GUILESS_MAIN(TestInviteViewModel)
#include "tst_invite_view_model.moc"
