/*
 * Checks the page registry that the shell builds its pages from. After registerAllPages, every
 * PageLabel must have an entry, a non-empty title and a built widget named after the label. A page
 * without a factory must show its title in a QLabel named "pageTitle". Sub-pages are looked up by
 * string id or by a typed key and pushed onto a test navigator; a typed sub-page gets its argument
 * on each push and cannot be built by id alone. Each test creates its GlobalState, then a
 * SharedState over it, then a registry over that shared context.
 */
#include <QLabel>
#include <QTest>

#include "app/global_state.h"
#include "common/enum_table.h"
#include "l10n/app_localizations.h"
#include "state/navigation.h"
#include "support/navigator_window.h"
#include "ui/shell/page_registry.h"
#include "viewmodel/shared_state.h"
#include "viewmodel/view_model_context.h"

using namespace ovra;

class TestPageRegistry : public QObject
{
    Q_OBJECT

private slots:
    // English is loaded once before any test, so the title checks against English literals hold.
    void initTestCase() { AppLocalizations::load(l10n::Locale{"en", std::nullopt}); }
    void everyPageIsRegisteredOnce();
    void subPagesArePushedById();
    void subPagesTakeTheirArgumentTyped();
};

void TestPageRegistry::everyPageIsRegisteredOnce()
{
    GlobalState store{GlobalStateServices{}};
    SharedState shared(store);
    PageRegistry registry(shared.context());
    registerAllPages(registry, registry.context());
    // Walking every enum value means a label added without registration fails here, with its name
    // as the message.
    for (PageLabel label : enumValues<PageLabel>()) {
        const QString name = QString::fromStdString(enumName(label));
        QVERIFY2(registry.entry(label), qPrintable(name));
        QVERIFY2(!registry.title(label).isEmpty(), qPrintable(name));
        // The unique_ptr deletes each built page before the next label is tried.
        std::unique_ptr<QWidget> page(registry.build(label));
        QCOMPARE(page->objectName(), name);
        // A page without a factory yet shows its title.
        if (!registry.entry(label)->factory) {
            auto *title = page->findChild<QLabel *>(QStringLiteral("pageTitle"));
            QVERIFY(title);
            QCOMPARE(title->text(), registry.title(label));
        }
    }
    QCOMPARE(registry.title(PageLabel::dashboard), QStringLiteral("Dashboard"));
    QCOMPARE(registry.title(PageLabel::referer), QStringLiteral("Refer & Earn"));
    // Of the navigation's pages only the dashboard is built anew each time it comes back.
    for (const NavigationItem &item : navigationItems(true, true))
        QCOMPARE(registry.keepAlive(item.label), item.label != PageLabel::dashboard);
    QCOMPARE(registry.icon(PageLabel::referer), ShellIcon::yuan);
}

void TestPageRegistry::subPagesArePushedById()
{
    GlobalState store{GlobalStateServices{}};
    SharedState shared(store);
    PageRegistry registry(shared.context());
    // The factory records which Config its context carries, so the test can check that it is the
    // store's own.
    const Config *seen = nullptr;
    registry.addSubPage(QStringLiteral("about"), [&seen](const PageContext &context) {
        seen = &context.state.config;
        return new QLabel(QStringLiteral("about"));
    });
    test::NavigatorWindow window(400);
    // An unknown id yields null and pushes nothing, as canPop staying false shows.
    QVERIFY(!registry.pushSubPage(&window.nav, QStringLiteral("missing")));
    QVERIFY(!window.nav.canPop());
    QWidget *page = registry.pushSubPage(&window.nav, QStringLiteral("about"));
    QVERIFY(page);
    QCOMPARE(seen, &store.config);
    // The factory leaves the name unset, so the registry gives the page its id as object name.
    QCOMPARE(page->objectName(), QStringLiteral("about"));
    QVERIFY(window.nav.canPop());
    QCOMPARE(window.nav.topRoute()->widget(), page);
}

void TestPageRegistry::subPagesTakeTheirArgumentTyped()
{
    GlobalState store{GlobalStateServices{}};
    SharedState shared(store);
    PageRegistry registry(shared.context());
    constexpr SubPageKey<QString> greeting{QLatin1String("greeting")};
    int built = 0;
    registry.addSubPage(greeting, [&built](const PageContext &, const QString &name) {
        ++built;
        return new QLabel(QStringLiteral("Hello ") + name);
    });
    test::NavigatorWindow window(400);
    // Registering through the typed key also makes the plain id known.
    QVERIFY(registry.hasSubPage(QStringLiteral("greeting")));
    // Each push builds its page with its own argument; nothing is left over for the next.
    auto *first = qobject_cast<QLabel *>(
        registry.pushSubPage(&window.nav, greeting, QStringLiteral("Ada")));
    auto *second = qobject_cast<QLabel *>(
        registry.pushSubPage(&window.nav, greeting, QStringLiteral("Bob")));
    QVERIFY(first && second);
    QCOMPARE(first->text(), QStringLiteral("Hello Ada"));
    QCOMPARE(second->text(), QStringLiteral("Hello Bob"));
    QCOMPARE(second->objectName(), QStringLiteral("greeting"));
    QCOMPARE(window.nav.topRoute()->widget(), second);
    // By id alone there is no argument, hence no page.
    QVERIFY(!registry.buildSubPage(QStringLiteral("greeting")));
    QVERIFY(!registry.pushSubPage(&window.nav, QStringLiteral("greeting")));
    // Only the two typed pushes ran the factory; the attempts by id alone did not.
    QCOMPARE(built, 2);
}

QTEST_MAIN(TestPageRegistry)
#include "tst_page_registry.moc"
