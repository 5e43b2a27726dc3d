// What a store write costs the UI thread while the window shows the home page: the traffic
// tick the controller makes every second while the proxy runs (a new traffic point, then the
// new totals) and the run-time tick. Run with a large profile's groups in the store, and again
// with none: equal figures show that no listener copies or compares the group list per write.
// Prints
//   store_tick_ms: N ms            (per tick, 300 groups of 5,000 proxies)
//   store_tick_no_groups_ms: N ms  (per tick, no groups)

#include <cstdio>
#include <memory>

#include <QApplication>
#include <QElapsedTimer>

#include "app/global_state.h"
#include "ui/shell/home_page.h"
#include "ui/shell/main_window.h"
#include "ui/shell/page_registry.h"
#include "viewmodel/shared_state.h"
#include "viewmodel/view_model_context.h"

using namespace ovra;

namespace {

QList<Group> manyGroups(int groups, int proxies)
{
    QList<Proxy> all;
    for (int i = 0; i < proxies; ++i)
        all.push_back(Proxy{QStringLiteral("proxy %1").arg(i), QStringLiteral("Vmess"),
                            std::nullopt});
    QList<Group> out;
    for (int g = 0; g < groups; ++g) {
        Group group;
        group.name = QStringLiteral("group %1").arg(g);
        group.hidden = false;
        group.now = all.value(g % proxies).name;
        // Each group lists a share of the proxies.
        group.all = all.mid((g * 17) % proxies, proxies / 10);
        out.push_back(group);
    }
    return out;
}

double msPerTick(GlobalState &store, int ticks)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < ticks; ++i) {
        // As the controller's traffic step writes.
        store.appState.traffics.add(Traffic{double(i), double(2 * i)});
        store.appState.traffics = store.appState.traffics.copyWith();
        store.notifyChanged();
        store.appState.totalTraffic = Traffic{double(i * 10), double(i * 20)};
        store.notifyChanged();
        store.appState.runTime = qint64(1000 * (i + 1));
        store.notifyChanged();
        QCoreApplication::processEvents();
    }
    return double(timer.nsecsElapsed()) / 1e6 / ticks;
}

double run(const QList<Group> &groups)
{
    GlobalState store{GlobalStateServices{}};
    Profile profile;
    profile.id = QStringLiteral("p1");
    store.config.profiles = {profile};
    store.config.currentProfileId = profile.id;
    store.appState.isInit = true;
    store.appState.groups = groups;
    store.appState.viewSize = QSizeF(900, 640);
    store.appState.runTime = 0;
    SharedState shared(store);
    PageRegistry pages(shared.context());
    registerAllPages(pages, pages.context());
    ShellServices services;
    services.pages = &pages;
    auto window = std::make_unique<MainWindow>(store, services);
    window->resize(900, 640);
    window->show();
    QCoreApplication::processEvents();
    msPerTick(store, 50); // warm-up
    const double figure = msPerTick(store, 2000);
    window.reset();
    return figure;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double large = run(manyGroups(300, 5000));
    const double none = run({});
    std::printf("store_tick_ms: %.4f ms\n", large);
    std::printf("store_tick_no_groups_ms: %.4f ms\n", none);
    return 0;
}
