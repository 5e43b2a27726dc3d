/*
 * Checks HomeViewModel against a real GlobalState. Each test builds the store, a SharedState over
 * it and the model from the shared context. It then writes store fields directly and calls
 * notifyChanged, the way the layers below the notifiers report changes. The assertions read the
 * navigation the model derives (labels, current index, view mode) and count its change signals,
 * which pins down both what is shown and when a signal fires. Operations called on the model are
 * checked by what they write back into the store.
 */
#include <QtTest>

#include "app/global_state.h"
#include "state/notifiers.h"
#include "viewmodel/home/home_view_model.h"
#include "viewmodel/shared_state.h"
#include "viewmodel/view_model_context.h"

using namespace ovra;

namespace {

// The store is built as a member; SharedState and the model are built in the constructor body, in
// that order. The view size has to be in the store before they read it, and the model takes the
// shared context, so SharedState must exist first.
struct Fixture
{
    GlobalState store{GlobalStateServices{}};
    std::unique_ptr<SharedState> shared;
    std::unique_ptr<HomeViewModel> model;

    // A width of 0 leaves the store without a usable view width, which the last test uses to
    // exercise the fallback width.
    explicit Fixture(double width = 800)
    {
        store.appState.viewSize = QSizeF(width, 600);
        shared = std::make_unique<SharedState>(store);
        model = std::make_unique<HomeViewModel>(shared->context());
    }

    QList<PageLabel> labels() const
    {
        QList<PageLabel> out;
        for (const NavigationItem &item : model->navigation().navigationItems)
            out << item.label;
        return out;
    }
};

Group shownGroup(const QString &name)
{
    Group group;
    group.name = name;
    group.hidden = false;
    return group;
}

} // namespace

class TestHomeViewModel : public QObject
{
    Q_OBJECT

private slots:
    void navigationFollowsWhatItShows();
    void writesItDoesNotShowSignalNothing();
    void operationsGoThroughTheNotifiers();
    void ownWidthUntilAViewSizeIsReported();
};

void TestHomeViewModel::navigationFollowsWhatItShows()
{
    using P = PageLabel;
    Fixture f;
    QSignalSpy changed(f.model.get(), &HomeViewModel::navigationChanged);
    // The user is not logged in and the state is not initialised, so neither referer nor proxies
    // is listed.
    QCOMPARE(f.labels(), (QList<P>{P::dashboard, P::purchase, P::userInfo, P::tools}));

    // Written directly and reported, as the layers below the notifiers do.
    f.store.isLoggedIn = true;
    f.store.notifyChanged();
    QCOMPARE(f.labels(), (QList<P>{P::dashboard, P::purchase, P::referer, P::userInfo, P::tools}));

    // With isInit set and a group marked not hidden, proxies appears at index 1, right after
    // dashboard.
    f.store.appState.isInit = true;
    f.store.appState.groups = {shownGroup(QStringLiteral("Proxy"))};
    f.store.notifyChanged();
    QCOMPARE(f.labels().at(1), P::proxies);

    f.store.appState.pageLabel = QStringLiteral("tools");
    f.store.notifyChanged();
    QCOMPARE(f.model->navigation().pageLabel, P::tools);
    // Index 5 counts the list now in place: dashboard, proxies, purchase, referer, userInfo,
    // tools.
    QCOMPARE(f.model->navigation().currentIndex, qint64(5));

    f.store.appState.viewSize = QSizeF(500, 600);
    f.store.notifyChanged();
    QCOMPARE(f.model->navigation().viewMode, ViewMode::mobile);
    // Four notifyChanged calls each changed the navigation, giving four signals; the spy was
    // attached after construction, so building the model is not counted.
    QCOMPARE(changed.count(), 4);
}

void TestHomeViewModel::writesItDoesNotShowSignalNothing()
{
    Fixture f;
    f.store.appState.isInit = true;
    f.store.appState.groups = {shownGroup(QStringLiteral("A"))};
    f.store.notifyChanged();
    // The spies are attached only after the proxies entry is already shown, so the second group
    // added below changes nothing visible.
    QSignalSpy navigation(f.model.get(), &HomeViewModel::navigationChanged);
    QSignalSpy labels(f.model.get(), &HomeViewModel::showLabelsChanged);
    QSignalSpy loading(f.model.get(), &HomeViewModel::loadingChanged);
    Notifiers &n = f.shared->context().notifiers;
    // A traffic tick, a log line, a delay and new groups that still show the proxies entry.
    n.runtime.traffics.addTraffic(Traffic{1, 2});
    n.runtime.totalTraffic.setValue(Traffic{3, 4});
    n.runtime.logs.addLog(Log{});
    f.store.appState.groups = {shownGroup(QStringLiteral("A")), shownGroup(QStringLiteral("B"))};
    f.store.notifyChanged();
    // Flipping a setting the model does not display must not reach any of its three signals.
    f.store.config.appSetting.minimizeOnExit = !f.store.config.appSetting.minimizeOnExit;
    f.store.notifyChanged();
    QCOMPARE(navigation.count(), 0);
    QCOMPARE(labels.count(), 0);
    QCOMPARE(loading.count(), 0);
    f.store.appState.loading = true;
    f.store.notifyChanged();
    QCOMPARE(loading.count(), 1);
    QVERIFY(f.model->loading());
}

void TestHomeViewModel::operationsGoThroughTheNotifiers()
{
    Fixture f;
    const AppSettingProps before = f.store.config.appSetting;
    QSignalSpy labels(f.model.get(), &HomeViewModel::showLabelsChanged);
    QSignalSpy stored(&f.store, &GlobalState::changed);
    f.model->toggleLabels();
    // Only showLabel may differ; comparing the whole AppSettingProps catches a toggle that
    // rewrites other settings.
    AppSettingProps expected = before;
    expected.showLabel = !before.showLabel;
    QVERIFY(f.store.config.appSetting == expected);
    QCOMPARE(f.model->showLabels(), expected.showLabel);
    QCOMPARE(labels.count(), 1);
    // One store change for the toggle shows the write went through the store, not just into the
    // model's own state.
    QCOMPARE(stored.count(), 1);

    f.model->setSideWidth(96);
    QCOMPARE(f.store.appState.sideWidth, 96.0);
    // The same width again is no write.
    f.model->setSideWidth(96);
    // Two store changes so far, the toggle and the first width; the repeated 96 added none.
    QCOMPARE(stored.count(), 2);

    // Without a controller the page is written through the current-page state.
    f.model->selectPage(PageLabel::tools);
    QCOMPARE(f.store.appState.pageLabel, QStringLiteral("tools"));
    QCOMPARE(f.model->currentPage(), PageLabel::tools);
    QCOMPARE(f.model->navigation().pageLabel, PageLabel::tools);
}

void TestHomeViewModel::ownWidthUntilAViewSizeIsReported()
{
    Fixture f(0);
    f.model->setFallbackWidth(500);
    // With no reported width, the model takes the fallback, and 500 gives mobile here, as it did
    // in the first test.
    QCOMPARE(f.model->viewWidth(), 500.0);
    QCOMPARE(f.model->navigation().viewMode, ViewMode::mobile);
    f.store.appState.viewSize = QSizeF(900, 600);
    f.store.notifyChanged();
    // Once the store reports 900, that width overrides the fallback and the mode turns desktop.
    QCOMPARE(f.model->viewWidth(), 900.0);
    QCOMPARE(f.model->navigation().viewMode, ViewMode::desktop);
}

QTEST_GUILESS_MAIN(TestHomeViewModel)
#include "tst_home_view_model.moc"
