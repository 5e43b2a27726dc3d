// The proxies page on a large profile: build time, the slowest scroll frame of the list view
// with every group unfolded, the longest stall while 10,000 delay results arrive, one search
// keystroke and the resident memory. The first argument may name a profile as make-profile.py
// writes it (YAML, or JSON with --json); otherwise one of the tool's default size (5,000
// proxies, 300 groups, 50,000 rules) is made with it, or one of another shape with
// `--proxies N --groups M`. `--shots DIR` also saves screenshots, `--dark` uses the dark
// theme, `--scale F` the text scale F (0.8 to 1.4).

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <nlohmann/json.hpp>
#include <yaml-cpp/yaml.h>

#include "app/app_controller.h"
#include "app/group_selection.h"
#include "app/global_state.h"
#include "l10n/app_localizations.h"
#include "state/derived_notifiers.h"
#include "state/notifiers.h"
#include "ui/proxies/proxies_items_view.h"
#include "ui/proxies/proxies_list_view.h"
#include "ui/proxies/proxies_view.h"
#include "ui/proxies/proxies_tab_view.h"
#include "ui/shell/page_registry.h"
#include "ui/widgets/scaffold_navigator.h"
#include "ui/widgets/theme.h"
#include "viewmodel/proxies/proxies_view_model.h"
#include "viewmodel/shared_state.h"

using namespace ovra;
using Clock = std::chrono::steady_clock;

namespace {

// Converts a steady_clock duration to fractional milliseconds. Every wall-clock figure the bench
// prints passes through here.
double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// The CPU time of this thread: on a loaded machine the wall clock also counts the time other
// processes hold the core, this only our own work.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // Seconds and nanoseconds are added up as milliseconds. For example, 2 s plus 500,000 ns gives
    // 2000.5 ms.
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// Takes the values by copy, so the sort does not reorder the caller's samples. It picks a
// nearest-rank value and does not interpolate.
double percentile(std::vector<double> values, double p)
{
    // Without this guard, size() - 1 would wrap around on an empty vector.
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // The index is p times the count, truncated and capped at the last element. With 10 values, p
    // = 0.95 gives 9.5, truncated to 9, the largest value. p = 0.5 gives index 5, the upper of the
    // two middle values. p = 1.0 gives 10, capped to 9, the maximum.
    const auto at = std::size_t(std::min(double(values.size() - 1), p * double(values.size())));
    return values[at];
}

// Converts a YAML tree recursively. Every scalar becomes a JSON string, so numbers and booleans
// arrive as text. Null and undefined nodes become JSON null. A repeated map key overwrites the
// earlier one.
nlohmann::json yamlToJson(const YAML::Node &node)
{
    switch (node.Type()) {
    case YAML::NodeType::Map: {
        nlohmann::json object = nlohmann::json::object();
        for (const auto &item : node)
            object[item.first.as<std::string>()] = yamlToJson(item.second);
        return object;
    }
    case YAML::NodeType::Sequence: {
        nlohmann::json array = nlohmann::json::array();
        for (const auto &item : node)
            array.push_back(yamlToJson(item));
        return array;
    }
    case YAML::NodeType::Scalar:
        return node.as<std::string>();
    default:
        return nullptr;
    }
}

// The parser is chosen only by a case-sensitive ".json" suffix; any other path is read as YAML.
// Parse errors from either library are not caught here and end the program.
nlohmann::json loadProfile(const QString &path)
{
    if (path.endsWith(QStringLiteral(".json"))) {
        std::ifstream in(path.toStdString());
        return nlohmann::json::parse(in);
    }
    return yamlToJson(YAML::LoadFile(path.toStdString()));
}

// make-profile.py beside the repository (../shared/tools), or where OVRA_MAKE_PROFILE says.
QString makeProfileTool()
{
    // A set OVRA_MAKE_PROFILE wins even if no file exists at that path.
    const QString env = qEnvironmentVariable("OVRA_MAKE_PROFILE");
    if (!env.isEmpty())
        return env;
    // OVRA_SOURCE_DIR is fixed at compile time. The two relative locations are tried in order, the
    // first existing one wins, and an empty string means neither exists.
    const QDir source(QStringLiteral(OVRA_SOURCE_DIR));
    for (const QString &relative : {QStringLiteral("../shared/tools/make-profile.py"),
                                    QStringLiteral("../../shared/tools/make-profile.py")}) {
        const QString path = QDir::cleanPath(source.filePath(relative));
        if (QFile::exists(path))
            return path;
    }
    return {};
}

// Runs the tool with python3 and sends its standard output into profile.yaml inside the temporary
// directory, always with 50,000 rules. The path stays valid only as long as that directory lives.
QString makeProfile(const QTemporaryDir &dir, const QString &proxies, const QString &groups)
{
    const QString tool = makeProfileTool();
    if (tool.isEmpty())
        return {};
    const QString path = dir.filePath(QStringLiteral("profile.yaml"));
    QProcess run;
    run.setStandardOutputFile(path);
    run.start(QStringLiteral("python3"), {tool, QStringLiteral("--proxies"), proxies,
                                          QStringLiteral("--groups"), groups,
                                          QStringLiteral("--rules"), QStringLiteral("50000")});
    // waitForFinished is false on a two-minute timeout or if python3 never started. Either case,
    // or a nonzero exit, yields an empty path, which main reports as a missing profile.
    if (!run.waitForFinished(120000) || run.exitCode() != 0)
        return {};
    return path;
}

// Anything not listed, including "select" and unknown strings, is treated as a selector group.
GroupType groupType(const std::string &type)
{
    if (type == "url-test")
        return GroupType::URLTest;
    if (type == "fallback")
        return GroupType::Fallback;
    if (type == "load-balance")
        return GroupType::LoadBalance;
    if (type == "relay")
        return GroupType::Relay;
    return GroupType::Selector;
}

// The groups as a core reports them: "GLOBAL" first, then the profile's groups.
QList<Group> groupsOf(const nlohmann::json &profile)
{
    // Maps each proxy name to its profile type. With duplicate names, insert keeps the last one.
    QHash<QString, QString> types;
    for (const auto &proxy : profile.value("proxies", nlohmann::json::array()))
        types.insert(QString::fromStdString(proxy.value("name", "")),
                     QString::fromStdString(proxy.value("type", "")));
    // Maps group names to their enum's name, so a group that lists another group shows that entry
    // with the group's type rather than a proxy type.
    QHash<QString, QString> groupTypes;
    for (const auto &g : profile.value("proxy-groups", nlohmann::json::array()))
        groupTypes.insert(QString::fromStdString(g.value("name", "")),
                          QString::fromStdString(enumName(groupType(g.value("type", "select")))));
    QList<Group> groups;
    Group global;
    global.name = QStringLiteral("GLOBAL");
    global.type = GroupType::Selector;
    for (const auto &g : profile.value("proxy-groups", nlohmann::json::array())) {
        Group group;
        group.name = QString::fromStdString(g.value("name", ""));
        group.type = groupType(g.value("type", "select"));
        if (g.contains("url"))
            group.testUrl = QString::fromStdString(g.value("url", ""));
        for (const auto &entry : g.value("proxies", nlohmann::json::array())) {
            const QString name = QString::fromStdString(entry.get<std::string>());
            // The lookup order is group name, then proxy name, then "Direct". An entry such as
            // DIRECT, or any name not defined in the profile, therefore gets "Direct".
            QString type = groupTypes.value(name, types.value(name, QStringLiteral("Direct")));
            group.all.push_back(Proxy{name, type, std::nullopt});
        }
        // The selection starts at the first member. An empty group keeps its default selection.
        if (!group.all.isEmpty())
            group.now = group.all.first().name;
        // GLOBAL lists every group as one of its entries, typed by the group's enum name.
        global.all.push_back(
            Proxy{group.name, QString::fromStdString(enumName(group.type)), std::nullopt});
        groups.push_back(group);
    }
    // Prepending after the loop puts GLOBAL first. Groups A (select) and B (url-test) give
    // [GLOBAL{A, B}, A, B].
    groups.prepend(global);
    return groups;
}

// Reads the VmRSS line, which is in kB. For example, "VmRSS:   204800 kB" becomes "204800",
// divided by 1024 gives 200 MB. It returns 0 if the file cannot be read or the line is absent.
double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// Runs a fixed number of event-loop passes, not until idle. Extra passes let events posted by
// earlier handlers run too.
void settle(int rounds = 3)
{
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents();
}

// Keeps processing events, at most 10 ms per call, until the time is up, so timers and deferred
// repaints fire during the wait.
void waitMs(int total)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < total)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform lets the bench run without a display unless the caller has chosen a
    // platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString profilePath;
    QString shots;
    bool dark = false;
    double textScale = 1.0;
    QString proxies = QStringLiteral("5000");
    QString groupCount = QStringLiteral("300");
    const QStringList args = app.arguments();
    // Any argument that is not a recognised option, including an option missing its value, is
    // taken as the profile path, and the last one wins. --proxies and --groups go through toInt,
    // so non-numeric text becomes "0".
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--shots") && i + 1 < args.size())
            shots = args[++i];
        else if (args[i] == QStringLiteral("--dark"))
            dark = true;
        else if (args[i] == QStringLiteral("--scale") && i + 1 < args.size())
            textScale = args[++i].toDouble();
        else if (args[i] == QStringLiteral("--proxies") && i + 1 < args.size())
            proxies = QString::number(args[++i].toInt());
        else if (args[i] == QStringLiteral("--groups") && i + 1 < args.size())
            groupCount = QString::number(args[++i].toInt());
        else
            profilePath = args[i];
    }
    // Holds the generated profile and the config file and lives until main returns.
    QTemporaryDir temp;
    if (profilePath.isEmpty())
        profilePath = makeProfile(temp, proxies, groupCount);
    if (profilePath.isEmpty()) {
        std::fprintf(stderr, "bench_proxies: no profile (make-profile.py failed)\n");
        return 1;
    }
    AppLocalizations::load(l10n::Locale{QStringLiteral("en"), std::nullopt, std::nullopt});
    ui::ThemeSettings themeSettings;
    themeSettings.mode = dark ? ThemeMode::dark : ThemeMode::light;
    themeSettings.textScale = std::clamp(textScale, 0.8, 1.4);
    ui::Theme::instance().apply(themeSettings);

    const QList<Group> groups = groupsOf(loadProfile(profilePath));

    GlobalStateServices services;
    // The config path points into the temporary directory, so the bench never writes a real
    // configuration.
    services.configFilePath = temp.filePath(QStringLiteral("config.yaml"));
    GlobalState state(services);
    Debouncer debouncer;
    AppController controller(state, {}, debouncer);
    // The state and controller refer to each other, so the controller is handed to the state right
    // after both exist.
    state.setAppController(&controller);
    Profile profile;
    profile.id = QStringLiteral("1");
    state.config.profiles = {profile};
    state.config.currentProfileId = QStringLiteral("1");
    // The list style makes the page build its list view, which the scroll and screenshot steps
    // read through listView().
    state.config.proxiesStyle.type = ProxiesType::list;
    state.appState.viewSize = QSizeF(1280, 800);
    state.appState.pageLabel = QStringLiteral("proxies");
    {
        // Every shown group unfolded.
        Profile &p = state.config.profiles[0];
        for (const Group &g : groups)
            p.unfoldSet.insert(g.name);
    }
    Notifiers notifiers(state);
    DerivedNotifiers derived(state, notifiers.runtime, notifiers.settings);
    state.appState.groups = groups;
    state.notifyChanged();
    // proxies_entries counts the entries of the groups that groupsOfMode returns for rule mode. A
    // proxy listed in several groups is counted once per group.
    qsizetype entries = 0;
    for (const Group &g : groupsOfMode(Mode::rule, groups))
        entries += g.all.size();

    ui::Navigator navigator;
    navigator.resize(1280, 800);
    auto *home = new QWidget;
    navigator.push(new ui::PageRoute(home));
    navigator.show();
    settle();

    const bool detail = qEnvironmentVariableIsSet("OVRA_BENCH_DETAIL");
    // Give back the heap the profile's parse left free (yaml-cpp's nodes for 50,000 rules): the
    // figure is the page's, not that of this bench's own loading.
    const double rssAfterLoading = residentMb();
    // The glibc call hands free heap pages back to the system, so rssBeforePage excludes what the
    // parse left behind.
    malloc_trim(0);
    const double rssBeforePage = residentMb();
    // The build time spans the page's construction through its first synchronous repaint, measured
    // both as wall time and as this thread's CPU time.
    const double buildCpuStart = threadCpuMs();
    const auto buildStart = Clock::now();
    PageRegistry registry(viewModelContext(state, notifiers, derived));
    auto *page = new ui::ProxiesView(registry.context(), home);
    page->setGeometry(0, 0, 1280, 800);
    page->show();
    page->repaint();
    const double buildMs = ms(Clock::now() - buildStart);
    const double buildCpuMs = threadCpuMs() - buildCpuStart;
    // Settling happens after the clocks stop, so deferred work queued by the build is not counted
    // in the build time.
    settle();

    ui::ProxiesItemsView *list = page->listView()->items();
    // Scroll through the whole list, one frame per step.
    double scrollMax = 0;
    std::vector<double> frames;
    std::vector<double> frameCpu;
    // One frame per 97 px up to and including maxPosition(). A maxPosition of 1000 gives frames at
    // 0, 97, …, 970: 11 frames.
    const double step = 97;
    for (double y = 0; y <= list->maxPosition(); y += step) {
        const double cpuStart = threadCpuMs();
        const auto start = Clock::now();
        list->jumpTo(y);
        // repaint() paints synchronously, so each frame's time includes painting and not just
        // scheduling an update.
        list->viewport()->repaint();
        const double frame = ms(Clock::now() - start);
        frames.push_back(frame);
        frameCpu.push_back(threadCpuMs() - cpuStart);
        // 16 ms is about one frame at 60 Hz.
        if (detail && frame > 16)
            std::printf("  slow frame at %.0f: %.1f ms (cpu %.1f ms)\n", y, frame, frameCpu.back());
        scrollMax = std::max(scrollMax, frame);
    }
    list->jumpTo(0);
    settle();

    // 10,000 delay results in bursts as the core link hands them over, while a heartbeat
    // measures how long the event loop is kept from it.
    ProxiesModel *model = page->viewModel()->model();
    // Collects up to 10,000 names in the model's group order, so a proxy in several groups may
    // appear more than once.
    QStringList names;
    for (int g = 0; g < model->groupCount() && names.size() < 10000; ++g)
        for (int i = 0; i < model->proxyCount(g) && names.size() < 10000; ++i)
            names << model->proxy(g, i).name;
    // Pads with names that belong to no group. A model with 6,000 entries adds "extra-6000"
    // through "extra-9999".
    while (names.size() < 10000)
        names << QStringLiteral("extra-%1").arg(names.size());
    double stallMax = 0;
    {
        Clock::time_point last = Clock::now();
        QTimer heartbeat;
        // A 1 ms heartbeat records the gap since its previous tick. The largest gap is the longest
        // time the event loop was kept from running it.
        heartbeat.setInterval(1);
        QObject::connect(&heartbeat, &QTimer::timeout, [&] {
            const auto now = Clock::now();
            stallMax = std::max(stallMax, ms(now - last));
            last = now;
        });
        heartbeat.start();
        const QString url = state.config.appSetting.testUrl;
        int sent = 0;
        QTimer burst;
        // An interval of 0 fires whenever the loop is idle, so the bursts interleave with the
        // heartbeat as core messages would.
        burst.setInterval(0);
        QObject::connect(&burst, &QTimer::timeout, [&] {
            // Markers first (one pass), then the answers.
            const int chunk = 250;
            // 250 results per burst and 20,000 in total gives 80 bursts. The first 10,000 send 0
            // to every name. The rest send 40 + sent % 900; for example, sent 10,005 sends 40 +
            // 105 = 145.
            for (int i = 0; i < chunk && sent < 20000; ++i, ++sent) {
                // The modulo makes the second pass hit the same names in the same order.
                const QString &name = names[sent % 10000];
                controller.groupSelection().setDelay(
                    Delay{name, url, sent < 10000 ? 0 : 40 + sent % 900});
            }
            if (sent >= 20000)
                burst.stop();
        });
        // Reset just before the first burst, so the time spent setting up is not counted as a
        // stall.
        last = Clock::now();
        burst.start();
        while (burst.isActive())
            QCoreApplication::processEvents();
        // Settling before the heartbeat stops means work queued by the last burst still counts
        // toward the stall.
        settle();
        heartbeat.stop();
    }

    // One keystroke after another; the slowest counts.
    double keystrokeMax = 0;
    double keystrokeCpuMax = 0;
    // The sequence types "h", then "hk", deletes back to "h", clears the field, then types "0" and
    // "01" and clears again.
    for (const QString &query : {QStringLiteral("h"), QStringLiteral("hk"), QStringLiteral("h"),
                                 QString(), QStringLiteral("0"), QStringLiteral("01"), QString()}) {
        const double cpuStart = threadCpuMs();
        const auto start = Clock::now();
        page->viewModel()->setQuery(query);
        // Taken before the repaint, so the detail line can split the query's CPU time from the
        // paint's.
        const double queryCpu = threadCpuMs() - cpuStart;
        list->viewport()->repaint();
        keystrokeMax = std::max(keystrokeMax, ms(Clock::now() - start));
        keystrokeCpuMax = std::max(keystrokeCpuMax, threadCpuMs() - cpuStart);
        if (detail)
            std::printf("  keystroke \"%s\": %.1f ms, cpu: query %.1f paint %.1f ms\n",
                        qPrintable(query), ms(Clock::now() - start), queryCpu,
                        threadCpuMs() - cpuStart - queryCpu);
    }
    settle();
    // The memory figure is read after the delay storm and the searches, so it includes what they
    // left allocated.
    const double rss = residentMb();

    std::printf("proxies_entries: %lld entries\n", static_cast<long long>(entries));
    std::printf("proxies_build_ms: %.1f ms\n", buildMs);
    std::printf("proxies_scroll_frame_max_ms: %.1f ms\n", scrollMax);
    std::printf("proxies_delay_storm_max_stall_ms: %.1f ms\n", stallMax);
    std::printf("proxies_search_keystroke_ms: %.1f ms\n", keystrokeMax);
    std::printf("proxies_rss_mb: %.1f MB\n", rss);
    if (detail) {
        std::printf("  build cpu %.1f ms\n", buildCpuMs);
        std::printf(
            "  scroll frames %zu: wall p50 %.1f p95 %.1f p99 %.1f max %.1f ms; cpu p50 %.1f "
            "p95 %.1f p99 %.1f max %.1f ms\n",
            frames.size(), percentile(frames, 0.5), percentile(frames, 0.95),
            percentile(frames, 0.99), scrollMax, percentile(frameCpu, 0.5),
            percentile(frameCpu, 0.95), percentile(frameCpu, 0.99), percentile(frameCpu, 1.0));
        std::printf("  keystroke cpu max %.1f ms\n", keystrokeCpuMax);
        std::printf("  rss before the page %.1f MB (%.1f MB before the loading's free heap was "
                    "given back)\n",
                    rssBeforePage, rssAfterLoading);
    }

    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        // For example, --dark --scale 1.2 gives "-dark-x1.2", so the first shot is
        // list-dark-x1.2.png. The unclamped argument is used here.
        if (textScale != 1.0)
            suffix += QStringLiteral("-x%1").arg(textScale);
        // With more than three headers, the view goes to 150 px past the third header's offset, so
        // a group header is pinned at the top. Otherwise it goes to 200.
        list->jumpTo(list->headerOffsets().size() > 3 ? list->headerOffsets()[2] + 150 : 200);
        // The wait lets scheduled repaints run before the window is grabbed.
        waitMs(300);
        navigator.grab().save(shots + QStringLiteral("/list") + suffix + QStringLiteral(".png"));
        // The keyboard focus on the pinned header's delay test button.
        navigator.activateWindow();
        list->setFocus(Qt::TabFocusReason);
        list->setFocusItem({ui::ProxiesItemsView::Hit::headerTest, 2});
        waitMs(300);
        navigator.grab().save(shots + QStringLiteral("/list-focus") + suffix +
                              QStringLiteral(".png"));
        // updateStyle receives the current style by value and stores the returned copy, here
        // switched to the tab layout.
        page->viewModel()->updateStyle([](ProxiesStyle s) {
            s.type = ProxiesType::tab;
            return s;
        });
        waitMs(300);
        navigator.grab().save(shots + QStringLiteral("/tab") + suffix + QStringLiteral(".png"));
        // A proxy provider updated two hours before now, and a rule provider with no entries and
        // an ampersand in its name.
        ExternalProvider a;
        a.name = QStringLiteral("provider-a");
        a.type = QStringLiteral("Proxy");
        a.vehicleType = QStringLiteral("HTTP");
        a.count = 120;
        a.updateAt = QDateTime::currentDateTime().addSecs(-7200);
        ExternalProvider r = a;
        r.name = QStringLiteral("reject & ads");
        r.type = QStringLiteral("Rule");
        r.count = 0;
        r.vehicleType = QStringLiteral("File");
        state.appState.providers = {a, r};
        // The providers are announced before the providers view opens.
        state.notifyChanged();
        page->openProviders();
        waitMs(800);
        navigator.grab().save(shots + QStringLiteral("/providers") + suffix +
                              QStringLiteral(".png"));
        // Removes the navigator's top route before the settings open.
        navigator.pop();
        waitMs(600);
        page->openSettings();
        waitMs(800);
        navigator.grab().save(shots + QStringLiteral("/settings") + suffix +
                              QStringLiteral(".png"));
    }
    // The page is deleted while the registry, notifiers and state it was built from still exist.
    // The locals declared after them, including the registry, are destroyed first when main
    // returns.
    delete page;
    return 0;
}
