// How fast the program shows its window and how much memory it holds then. Starts the built
// program (bin/ovra beside this bench's folder) against the demo panel and the helper service
// stand-ins, as scripts/run.sh does, several times, and prints
//   first_frame_ms: median from process start to the first painted frame of the main window
//   first_frame_min_ms: the fastest of those starts (the least disturbed by other load)
//   first_frame_cpu_ms: median processor time the program had used by its first frame (all
//     threads), which moves much less with the machine's load than the wall-clock figure
//   startup_rss_mb: median resident memory a few seconds after that frame (dashboard, no web page)
//   startup_web_engine_mapped: runs whose process had mapped the web engine by then
// The first start (which creates the settings) is a warm-up and is not counted.
//
// Usage: bench_startup [--runs N] [--bin DIR] [--settle-ms MS] [--maps FILE]
// --maps keeps the memory map of the last run's process (what was loaded) in FILE.
// Runs under the platform the environment gives (for example `xvfb-run -a bench_startup`);
// without a display it uses the offscreen platform. The figures depend on the machine's load:
// compare medians taken on the same machine.

#include <algorithm>
#include <cstdio>
#include <optional>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include "support/program_setup.h"

namespace {

void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

double residentMb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

bool mapsWebEngine(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Run
{
    double firstFrameMs = -1;
    double cpuMs = -1;
    double rssMb = -1;
    bool webEngine = false;
};

std::optional<Run> startOnce(const QString &program, const QProcessEnvironment &env,
                             const QString &marker, int settleMs, const QString &mapsCopy)
{
    QFile::remove(marker);
    QProcess ovra;
    ovra.setProcessEnvironment(env);
    ovra.setStandardOutputFile(QProcess::nullDevice());
    ovra.setStandardErrorFile(QProcess::nullDevice());
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    ovra.start(program, {});
    if (!ovra.waitForStarted(10000))
        return std::nullopt;
    std::optional<Run> run;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 60000 && ovra.state() == QProcess::Running) {
        QFile file(marker);
        if (file.open(QIODevice::ReadOnly)) {
            // "<epoch ms>\n<processor ms>\n", written in one go once the frame is painted (an
            // older build writes the first line only).
            const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
            if (!lines[0].isEmpty()) {
                run = Run{};
                run->firstFrameMs = double(lines[0].toLongLong() - started);
                if (lines.size() >= 2)
                    run->cpuMs = lines[1].toDouble();
                break;
            }
        }
        QThread::msleep(5);
    }
    if (run) {
        settle(settleMs);
        run->rssMb = residentMb(ovra.processId());
        run->webEngine = mapsWebEngine(ovra.processId());
        if (!mapsCopy.isEmpty()) {
            QFile in(QStringLiteral("/proc/%1/smaps").arg(ovra.processId()));
            QFile out(mapsCopy);
            if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly))
                out.write(in.readAll());
        }
    }
    ovra.terminate();
    if (!ovra.waitForFinished(10000)) {
        ovra.kill();
        ovra.waitForFinished(5000);
    }
    return run;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int runs = 7;
    int settleMs = 3000;
    QString mapsCopy;
    QString binDir =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin"));
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--bin"))
            binDir = args[i + 1];
        else if (args[i] == QLatin1String("--settle-ms"))
            settleMs = std::max(0, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--maps"))
            mapsCopy = args[i + 1];
    }
    const QDir bin(binDir);
    const QString program = bin.filePath(QStringLiteral("ovra"));
    if (!QFile::exists(program)) {
        std::fprintf(stderr, "bench_startup: no program at %s\n", qPrintable(program));
        return 1;
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")) &&
        !env.contains(QStringLiteral("DISPLAY")) &&
        !env.contains(QStringLiteral("WAYLAND_DISPLAY")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    std::fprintf(stderr, "bench_startup: platform %s, %d runs\n",
                 env.contains(QStringLiteral("QT_QPA_PLATFORM"))
                     ? qPrintable(env.value(QStringLiteral("QT_QPA_PLATFORM")))
                     : "default (display)",
                 runs);

    bench::ProgramSetup setup;
    if (!setup.start(bin, env, "bench_startup"))
        return 1;
    env = setup.environment();
    const QString marker = setup.firstFrameMarker();

    QList<double> frames;
    QList<double> cpu;
    QList<double> rss;
    int webEngine = 0;
    for (int i = 0; i <= runs; ++i) {
        const std::optional<Run> run = startOnce(program, env, marker, settleMs, mapsCopy);
        if (!run) {
            std::fprintf(stderr, "bench_startup: run %d showed no frame\n", i);
            continue;
        }
        std::fprintf(stderr, "bench_startup: run %d%s: %.0f ms (%.0f ms processor), %.1f MB%s\n",
                     i, i == 0 ? " (warm-up)" : "", run->firstFrameMs, run->cpuMs, run->rssMb,
                     run->webEngine ? ", web engine mapped" : "");
        if (i == 0)
            continue;
        frames << run->firstFrameMs;
        cpu << run->cpuMs;
        rss << run->rssMb;
        webEngine += run->webEngine ? 1 : 0;
    }
    if (frames.isEmpty())
        return 1;
    std::printf("first_frame_ms: %.0f ms\n", median(frames));
    std::printf("first_frame_min_ms: %.0f ms\n", *std::min_element(frames.begin(), frames.end()));
    std::printf("first_frame_cpu_ms: %.0f ms\n", median(cpu));
    std::printf("startup_rss_mb: %.1f MB\n", median(rss));
    std::printf("startup_web_engine_mapped: %d runs\n", webEngine);
    return 0;
}
