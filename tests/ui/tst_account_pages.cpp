/*
 * UI tests for the account pages (user centre, invitation, plans, recharge cards and FAQ) against
 * a scripted panel. Each test builds an AccountWindow whose session points at the panel, signs in
 * through a coroutine and pushes a page onto the shown navigator. It then finds widgets by object
 * name and polls with QTRY until the page reaches the expected state. The checks cover layout
 * under larger text, height and fade animations that must finish whole, the requests the panel
 * receives, and open dialogs following a live language change. Each test starts in the light theme
 * and ends with default settings; pictures are saved only when OVRA_SHOT_DIR is set.
 */
#include <QAbstractButton>
#include <QScopeGuard>
#include <QContextMenuEvent>
#include <QPlainTextEdit>
#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

#include "app/global_state.h"
#include "fakes/fake_account_session.h"
#include "fakes/fake_panel.h"
#include "l10n/app_localizations.h"
#include "panel/http_service.h"
#include "panel/orders_holder.h"
#include "panel/purchase_context.h"
#include "panel/support_pages.h"
#include "viewmodel/account/user_center_view_model.h"
#include "platform/fakes/fake_platform.h"
#include "state/notifiers.h"
#include "support/navigator_window.h"
#include "support/test_support.h"
#include "support/ui_test_support.h"
#include "ui/panel/account_parts.h"
#include "ui/panel/recharge_card_page.h"
#include "ui/panel/help_pages.h"
#include "ui/panel/referer_page.h"
#include "ui/panel/purchase_page.h"
#include "ui/panel/qr_code.h"
#include "ui/panel/user_info_page.h"
#include "ui/shell/page_registry.h"
#include "ui/widgets/dialog.h"
#include "ui/widgets/snack_bar.h"
#include "ui/widgets/theme.h"
#include "viewmodel/shared_state.h"
#include "viewmodel/view_model_context.h"

using namespace ovra;
using namespace ovra::test;

namespace {

// Runs zbarimg on the PNG with raw, quiet output and returns what it printed, trimmed. It waits at
// most 60 s, and a scanner that prints nothing gives an empty string, so the comparison with the
// link fails.
QString decodeAccountQr(const QString &pngPath)
{
    QProcess scanner;
    scanner.start(QStringLiteral("zbarimg"),
                  {QStringLiteral("--raw"), QStringLiteral("-q"), pngPath});
    scanner.waitForFinished(60000);
    return QString::fromUtf8(scanner.readAllStandardOutput()).trimmed();
}

// The account pages over the scripted panel, in a shown navigator.
struct AccountWindow : NavigatorWindow
{
    // Members construct in declaration order: the panel exists before the constructor body reads
    // its base URL. Store, shared state and registry follow in that order, because each is built
    // from the one before.
    ChosenPanel panel;
    FakeAccountSession session;
    GlobalState store{GlobalStateServices{}};
    SharedState shared{store};
    PageRegistry registry{shared.context()};

    AccountWindow()
        : NavigatorWindow(QSize(1000, 760))
    {
        // The session's requests go to the scripted panel's routes, which the tests then inspect
        // with requestsTo.
        session.apiBase = panel.baseUrl();
    }

    void signIn()
    {
        bool done = false;
        // The lambda captures `done` by reference. initialize() is awaited before signIn, and
        // `done` becomes true only after both have finished.
        auto run = [&]() -> QCoro::Task<void> {
            co_await HttpService::initialize();
            co_await session.signIn(FakePanel::kAccessToken);
            done = true;
        };
        // `task` holds the coroutine while QTRY_VERIFY spins the event loop, for up to 30 s, until
        // the sign-in completes.
        auto task = run();
        QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
    }

    template <class Page> Page *show(Page *page)
    {
        // The page is pushed as a new route on the shown navigator and handed back with its own
        // type, so tests can call its methods.
        nav.push(new ui::PageRoute(page));
        return page;
    }

    // Saves a picture of the window when OVRA_SHOT_DIR names a folder (looked at by hand).
    void shot(const QString &name)
    {
        const QString dir = qEnvironmentVariable("OVRA_SHOT_DIR");
        if (dir.isEmpty())
            return;
        // The 800 ms pause lets animations and pending replies settle before the picture is taken.
        QTest::qWait(800);
        nav.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }
};

template <class T> T *named(QWidget *root, const char *name)
{
    // findChild searches the whole subtree and returns null when no object carries that name.
    return root->findChild<T *>(QString::fromLatin1(name));
}

// The texts of a dialog's buttons, in order.
QStringList dialogButtons(QWidget *dialog)
{
    QStringList texts;
    for (ui::TextButton *button : dialog->findChildren<ui::TextButton *>())
        texts << button->text();
    return texts;
}

// Whether `child` lies wholly inside `box` (nothing of it cut off by the box's height).
bool liesWithin(QWidget *child, QWidget *box)
{
    // The child's origin is mapped into the box's coordinates. For example, a 20-pixel-tall child
    // at y=30 in a 40-pixel box spans 30..49, which the box's rectangle does not contain.
    const QRect at(child->mapTo(box, QPoint(0, 0)), child->size());
    return QRect(QPoint(0, 0), box->size()).contains(at);
}

} // namespace

class TestAccountPages : public QObject
{
    Q_OBJECT

private slots:
    // Every test starts from the light theme; cleanup returns to default settings, so a changed
    // text scale or mode does not carry over to the next test.
    void init()
    {
        ui::ThemeSettings light;
        light.mode = ThemeMode::light;
        ui::theme().apply(light);
    }
    void cleanup() { ui::theme().apply(ui::ThemeSettings{}); }

    void userCenterShowsTheSignInPromptThenTheAccount()
    {
        AccountWindow window;
        // The program's sign-in form fills the page in place (nothing is pushed that would stay
        // on this page's stack after signing in).
        window.registry.addSubPage(QStringLiteral("login"),
                                   [](const PageContext &) -> QWidget * { return new QWidget; });
        auto *page = window.show(new ui::UserInfoPage(window.session, window.registry));
        QTRY_VERIFY(named<QWidget>(page, "userCenterSignIn")->isVisible());
        QVERIFY(named<QWidget>(page, "login"));
        QVERIFY(named<QWidget>(page, "login")->isVisible());
        QVERIFY(!named<QWidget>(page, "userCenterSignInButton"));
        QCOMPARE(window.nav.routes().size(), 2); // the home page and the user centre

        window.signIn();
        // A sign-in fetches the account; the page follows the account state.
        auto fetching = page->viewModel().syncUserDataFromRemote();
        QTRY_VERIFY(named<QLabel>(page, "userCenterEmail")->isVisible());
        QTRY_COMPARE(named<QLabel>(page, "userCenterEmail")->text(), FakePanel::kEmail);
        QTRY_COMPARE(named<QLabel>(page, "userCenterPlanTag")->text(),
                     QStringLiteral("Plan: Standard"));
        QCOMPARE(named<QLabel>(page, "userCenterBalance")->text(), QStringLiteral("¥12.5 / 3"));
        // Larger text: the header grows with it and its tags keep their whole height.
        ui::ThemeSettings larger = ui::theme().settings();
        larger.textScale = 1.4;
        ui::theme().apply(larger);
        auto *header = named<QWidget>(page, "userCenterHeaderButton");
        // QTRY because the header's layout catches up with the new scale only after events have
        // run.
        QTRY_VERIFY(header->height() >= header->layout()->minimumSize().height());
        QVERIFY(header->layout()->minimumSize().height() > 60);
        auto *planTag = named<QLabel>(page, "userCenterPlanTag");
        QTRY_VERIFY(planTag->height() >= planTag->sizeHint().height());
        ui::theme().apply(ui::ThemeSettings{});
        named<QAbstractButton>(page, "userCenterHeaderButton")->click();
        auto *renewal = named<QAbstractButton>(page, "auto_renewal");
        QVERIFY(renewal->isVisible());
        QVERIFY(!renewal->isChecked());
        renewal->click(); // asks the panel; shows the refetched value
        QTRY_VERIFY(renewal->isChecked());
        // Exactly one update request: the click asked the panel once, and the checked state comes
        // from the refetched value.
        QCOMPARE(window.panel.requestsTo(QStringLiteral("/api/v1/user/update")).size(), 1);
        named<QAbstractButton>(page, "userCenterDepositTile")->click();
        // The shots do nothing unless OVRA_SHOT_DIR is set, so the theme changes after this point
        // only matter for pictures looked at by hand.
        window.shot(QStringLiteral("user_centre_light"));
        ui::ThemeSettings dark;
        dark.mode = ThemeMode::dark;
        ui::theme().apply(dark);
        window.shot(QStringLiteral("user_centre_dark"));
        dark.textScale = 1.4;
        ui::theme().apply(dark);
        window.shot(QStringLiteral("user_centre_dark_large"));
    }

    // Enter in the top-up field while an order is being made asks for nothing more; once the
    // order is answered it submits again.
    void topUpEnterWaitsForTheOrderUnderWay()
    {
        AccountWindow window;
        window.signIn();
        auto *page = window.show(new ui::UserInfoPage(window.session, window.registry));
        auto fetching = page->viewModel().syncUserDataFromRemote();
        QTRY_VERIFY(named<QWidget>(page, "userCenterDepositTile")->isVisible());
        named<QAbstractButton>(page, "userCenterDepositTile")->click();
        const QString save = QStringLiteral("/api/v1/user/order/save");
        // A held reply leaves the order request unanswered until releaseHeld(), so the page stays
        // in its depositing state.
        window.panel.setRoute("POST", save, FakePanel::Reply::held());
        // The spy is made after the tile click, so it counts only the messages that follow.
        QSignalSpy messages(&page->viewModel(), &UserCenterViewModel::message);
        auto *amount = named<QLineEdit>(page, "userCenterDepositAmount");
        QTRY_VERIFY(amount->isVisible());
        QTest::keyClicks(amount, QStringLiteral("20"));
        QTest::keyClick(amount, Qt::Key_Return);
        // "20" followed by Enter sends exactly one order request.
        QTRY_COMPARE(window.panel.requestsTo(save).size(), 1);
        QVERIFY(page->viewModel().depositing());

        // Below the minimum: a submission would answer at once with the minimum's message.
        amount->setText(QStringLiteral("5"));
        QTest::keyClick(amount, Qt::Key_Return);
        // With an order under way, Enter asks for nothing: no minimum message and no second
        // request.
        QCOMPARE(messages.size(), 0);

        window.panel.releaseHeld();
        QTRY_VERIFY(!page->viewModel().depositing());
        messages.clear();
        // Once the order is answered, Enter with "5" submits again and gets its one minimum
        // message. The request count stays at 1, so no order was sent for it.
        QTest::keyClick(amount, Qt::Key_Return);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(window.panel.requestsTo(save).size(), 1);
    }

    // The switches open and close with a height animation: they end wholly shown (the body at
    // the height its content needs, usable from the keyboard) or hidden, also when the header is
    // pressed again halfway.
    void userCenterDetailsOpenAndCloseToTheirHeight()
    {
        // Animations run at half their duration, so the growth can still be watched partway.
        ScopedTimeScale faster(0.5);
        AccountWindow window;
        window.signIn();
        auto *page = window.show(new ui::UserInfoPage(window.session, window.registry));
        auto fetching = page->viewModel().syncUserDataFromRemote();
        auto *header = named<QAbstractButton>(page, "userCenterHeaderButton");
        QTRY_VERIFY(header->isVisible());
        auto *details = named<QWidget>(page, "userCenterDetails");
        auto *box = named<ui::account_parts::HeightReveal>(page, "userCenterDetailsBox");
        QVERIFY(!details->isVisible());
        // True only when all three switches lie wholly inside the reveal box.
        const auto wholeSwitches = [&] {
            for (const char *key : {"auto_renewal", "remind_expire", "remind_traffic"})
                if (!liesWithin(named<QWidget>(page, key), box))
                    return false;
            return true;
        };

        header->setFocus();
        QTest::keyClick(header, Qt::Key_Space);
        QVERIFY(details->isVisible());
        // While it grows the switches keep their size: the box shows part of them, whole.
        QTRY_VERIFY(box->height() > 0 || !box->isAnimating());
        if (box->isAnimating()) {
            // A slow machine may first see it at its last frames, and lay the details out to
            // their whole height a few events after the box started growing.
            QTRY_COMPARE(details->height(), details->heightForWidth(details->width()));
            QVERIFY(box->height() <= details->height());
        }
        QTRY_VERIFY(!box->isAnimating());
        // QTRY because the layout may settle a few events after the animation stops.
        QTRY_VERIFY(wholeSwitches());
        auto *expiry = named<QAbstractButton>(page, "remind_expire");
        expiry->setFocus();
        QTRY_VERIFY(expiry->hasFocus());
        QTest::keyClick(expiry, Qt::Key_Space);
        QTRY_VERIFY(expiry->isChecked());

        // Closed and opened again before the closing ends: it ends open, then closes for good.
        QTest::keyClick(header, Qt::Key_Space);
        QTest::keyClick(header, Qt::Key_Space);
        QTRY_VERIFY(!box->isAnimating());
        QVERIFY(details->isVisible());
        QTRY_VERIFY(wholeSwitches());
        QTest::keyClick(header, Qt::Key_Space);
        QTRY_VERIFY(!details->isVisible());
        QVERIFY(!named<QWidget>(page, "auto_renewal")->isVisible());
    }

    // The account view fades in once and ends fully drawn; a page closed while it fades or while
    // its switches open goes without harm.
    void userCenterFadesInAndMayCloseMidway()
    {
        // A tenth of the time, so the fade ends quickly but can still be seen under way.
        ScopedTimeScale faster(0.1);
        AccountWindow window;
        window.signIn();
        auto *page = window.show(new ui::UserInfoPage(window.session, window.registry));
        auto *account = named<QWidget>(page, "userCenterScroll");
        QVERIFY(page->isFadingIn());
        // While fading, the account's scroll area carries an opacity effect below full.
        auto *fade = qobject_cast<QGraphicsOpacityEffect *>(account->graphicsEffect());
        QVERIFY(fade);
        QVERIFY(fade->opacity() < 1.0);
        QTRY_VERIFY(!page->isFadingIn());
        QVERIFY(!account->graphicsEffect()); // nothing left that draws it see-through

        QPointer<ui::UserInfoPage> closing =
            window.show(new ui::UserInfoPage(window.session, window.registry));
        auto fetching = closing->viewModel().syncUserDataFromRemote();
        QTRY_VERIFY(named<QWidget>(closing, "userCenterHeaderButton")->isVisible());
        // Whether the fade is still running depends on how fast the account arrives, so the test
        // skips when it has already ended.
        if (!closing->isFadingIn())
            QSKIP("the fade ended before the account arrived");
        named<QAbstractButton>(closing, "userCenterHeaderButton")->click();
        // Deleted while fading and with its details starting to open. The short wait lets pending
        // events run, and the QPointer turns null once the page is gone.
        delete closing.data();
        QTest::qWait(50);
        QVERIFY(!closing);
    }

    void invitePageSavesAQrPictureThatReadsBackAsTheLink()
    {
        fake::ScopedUserShare share;
        QTemporaryDir desktop;
        // The user share's desktop is a temporary folder, so the saved picture can be found by its
        // pattern and is removed afterwards.
        share->desktop = desktop.path();
        AccountWindow window;
        window.signIn();
        auto *page = window.show(new ui::RefererPage(window.session));
        const QString link = QStringLiteral("https://site.ovra.test/#/register?code=DEMOINVITE");
        QTRY_COMPARE(page->qrCode()->text(), link);
        QTRY_VERIFY(page->qrCode()->isVisible());
        window.shot(QStringLiteral("invite"));

        named<QAbstractButton>(page, "inviteSaveQr")->click();
        const QStringList saved =
            QDir(desktop.path()).entryList({QStringLiteral("qr_code_*.png")}, QDir::Files);
        // Exactly one qr_code_*.png was written, and scanning it reads back the invitation link.
        QCOMPARE(saved.size(), 1);
        QCOMPARE(decodeAccountQr(QDir(desktop.path()).filePath(saved[0])), link);
        QCOMPARE(named<QLabel>(page, "inviteCount")->text(), QStringLiteral("2"));

        // Sharing hands the picture over; where the desktop cannot take it the user is told.
        named<QAbstractButton>(page, "inviteShareQr")->click();
        QCOMPARE(share->shares.size(), 1);
        QCOMPARE(decodeAccountQr(share->shares[0].files.value(0)), link);
        // The first share succeeds, so any snack bar shown carries a different message.
        QVERIFY(!ui::SnackBar::current(page) ||
                ui::SnackBar::current(page)->message() != appLocalizations.referShareQrFailed());
        // Setting a failure makes the next share fail, which must show the share-failed message.
        share->failure = QStringLiteral("no share facility");
        named<QAbstractButton>(page, "inviteShareQr")->click();
        QTRY_VERIFY(ui::SnackBar::current(page));
        QCOMPARE(ui::SnackBar::current(page)->message(), appLocalizations.referShareQrFailed());
    }

    void invitePageKeepsItsButtonsWholeWithLargerText()
    {
        AccountWindow window;
        // A larger window, so the sheet's width rather than the window's decides how its buttons
        // are laid out.
        window.nav.resize(1400, 900);
        window.signIn();
        auto *page = window.show(new ui::RefererPage(window.session));
        QTRY_VERIFY(named<QWidget>(page, "inviteReferFriend")->isVisible());
        ui::ThemeSettings larger = ui::theme().settings();
        larger.textScale = 1.4;
        ui::theme().apply(larger);
        // The rules' number circles grow with the text.
        const auto labels = page->findChildren<QLabel *>();
        // The first label reading "1" is taken as the first rule's number circle.
        const auto badge = std::find_if(labels.begin(), labels.end(), [](QLabel *label) {
            return label->text() == QStringLiteral("1");
        });
        QVERIFY(badge != labels.end());
        // Its height must hold at least one line of its own, now larger, font.
        QVERIFY((*badge)->height() >= QFontMetrics((*badge)->font()).height());

        named<QAbstractButton>(page, "inviteReferFriend")->click();
        QAbstractButton *copyCode = nullptr;
        QAbstractButton *copyLink = nullptr;
        // The lookup sits inside QTRY so it repeats until the sheet exists; the search covers the
        // whole navigator because the sheet is not inside the page.
        QTRY_VERIFY((copyCode = named<QAbstractButton>(&window.nav, "inviteCopyCode")) &&
                    copyCode->isVisible());
        copyLink = named<QAbstractButton>(&window.nav, "inviteCopyLink");
        // Too wide side by side in the sheet: one above the other, each as wide as its text.
        QTRY_VERIFY(copyCode->width() >= copyCode->sizeHint().width());
        QTRY_VERIFY(copyLink->width() >= copyLink->sizeHint().width());
        // The two buttons share no pixels, so they cannot be drawn over each other.
        QVERIFY(!copyCode->geometry().intersects(copyLink->geometry()));
        window.shot(QStringLiteral("invitation_sheet_large"));
    }

    void invitePageWithoutTokenAsksToSignInAgain()
    {
        AccountWindow window;
        window.signIn();
        // Clearing the token after signing in leaves the page without one; after the click the
        // session reports being signed out.
        window.session.token.reset();
        auto *page = window.show(new ui::RefererPage(window.session));
        auto *signIn = named<QAbstractButton>(page, "inviteSignIn");
        QTRY_VERIFY(signIn->isVisible());
        window.shot(QStringLiteral("invite_sign_in_again"));
        QTest::mouseClick(signIn, Qt::LeftButton);
        QCOMPARE(window.session.openSignInCalls, 1);
        QVERIFY(!window.session.isLoggedIn());
    }

    void plansPageWithoutTokenAsksToSignInAgain()
    {
        AccountWindow window;
        window.signIn();
        window.session.token.reset();
        FakeAccountSession &session = window.session;
        // The holder reads the token through the lambda on each call, so it sees the cleared
        // token.
        OrdersHolder orders([&session] { return session.accessToken(); });
        // The page gets the session's parts and callbacks that forward to the session, so
        // openSignInCalls counts what the page asks for.
        const PurchaseContext context{session.preferences(),
                                      session.userInfo(),
                                      session.userSubscribe(),
                                      session.bridge(),
                                      orders,
                                      [&session] { return session.isLoggedIn(); },
                                      [&session] { return session.accessToken(); },
                                      [&session] { session.openSignIn(); }};
        auto *page = window.show(new PurchasePage(window.registry, context));
        auto *signIn = named<QAbstractButton>(page, "plansSignInAgain");
        QTRY_VERIFY(signIn->isVisible());
        // Not "no plans": nothing was asked of the panel without a token.
        QVERIFY(!page->findChild<QWidget *>(QStringLiteral("plansEmpty")));
        // No plan fetch reached the panel.
        QVERIFY(window.panel.requestsTo(QStringLiteral("/api/v1/user/plan/fetch")).isEmpty());
        window.shot(QStringLiteral("plans_sign_in_again"));
        QTest::mouseClick(signIn, Qt::LeftButton);
        QCOMPARE(session.openSignInCalls, 1);
        QVERIFY(!session.isLoggedIn());
        // Signed out now: the page's signed-out header.
        QTRY_VERIFY(page->findChild<QWidget *>(QStringLiteral("plansSignIn")));
    }

    void cardPageCapitalisesTheCodeAndListsCards()
    {
        AccountWindow window;
        window.signIn();
        auto *page = window.show(new ui::RechargeCardPage(window.session));
        auto *code = named<QLineEdit>(page, "cardCode");
        QTest::keyClicks(code, QStringLiteral("rcab"));
        // Lowercase typing appears in capitals as it is entered.
        QCOMPARE(code->text(), QStringLiteral("RCAB"));
        // One card row, from the cards the panel lists.
        QTRY_COMPARE(page->findChildren<QWidget *>(QStringLiteral("cardRow")).size(), 1);
        window.shot(QStringLiteral("cards_light"));
        ui::ThemeSettings dark;
        dark.mode = ThemeMode::dark;
        ui::theme().apply(dark);
        window.shot(QStringLiteral("cards_dark"));
    }

    // "How it works" opens the rules to their whole text and closes them again.
    void cardRulesOpenToTheirWholeText()
    {
        ScopedTimeScale faster(0.1);
        AccountWindow window;
        window.signIn();
        auto *page = window.show(new ui::RechargeCardPage(window.session));
        auto *howTo = named<QAbstractButton>(page, "cardHowTo");
        auto *rules = named<QLabel>(page, "cardRules");
        QTRY_VERIFY(howTo->isVisible());
        QTRY_VERIFY(!rules->text().isEmpty());
        QVERIFY(!rules->isVisible());
        howTo->click();
        QVERIFY(rules->isVisible());
        // The rules sit directly inside their reveal box.
        auto *box = qobject_cast<ui::account_parts::HeightReveal *>(rules->parentWidget());
        QVERIFY(box);
        QTRY_VERIFY(!box->isAnimating());
        // At least as tall as their text needs at their current width, so no line is cut off.
        QTRY_VERIFY(rules->height() >= rules->heightForWidth(rules->width()));
        // The box takes the rules' height once the page's layout has run.
        QTRY_VERIFY(liesWithin(rules, box));
        howTo->click();
        QTRY_VERIFY(!rules->isVisible());
    }

    void createdCardShowsTheWholeCodeWithLargerText()
    {
        AccountWindow window;
        window.signIn();
        // The scale is applied before the page exists, so it is laid out at the larger text from
        // the start.
        ui::ThemeSettings larger = ui::theme().settings();
        larger.textScale = 1.4;
        ui::theme().apply(larger);
        auto *page = window.show(new ui::RechargeCardPage(window.session));
        auto *faceValue = named<QLineEdit>(page, "cardFaceValue");
        QTRY_VERIFY(faceValue->isVisible() && faceValue->isEnabled());
        QTest::keyClicks(faceValue, QStringLiteral("5"));
        QTest::keyClick(faceValue, Qt::Key_Return);
        ui::CommonDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = window.topDialog<ui::CommonDialog>()) && dialog->isVisible());
        auto *code = named<QLabel>(dialog, "createdCardCode");
        QVERIFY(code->text().startsWith(QStringLiteral("RC")));
        // Nothing of the dialog's content reaches past its box, and the code fits its line.
        QWidget *viewport = dialog->contentBox()->viewport();
        // The dialog's content is no wider than the viewport of its box, so it never scrolls
        // sideways.
        QTRY_VERIFY(dialog->child()->width() <= viewport->width());
        QTRY_VERIFY(QFontMetrics(code->font()).horizontalAdvance(code->text()) <=
                    code->contentsRect().width());
        window.shot(QStringLiteral("card_created_large"));
    }

    // Dialogs and sheets left open over the card and invitation pages follow a language change.
    void openDialogsAndSheetsFollowTheLanguage()
    {
        AccountWindow window;
        window.signIn();
        // The guard switches back to English even when a failed check leaves the test early.
        const auto english = qScopeGuard([] { switchLanguageLive("en"); });
        auto *cards = window.show(new ui::RechargeCardPage(window.session));

        // A gift card's preview: the panel's name stays, the reward and the buttons change.
        auto *code = named<QLineEdit>(cards, "cardCode");
        QTRY_VERIFY(code->isVisible() && code->isEnabled());
        QTest::keyClicks(code, QStringLiteral("giftdemo"));
        QTest::keyClick(code, Qt::Key_Return);
        ui::CommonDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = window.topDialog<ui::CommonDialog>()) && dialog->isVisible());
        QCOMPARE(dialog->objectName(), QStringLiteral("giftCardPreview"));
        QLabel *reward = nullptr;
        // The reward label is found by its English text before the switch.
        for (QLabel *label : dialog->findChildren<QLabel *>())
            if (label->text() == QStringLiteral("Balance +¥10"))
                reward = label;
        QVERIFY(reward);
        switchLanguageLive("ja");
        // The title comes from the panel and stays as it was after switching to Japanese.
        QCOMPARE(dialog->title(), QStringLiteral("Demo gift"));
        QCOMPARE(reward->text(), appLocalizations.giftCardRewardBalance(QStringLiteral("10")));
        window.shot(QStringLiteral("gift_preview_switched"));
        QCOMPARE(dialogButtons(dialog),
                 (QStringList{appLocalizations.cancel(), appLocalizations.confirm()}));
        switchLanguageLive("en");
        // The first text button is cancel, going by the order checked above.
        dialog->findChildren<ui::TextButton *>().first()->click();
        QTRY_VERIFY(!window.topDialog<ui::CommonDialog>());

        // A card just made.
        auto *faceValue = named<QLineEdit>(cards, "cardFaceValue");
        QTRY_VERIFY(faceValue->isEnabled());
        QTest::keyClicks(faceValue, QStringLiteral("5"));
        QTest::keyClick(faceValue, Qt::Key_Return);
        QTRY_VERIFY((dialog = window.topDialog<ui::CommonDialog>()) && dialog->isVisible());
        QCOMPARE(dialog->objectName(), QStringLiteral("createdCardDialog"));
        switchLanguageLive("ja");
        QCOMPARE(dialog->title(), appLocalizations.rechargeCardCreated());
        QCOMPARE(dialogButtons(dialog), (QStringList{appLocalizations.rechargeCardCopyCode(),
                                                     appLocalizations.rechargeCardCopyLink(),
                                                     appLocalizations.confirm()}));
        QVERIFY(dialog->child()->findChildren<QLabel *>().first()->text().startsWith(
            appLocalizations.rechargeCardYourCode()));
        window.shot(QStringLiteral("card_created_switched"));
        switchLanguageLive("en");
        // The last text button is confirm.
        dialog->findChildren<ui::TextButton *>().last()->click();
        QTRY_VERIFY(!window.topDialog<ui::CommonDialog>());

        // The invitation text and the QR code's options.
        auto *invite = window.show(new ui::RefererPage(window.session));
        QTRY_VERIFY(named<QWidget>(invite, "inviteReferFriend")->isVisible());
        named<QAbstractButton>(invite, "inviteReferFriend")->click();
        QPlainTextEdit *text = nullptr;
        QTRY_VERIFY((text = named<QPlainTextEdit>(&window.nav, "invitationText")) &&
                    text->isVisible());
        switchLanguageLive("ja");
        QCOMPARE(text->toPlainText(),
                 appLocalizations.invitationText(QStringLiteral("DEMOINVITE")));
        window.shot(QStringLiteral("invitation_switched"));
        switchLanguageLive("en");
        const QPointer<QPlainTextEdit> closing = text;
        // Popping the sheet: by the time QTRY passes, the text box is either gone or hidden.
        window.nav.topRoute()->pop();
        QTRY_VERIFY(!closing || !closing->isVisible());

        // A mouse context-menu event at (10,10) on the QR code opens its options.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(10, 10));
        QCoreApplication::sendEvent(invite->qrCode(), &menu);
        const auto optionNames = [&] {
            QStringList names;
            // Option rows are visible entry rows outside the invitation page, so the page's own
            // rows are not counted.
            for (auto *row : window.nav.findChildren<ui::account_parts::EntryRow *>())
                if (!invite->isAncestorOf(row) && row->isVisible())
                    names << row->accessibleName();
            return names;
        };
        QTRY_COMPARE(optionNames().size(), 2);
        switchLanguageLive("ja");
        QCOMPARE(optionNames(), (QStringList{appLocalizations.referShareQr(),
                                             appLocalizations.referSaveToDesktop()}));
    }

    void faqOpensOneAnswerAtATime()
    {
        AccountWindow window;
        auto *page = window.show(new ui::FaqPage(window.registry));
        const auto questions = page->findChildren<QAbstractButton *>(QStringLiteral("faqQuestion"));
        const auto answers = page->findChildren<QLabel *>(QStringLiteral("faqAnswer"));
        // Nine questions; answers are indexed in the same order.
        QCOMPARE(questions.size(), 9);
        QTRY_VERIFY(questions[0]->isVisible());
        QVERIFY(!answers[0]->isVisible());
        questions[0]->click();
        QVERIFY(answers[0]->isVisible());
        QVERIFY(!answers[1]->isVisible());
        window.shot(QStringLiteral("faq"));

        // In a narrow window a long question wraps: its row grows to show every line.
        window.nav.resize(560, 760);
        const auto unclipped = [&] {
            for (QAbstractButton *question : questions) {
                auto *title = question->findChild<QLabel *>();
                if (title->height() < title->heightForWidth(title->width()))
                    return false;
            }
            return true;
        };
        QTRY_VERIFY(unclipped());
        // More than one and a half lines tall means the first question wrapped. For example, with
        // a font height of 20 its title must be taller than 30.
        QVERIFY(questions[0]->findChild<QLabel *>()->height() >
                questions[0]->findChild<QLabel *>()->fontMetrics().height() * 3 / 2);
        window.shot(QStringLiteral("faq_narrow"));
    }
};

QTEST_MAIN(TestAccountPages)
#include "tst_account_pages.moc"
