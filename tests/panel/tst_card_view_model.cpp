/*
 * Tests the recharge and gift card view model on top of a signed-in session with the scripted
 * FakePanel. Each test starts a fresh session and view model and installs a gift card confirm
 * callback that records the preview and answers with m_confirm. The tests check how a typed code
 * is normalised and routed, the messages and clear signals each outcome emits, and face value
 * parsing into cents. They also check that a failing refresh after a successful operation still
 * reports success, and the texts used for reward lines and card rows.
 */
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "fakes/fake_account_session.h"
#include "fakes/fake_panel.h"
#include "l10n/app_localizations.h"
#include "viewmodel/account/card_view_model.h"
#include "panel/http_service.h"
#include "panel/support/panel_test.h"
#include "panel/support/signed_in_session.h"

using namespace ovra;
using namespace ovra::test;
using Reply = FakePanel::Reply;

namespace {

// Collects the first argument of each emission, which is the message text, in emission order.
QStringList cardMessages(const QSignalSpy &spy)
{
    QStringList out;
    for (const auto &args : spy)
        out << args.at(0).toString();
    return out;
}

// Dumps JSON to text, so a request field can be compared with the expected value whatever its
// type.
QString cardJson(const FakePanel::Json &json)
{
    return QString::fromStdString(json.dump());
}

} // namespace

// The recharge and gift cards page against the scripted panel.
class TestCardViewModel : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SignedInSession> m_signedIn;
    // Raw pointers into m_signedIn, valid only until cleanup resets it.
    FakePanel *m_panel = nullptr;
    FakeAccountSession *m_session = nullptr;
    std::unique_ptr<CardViewModel> m_vm;
    // Every preview passed to the confirm callback, in order. It stays empty if the gift card
    // check refused the code.
    QList<GiftCardPreview> m_previews;
    // The confirm callback's answer. Tests set it to false to stop a gift card after its preview.
    bool m_confirm = true;

    int requests(const QString &path) const { return m_panel->requestsTo(path).size(); }

private slots:
    void init()
    {
        m_signedIn = std::make_unique<SignedInSession>();
        m_panel = m_signedIn->panel.get();
        m_session = m_signedIn->session.get();
        m_vm = std::make_unique<CardViewModel>(*m_session);
        m_previews.clear();
        m_confirm = true;
        // Replaces the confirm dialog with a coroutine that records the preview and answers at
        // once.
        m_vm->setConfirmGiftCard([this](GiftCardPreview preview) -> QCoro::Task<bool> {
            m_previews << preview;
            co_return m_confirm;
        });
        // Clears the requests the session made while signing in, so the request counts in each
        // test start at zero.
        m_panel->clearLog();
    }
    void cleanup()
    {
        // The view model was built over *m_session, so it is destroyed before the session it
        // refers to.
        m_vm.reset();
        m_signedIn.reset();
    }

    void codesAreSentNormalisedToTheRightKind_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("sent");
        QTest::newRow("recharge card in lower case with blanks")
            << " rcabcdefghjkmnpqrs \t"
            << "/api/v1/user/recharge-card/redeem"
            << "RCABCDEFGHJKMNPQRS";
        QTest::newRow("RC with an I is a gift card") << "RCABCDEFGHJKMNPQRI"
                                                     << "/api/v1/user/gift-card/check"
                                                     << "RCABCDEFGHJKMNPQRI";
        QTest::newRow("RC with a zero is a gift card") << "RCABCDEFGHJKMNPQR0"
                                                       << "/api/v1/user/gift-card/check"
                                                       << "RCABCDEFGHJKMNPQR0";
        QTest::newRow("RC and 15 is a gift card") << "rcabcdefghjkmnpqr"
                                                  << "/api/v1/user/gift-card/check"
                                                  << "RCABCDEFGHJKMNPQR";
        QTest::newRow("gift code") << "  giftdemo"
                                   << "/api/v1/user/gift-card/check"
                                   << "GIFTDEMO";
    }
    void codesAreSentNormalisedToTheRightKind()
    {
        QFETCH(QString, typed);
        QFETCH(QString, path);
        QFETCH(QString, sent);
        // Declining the preview keeps the gift card path to its check request, so exactly one
        // request is expected on either path.
        m_confirm = false;
        awaitTask(m_vm->redeem(typed));
        const auto seen = m_panel->requestsTo(path);
        QCOMPARE(seen.size(), 1);
        QCOMPARE(cardJson(seen[0].json()["code"]), cardJson(FakePanel::Json(sent.toStdString())));
        QVERIFY(!m_vm->redeeming());
    }

    void emptyCodeAsksForOne()
    {
        QSignalSpy messages(m_vm.get(), &CardViewModel::message);
        // A code of blanks only trims to empty and is refused before any request.
        awaitTask(m_vm->redeem(QStringLiteral("   ")));
        QCOMPARE(cardMessages(messages), QStringList{QStringLiteral("Enter a code")});
        QVERIFY(m_panel->log().isEmpty());
    }

    void rechargeCardCreditsAndRefreshesTheAccount()
    {
        QSignalSpy messages(m_vm.get(), &CardViewModel::message);
        QSignalSpy cleared(m_vm.get(), &CardViewModel::codeCleared);
        awaitTask(m_vm->redeem(QStringLiteral("RCABCDEFGHJKMNPQRS")));
        QCOMPARE(cardMessages(messages),
                 QStringList{QStringLiteral("Redeemed — ¥50 added to your balance")});
        QCOMPARE(cleared.size(), 1);
        // A successful recharge refreshes the account once, and the refreshed balance is read from
        // that answer.
        QCOMPARE(requests(QStringLiteral("/api/v1/user/info")), 1);
        QCOMPARE(m_session->userInfo().state().userInfo->balance, 6250.0);
    }

    void giftCardPreviewsItsRewardAndRedeemsOnConfirm()
    {
        QSignalSpy messages(m_vm.get(), &CardViewModel::message);
        awaitTask(m_vm->redeem(QStringLiteral("giftdemo")));
        QCOMPARE(m_previews.size(), 1);
        QCOMPARE(m_previews[0].title(), QStringLiteral("Demo gift"));
        QCOMPARE(m_previews[0].description, QStringLiteral("Ten yuan of balance"));
        QCOMPARE(m_previews[0].rewardLines(), QStringList{QStringLiteral("Balance +¥10")});
        // After confirming, the redeem request is sent, then both user info and the subscription
        // are refreshed, one request each.
        QCOMPARE(requests(QStringLiteral("/api/v1/user/gift-card/redeem")), 1);
        QCOMPARE(requests(QStringLiteral("/api/v1/user/info")), 1);
        QCOMPARE(requests(QStringLiteral("/api/v1/user/getSubscribe")), 1);
        QCOMPARE(cardMessages(messages), QStringList{QStringLiteral("Redeemed: Balance +¥10")});
        // The refreshed subscription became the profile.
        QCOMPARE(m_session->profiles.size(), 1);
    }

    void giftCardDeclinedAtThePreviewRedeemsNothing()
    {
        m_confirm = false;
        QSignalSpy messages(m_vm.get(), &CardViewModel::message);
        QSignalSpy cleared(m_vm.get(), &CardViewModel::codeCleared);
        awaitTask(m_vm->redeem(QStringLiteral("GIFTDEMO")));
        QCOMPARE(m_previews.size(), 1);
        QCOMPARE(requests(QStringLiteral("/api/v1/user/gift-card/redeem")), 0);
        // Declining ends quietly: no message, and the code stays in the field.
        QVERIFY(messages.isEmpty());
        QVERIFY(cleared.isEmpty());
    }

    void giftCardThatCannotBeRedeemed_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("shown");
        QTest::newRow("with a reason")
            << QByteArray(R"({"data":{"can_redeem":false,"reason":"Already used"}})")
            << "Already used";
        // A refusal without a reason falls back to the general failure text. In both rows the
        // confirm callback is never called.
        QTest::newRow("without a reason") << QByteArray(R"({"data":{"can_redeem":false}})")
                                          << "Redeem failed, please try again later";
    }
    void giftCardThatCannotBeRedeemed()
    {
        QFETCH(QByteArray, answer);
        m_panel->setRoute("POST", "/api/v1/user/gift-card/check", Reply(200, answer));
        QSignalSpy messages(m_vm.get(), &CardViewModel::message);
        awaitTask(m_vm->redeem(QStringLiteral("SOMECODE")));
        QTEST(cardMessages(messages).join(u'|'), "shown");
        QVERIFY(m_previews.isEmpty());
        QCOMPARE(requests(QStringLiteral("/api/v1/user/gift-card/redeem")), 0);
    }

    // The money has moved once the panel answered: a failing refresh after it must not turn
    // the success into a failure message.
    void refreshFailureAfterSuccessStillShowsSuccess_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("recharge card") << "recharge";
        QTest::newRow("gift card") << "gift";
        QTest::newRow("card creation") << "create";
    }
    void refreshFailureAfterSuccessStillShowsSuccess()
    {
        QFETCH(QString, operation);
        // Every refresh route fails with a 500. Creation's card list route also fails, below.
        m_panel->setRoute("GET", "/api/v1/user/info",
                          Reply::failure(500, QStringLiteral("info is down")));
        m_panel->setRoute("GET", "/api/v1/user/getSubscribe",
                          Reply::failure(500, QStringLiteral("subscribe is down")));
        if (operation == QLatin1String("create"))
            m_panel->setRoute("GET", "/api/v1/user/recharge-card/list",
                              Reply::failure(500, QStringLiteral("list is down")));
        QSignalSpy messages(m_vm.get(), &CardViewModel::message);
        QSignalSpy created(m_vm.get(), &CardViewModel::cardCreated);

        if (operation == QLatin1String("recharge")) {
            awaitTask(m_vm->redeem(QStringLiteral("RCABCDEFGHJKMNPQRS")));
            QCOMPARE(cardMessages(messages),
                     QStringList{QStringLiteral("Redeemed — ¥50 added to your balance")});
        } else if (operation == QLatin1String("gift")) {
            awaitTask(m_vm->redeem(QStringLiteral("GIFTDEMO")));
            QCOMPARE(cardMessages(messages), QStringList{QStringLiteral("Redeemed: Balance +¥10")});
        } else {
            // Creating from 5 gives an amount of 500 in the created result, and success shows in
            // the created signal rather than a message.
            awaitTask(m_vm->create(QStringLiteral("5")));
            QVERIFY2(messages.isEmpty(), qPrintable(cardMessages(messages).join(u'|')));
            QCOMPARE(created.size(), 1);
            QCOMPARE(created[0][0].value<RechargeCardCreateResult>().amount, 500);
        }
        // Both busy flags are cleared despite the failed refreshes.
        QVERIFY(!m_vm->redeeming());
        QVERIFY(!m_vm->creating());
    }

    void faceValues_data()
    {
        QTest::addColumn<QString>("typed");
        // Up to two decimals are accepted and converted to cents, for example 12.05 to 1205. Zero,
        // a third decimal, a bare leading or trailing dot, a comma, a sign or an exponent are
        // refused without a request.
        QTest::addColumn<qint64>("cents"); // -1: refused
        QTest::newRow("12") << "12" << 1200LL;
        QTest::newRow("12.5") << "12.5" << 1250LL;
        QTest::newRow("12.05") << "12.05" << 1205LL;
        QTest::newRow("blanks around") << " 3 " << 300LL;
        for (const char *refused : {"0", "0.00", "12.345", ".5", "12.", "1,5", "", "-5", "1e3"})
            QTest::newRow(refused) << QString::fromLatin1(refused) << -1LL;
    }
    void faceValues()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, cents);
        QSignalSpy messages(m_vm.get(), &CardViewModel::message);
        QSignalSpy cleared(m_vm.get(), &CardViewModel::faceValueCleared);
        awaitTask(m_vm->create(typed));
        const auto sent = m_panel->requestsTo(QStringLiteral("/api/v1/user/recharge-card/create"));
        if (cents < 0) {
            QCOMPARE(cardMessages(messages),
                     QStringList{QStringLiteral("Please enter a valid face value")});
            QCOMPARE(sent.size(), 0);
            return;
        }
        QCOMPARE(sent.size(), 1);
        // The amount is sent in cents as a JSON number.
        QCOMPARE(cardJson(sent[0].json()["amount"]), cardJson(FakePanel::Json(cents)));
        // The face value field is cleared only after a request that succeeded.
        QCOMPARE(cleared.size(), 1);
    }

    void creationAddsTheCardAndOpensItsDialog()
    {
        QSignalSpy created(m_vm.get(), &CardViewModel::cardCreated);
        awaitTask(m_vm->create(QStringLiteral("10")));
        QCOMPARE(created.size(), 1);
        const auto card = created[0][0].value<RechargeCardCreateResult>();
        QVERIFY(isRechargeCardCode(card.code));
        // The new card is appended after the one card the panel already listed.
        QCOMPARE(m_vm->cards().size(), std::size_t(2));
        QCOMPARE(m_vm->cards().back().code, card.code);
        // Taken from the balance: 12.50 - 10.
        QCOMPARE(m_vm->availableFunds(), QStringLiteral("Balance ¥2.5 · Commission ¥3"));
    }

    void creationRefusedByThePanelShowsItsText()
    {
        QSignalSpy messages(m_vm.get(), &CardViewModel::message);
        QSignalSpy cleared(m_vm.get(), &CardViewModel::faceValueCleared);
        // 999 passes the local format check, so the panel's refusal text is shown, and the field
        // is kept for correcting.
        awaitTask(m_vm->create(QStringLiteral("999"))); // above the bounds: sent, refused
        QCOMPARE(cardMessages(messages),
                 QStringList{QStringLiteral("The face value is out of bounds")});
        QVERIFY(cleared.isEmpty());
        QVERIFY(!m_vm->creating());
    }

    void disabledFeatureRefusesCreationButRedeems()
    {
        m_panel->rechargeConfig["enable"] = false;
        // Reloads so that the view model sees the disabled config before trying to create.
        awaitTask(m_vm->loadAll());
        QVERIFY(!m_vm->config().enable);
        QCOMPARE(m_vm->cards().size(), std::size_t(1));
        QSignalSpy messages(m_vm.get(), &CardViewModel::message);
        awaitTask(m_vm->create(QStringLiteral("10")));
        QCOMPARE(cardMessages(messages),
                 QStringList{QStringLiteral("The recharge card feature is not enabled")});
        QCOMPARE(requests(QStringLiteral("/api/v1/user/recharge-card/create")), 0);
        // Redeeming is still sent while creation is disabled.
        awaitTask(m_vm->redeem(QStringLiteral("RCABCDEFGHJKMNPQRS")));
        QCOMPARE(requests(QStringLiteral("/api/v1/user/recharge-card/redeem")), 1);
    }

    void failedLoadKeepsTheShownValues()
    {
        awaitTask(m_vm->loadAll());
        m_panel->setRoute("GET", "/api/v1/user/recharge-card/config",
                          Reply::failure(500, QStringLiteral("down")));
        m_panel->setRoute("GET", "/api/v1/user/recharge-card/list",
                          Reply::failure(500, QStringLiteral("down")));
        QSignalSpy messages(m_vm.get(), &CardViewModel::message);
        // A failed refresh shows no message and keeps the one loaded card.
        awaitTask(m_vm->refresh());
        QCOMPARE(m_vm->cards().size(), std::size_t(1));
        QCOMPARE(m_vm->config(), RechargeCardConfig{});
        QVERIFY(messages.isEmpty());
        QCOMPARE(m_vm->amountHint(), QStringLiteral("Face value (CNY) 1 ~ 350"));
    }

    void withoutTokenCreatingOrRedeemingAsksToSignInAgain()
    {
        // With the token gone, both actions show the session-expired notice and nothing is sent.
        m_session->token.reset();
        m_panel->clearLog();
        QSignalSpy messages(m_vm.get(), &CardViewModel::message);
        awaitTask(m_vm->create(QStringLiteral("12")));
        awaitTask(m_vm->redeem(QStringLiteral("rcab cdef ghjk lmnp")));
        QCOMPARE(messages.size(), 2);
        for (const QList<QVariant> &sent : messages)
            QCOMPARE(sent[0].toString(), appLocalizations.sessionExpiredNotice());
        QVERIFY(m_panel->log().isEmpty());
    }

    void rewardLines_data()
    {
        QTest::addColumn<QByteArray>("rewards");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("nothing") << QByteArray("{}") << QStringList{};
        // Traffic is rounded to whole gigabytes of 1073741824 bytes: 1717986918 is 1.6 and shows
        // as 2, 1288490188 is 1.2 and shows as 1.
        QTest::newRow("1,717,986,918 bytes read 2 GB")
            << QByteArray(R"({"transfer_enable":1717986918})") << QStringList{"Traffic +2 GB"};
        QTest::newRow("1,288,490,188 bytes read 1 GB")
            << QByteArray(R"({"transfer_enable":1288490188})") << QStringList{"Traffic +1 GB"};
        QTest::newRow("plan without days")
            << QByteArray(R"({"plan_id":3,"plan_validity_days":0})") << QStringList{"New plan"};
        // A balance of 550 shows as ¥5.5, and lines follow a fixed order: balance, days, traffic,
        // devices, reset, plan. A plan with no validity days shows no day count.
        QTest::newRow("every reward, in order")
            << QByteArray(R"({"plan_id":3,"plan_validity_days":30,"reset_package":true,
                "device_limit":2,"transfer_enable":10737418240,"expire_days":7,"balance":550})")
            << QStringList{"Balance +¥5.5",   "Subscription +7 days",  "Traffic +10 GB",
                           "Device limit +2", "Monthly traffic reset", "New plan (30 days)"};
    }
    void rewardLines()
    {
        QFETCH(QByteArray, rewards);
        QTEST(CardViewModel::describeRewards(
                  GiftCardRewards::fromJson(Json::parse(rewards.constData()))),
              "lines");
    }

    void cardRowTexts()
    {
        // The unknown status and a time of zero both show a dash. Other times are formatted in
        // local time.
        QCOMPARE(CardViewModel::statusLabel(RechargeCardStatus::unknown), QStringLiteral("-"));
        QCOMPARE(CardViewModel::statusLabel(RechargeCardStatus::refunded),
                 QStringLiteral("Refunded"));
        QCOMPARE(CardViewModel::formatTime(0), QStringLiteral("-"));
        QCOMPARE(CardViewModel::formatTime(86400 * 365),
                 QDateTime::fromSecsSinceEpoch(86400 * 365).toString("yyyy-MM-dd HH:mm"));
    }
};

QTEST_GUILESS_MAIN(TestCardViewModel)
#include "tst_card_view_model.moc"
