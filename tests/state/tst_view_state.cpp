/*
 * Checks the view-state value types: equality by content, hashing that agrees with equality, the
 * text form of each record and tuple, search enter and leave transitions, and message identity.
 * Each test builds values separately and compares them, so any equality that fell back to identity
 * would fail. Callbacks are the exception: they compare by the handler they wrap, not by their
 * behaviour.
 */
#include <QtTest>

#include <unordered_set>

#include <QUuid>

#include "state/message_state.h"
#include "state/page_state.h"
#include "state/view_state.h"

using namespace ovra;

namespace {

// Each call builds a new group with one proxy, so two calls with the same name give values that
// are equal but built apart.
Group viewGroup(const QString &name)
{
    Group g;
    g.name = name;
    g.all = {Proxy{QStringLiteral("A"), QStringLiteral("Vmess"), std::nullopt}};
    return g;
}

// The page's address and member pointer form a search handler, so two instances give two different
// receivers, and seen records each text that reaches it.
class SearchPage
{
public:
    void onSearch(const QString &text) { seen << text; }
    QStringList seen;
};

} // namespace

class TestViewState : public QObject
{
    Q_OBJECT

private slots:
    void groupsStateComparesByContentInOrder();
    void unfoldSetsCompareByMembership();
    void equalRecordsHashAlike();
    void textForms();
    void tuplesCompareDeeply();
    void searchStateEqualityFollowsTheHandler();
    void enteringAndLeavingSearch();
    void appBarStateKeepsAnEqualSearchState();
    void messagesWithTheSameTextDiffer();
};

void TestViewState::groupsStateComparesByContentInOrder()
{
    // Read twice, built apart: equal.
    const GroupsState a{{viewGroup("X"), viewGroup("Y")}};
    const GroupsState b{{viewGroup("X"), viewGroup("Y")}};
    QCOMPARE(a, b);
    QVERIFY(!(a != b));
    // The same groups in the other order must differ, because the list's order is part of the
    // value.
    const GroupsState swapped{{viewGroup("Y"), viewGroup("X")}};
    QVERIFY(a != swapped);
    GroupsState deeper = b;
    // Changing a field two levels down, in a proxy inside a group, must also break equality, which
    // shows the comparison reaches nested members.
    deeper.value[1].all[0].type = QStringLiteral("Trojan");
    QVERIFY(a != deeper);
}

void TestViewState::unfoldSetsCompareByMembership()
{
    OrderedSet<QString> first;
    first.insert(QStringLiteral("A"));
    first.insert(QStringLiteral("B"));
    // Inserted as B then A, against A then B above, yet the states and their hashes match, so the
    // unfold set counts membership and not insertion order.
    OrderedSet<QString> second;
    second.insert(QStringLiteral("B"));
    second.insert(QStringLiteral("A"));
    const ProxiesListState a{{viewGroup("A")}, first, ProxyCardType::expand, 3};
    const ProxiesListState b{{viewGroup("A")}, second, ProxyCardType::expand, 3};
    QCOMPARE(a, b);
    QCOMPARE(a.hashValue(), b.hashValue());
    ProxiesListState c = b;
    c.columns = 4;
    QVERIFY(a != c);
}

void TestViewState::equalRecordsHashAlike()
{
    TrayState a;
    a.groups = {viewGroup("G")};
    a.selectedMap.insert(QStringLiteral("G"), QStringLiteral("A"));
    a.selectedMap.insert(QStringLiteral("H"), QStringLiteral("B"));
    TrayState b = a;
    // Built from an initializer list rather than by inserts, yet equal to a and hashed alike.
    b.selectedMap = SelectedMap{{QStringLiteral("G"), QStringLiteral("A")},
                                {QStringLiteral("H"), QStringLiteral("B")}};
    QCOMPARE(a, b);
    QCOMPARE(a.hashValue(), b.hashValue());
    // A set lookup hashes first and then compares, so finding b proves hash and equality agree.
    std::unordered_set<TrayState> seen{a};
    QVERIFY(seen.contains(b));

    // A map's order is part of its value; the hash ignores it, which only costs a bucket.
    TrayState reordered = a;
    reordered.selectedMap = SelectedMap{{QStringLiteral("H"), QStringLiteral("B")},
                                        {QStringLiteral("G"), QStringLiteral("A")}};
    QVERIFY(a != reordered);
    QVERIFY(!seen.contains(reordered));

    const VM2<QList<QString>, std::optional<QString>> v{{QStringLiteral("A")}, QStringLiteral("A")};
    QCOMPARE(v.hashValue(), (VM2<QList<QString>, std::optional<QString>>{v}).hashValue());
}

void TestViewState::textForms()
{
    // The fields print in declaration order, and the list of domains prints in brackets.
    const ProxyState proxy{
        true, false, {QStringLiteral("localhost"), QStringLiteral("*.lan")}, 7890};
    QCOMPARE(proxy.toString(), QStringLiteral("ProxyState(isStart: true, systemProxy: false, "
                                              "bassDomain: [localhost, *.lan], port: 7890)"));
    const NavigationState navigation{PageLabel::tools, {}, ViewMode::laptop, std::nullopt, 0};
    QCOMPARE(navigation.toString(),
             QStringLiteral("NavigationState(pageLabel: PageLabel.tools, navigationItems: [], "
                            "viewMode: ViewMode.laptop, locale: null, currentIndex: 0)"));
    // An integer width of 800 prints as 800.0, so the width is held and printed as a floating
    // value.
    const DashboardState dashboard{{DashboardWidget::networkSpeed}, 800};
    QCOMPARE(dashboard.toString(),
             QStringLiteral("DashboardState(dashboardWidgets: [DashboardWidget.networkSpeed], "
                            "contentWidth: 800.0)"));

    QCOMPARE((VM2<int, bool>{1, true}).toString(), QStringLiteral("VM2<int, bool>(a: 1, b: true)"));
    // The type name prints qint64 as int.
    QCOMPARE((VM3<Mode, qint64, bool>{Mode::global, 7890, false}).toString(),
             QStringLiteral("VM3<Mode, int, bool>(a: Mode.global, b: 7890, c: false)"));
    // An empty optional prints as null, and an optional type prints with a trailing question mark.
    QCOMPARE((VM2<QList<QString>, std::optional<QString>>{{QStringLiteral("A")}, std::nullopt})
                 .toString(),
             QStringLiteral("VM2<List<String>, String?>(a: [A], b: null)"));
}

void TestViewState::tuplesCompareDeeply()
{
    using Names = VM2<QList<QString>, std::optional<QString>>;
    const Names a{{QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("A")};
    QList<QString> rebuilt;
    rebuilt << QStringLiteral("A") << QStringLiteral("B");
    QCOMPARE(a, (Names{rebuilt, QStringLiteral("A")}));
    QVERIFY(a != (Names{rebuilt, std::nullopt}));
    QVERIFY(a != (Names{{QStringLiteral("B"), QStringLiteral("A")}, QStringLiteral("A")}));
    // VM2<int, bool> and VM3<int, bool, ...>, or VM2s of other element types, are other types
    // and never compare equal.
    static_assert(!std::is_same_v<VM2<int, bool>, VM2<qint64, bool>>);
    // Tuples of different arity or element types cannot even be compared, so a mismatch fails to
    // compile instead of returning false.
    static_assert(!std::equality_comparable_with<VM2<int, bool>, VM3<int, bool, int>>);
}

void TestViewState::searchStateEqualityFollowsTheHandler()
{
    SearchPage page;
    SearchPage otherPage;
    // The handler is built from a receiver pointer and a member function, and the equality test
    // later compares these pairs.
    const AppBarSearchState a{{&page, &SearchPage::onSearch}, true, std::nullopt};
    const AppBarSearchState sameHandler{{&page, &SearchPage::onSearch}, true, std::nullopt};
    const AppBarSearchState otherReceiver{{&otherPage, &SearchPage::onSearch}, true, std::nullopt};
    QCOMPARE(a, sameHandler);
    QVERIFY(a != otherReceiver);
    // Calling through a const state forwards the text to page.onSearch, so page.seen then holds
    // "hk".
    a.onSearch(QStringLiteral("hk"));
    QCOMPARE(page.seen, QStringList{"hk"});

    // Two closures with the same body are different operations; copies of one are the same.
    const ViewCallback<const QString &> closure([](const QString &) {});
    // Two lambdas with identical bodies are still different handlers, while a copy of one handler
    // stays equal to it.
    const ViewCallback<const QString &> twin([](const QString &) {});
    const ViewCallback<const QString &> copy = closure;
    QVERIFY(closure == copy);
    QVERIFY(!(closure == twin));
    // With the same handler, a different autoAddSearch value alone makes the states unequal.
    QVERIFY(!(AppBarSearchState{closure, true, std::nullopt} ==
              AppBarSearchState{closure, false, std::nullopt}));
}

void TestViewState::enteringAndLeavingSearch()
{
    SearchPage page;
    const AppBarSearchState idle{{&page, &SearchPage::onSearch}, true, std::nullopt};
    // Entering sets query to an empty string and keeps the handler and autoAddSearch unchanged.
    const AppBarSearchState searching = idle.entered();
    QCOMPARE(searching.query, std::optional<QString>(QString()));
    QVERIFY(searching.isSearching());
    QVERIFY(searching.onSearch == idle.onSearch);
    QVERIFY(searching.autoAddSearch);

    AppBarSearchState typed = searching;
    typed.query = QStringLiteral("jp");
    const AppBarSearchState left = typed.left();
    // Leaving makes the query absent, not empty; entering again starts from "".
    QVERIFY(!left.query.has_value());
    // Leaving resets query to nullopt, which gives back a state equal to the idle one it started
    // from.
    QCOMPARE(left, idle);
    QCOMPARE(left.entered().query, std::optional<QString>(QString()));
    QCOMPARE(
        left.toString(),
        QStringLiteral("AppBarSearchState(onSearch: Closure, autoAddSearch: true, query: null)"));
}

void TestViewState::appBarStateKeepsAnEqualSearchState()
{
    SearchPage page;
    // A state built for search has no actions and no edit state.
    const AppBarState state =
        AppBarState::forSearch(AppBarSearchState{{&page, &SearchPage::onSearch}, true, {}});
    QVERIFY(state.actions.isEmpty());
    QVERIFY(!state.editState.has_value());
    // The page rebuilt its parameter as an equal value: nothing to replace.
    const AppBarSearchState rebuilt{{&page, &SearchPage::onSearch}, true, {}};
    // Passing an equal search state yields a state equal to the original.
    QCOMPARE(state.withSearchState(rebuilt), state);
    // Clearing the search state yields a different state.
    QVERIFY(state.withSearchState(std::nullopt) != state);
    QCOMPARE(AppBarState{}.toString(),
             QStringLiteral("AppBarState(actions: [], searchState: null, editState: null)"));
}

void TestViewState::messagesWithTheSameTextDiffer()
{
    const CommonMessage a = CommonMessage::create(QStringLiteral("Saved"));
    const CommonMessage b = CommonMessage::create(QStringLiteral("Saved"));
    // Each create call draws a new id, so two messages with the same text are unequal.
    QVERIFY(a != b);
    QVERIFY(a.id != b.id);
    QCOMPARE(QUuid::fromString(a.id).version(), QUuid::Random);
    QCOMPARE(a.duration, std::chrono::milliseconds(3000));
    QVERIFY(!a.actionState.has_value());
    CommonMessage copy = a;
    // The copy stays equal to a after its duration changes, so equality does not depend on
    // duration.
    copy.duration = std::chrono::milliseconds(1);
    QCOMPARE(copy, a);

    bool ran = false;
    const CommonMessageAction undo{QStringLiteral("Undo"), ViewCallback<>([&] { ran = true; })};
    const CommonMessage withAction = CommonMessage::create(QStringLiteral("Deleted"), undo);
    // The action is reachable through the optional state and runs the captured lambda, which sets
    // ran.
    withAction.actionState->action();
    QVERIFY(ran);
    // The text form shows only the action's label, not its callback.
    QVERIFY(withAction.toString().contains(QStringLiteral("CommonMessageAction(label: Undo)")));
}

QTEST_GUILESS_MAIN(TestViewState)
#include "tst_view_state.moc"
