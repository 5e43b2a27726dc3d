// What one traffic tick costs the UI thread while the dashboard shows with the proxy running:
// the controller's traffic step (a new speed sample, then the new totals) and the run-time
// write, each a store write, followed by the event processing that repaints the cards that
// show them (speed chart and rate, traffic donut and values). Every offered card is on the
// grid. Prints
//   dashboard_tick_ms: N ms               (per tick, budget 2 ms)
//   dashboard_tick_full_repaint_ms: N ms  (the same with the whole window repainted each tick)

#include <cstdio>
#include <memory>

#include <QApplication>
#include <QElapsedTimer>

#include "app/global_state.h"
#include "state/notifiers.h"
#include "ui/dashboard/dashboard_view.h"
#include "ui/shell/page_registry.h"
#include "ui/widgets/scaffold_navigator.h"
#include "viewmodel/dashboard/dashboard_view_model.h"
#include "viewmodel/shared_state.h"
#include "viewmodel/view_model_context.h"

using namespace ovra;

namespace {

double msPerTick(GlobalState &store, QWidget &window, int ticks, bool fullRepaint)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < ticks; ++i) {
        // As the controller's traffic step writes.
        store.appState.traffics.add(Traffic{double(1000 + i * 37 % 5000), double(i * 91 % 70000)});
        store.appState.traffics = store.appState.traffics.copyWith();
        store.notifyChanged();
        store.appState.totalTraffic = Traffic{double(i * 1000), double(i * 20000)};
        store.notifyChanged();
        store.appState.runTime = qint64(1000 * (i + 1));
        store.notifyChanged();
        // The repaint the writes asked for (only what changed), or the whole window.
        QCoreApplication::processEvents();
        if (fullRepaint)
            window.repaint();
    }
    return double(timer.nsecsElapsed()) / 1e6 / ticks;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    GlobalState store{GlobalStateServices{}};
    Profile profile;
    profile.id = QStringLiteral("p1");
    store.config.profiles = {profile};
    store.config.currentProfileId = profile.id;
    store.config.appSetting.dashboardWidgets =
        addableDashboardWidgets({}); // every card offered here
    store.appState.isInit = true;
    store.appState.viewSize = QSizeF(1200, 800);
    store.appState.runTime = 0;
    store.appState.localIp = QStringLiteral("192.168.1.20");
    SharedState shared(store);
    PageRegistry pages(shared.context());
    registerAllPages(pages, pages.context());
    ui::Navigator window;
    window.resize(1200, 800);
    auto *page = new ui::DashboardView(pages.context());
    window.push(new ui::PageRoute(page));
    window.show();
    QCoreApplication::processEvents();
    msPerTick(store, window, 30, false); // warm-up
    const double figure = msPerTick(store, window, 600, false);
    const double full = msPerTick(store, window, 200, true);
    std::printf("dashboard_tick_ms: %.4f ms\n", figure);
    std::printf("dashboard_tick_full_repaint_ms: %.4f ms\n", full);
    return 0;
}
