// What the program costs while its window is hidden. Starts the built program (bin/ovra beside
// this bench's folder) against the demo panel and the helper service stand-ins, as
// scripts/run.sh does (the program starts the stand-in core itself), waits for its first frame,
// then prints
//   shown_cpu_ms_per_min: processor time of the program's process per minute, window shown
//   hidden_cpu_ms_per_min: the same after the window was closed to the background and the
//     rendering pause had taken effect (its "pause" log line)
// The window is closed the way a window manager asks it to (WM_DELETE_WINDOW); with the default
// settings that hides it. Needs an X display, for example `xvfb-run -a bench_hidden_idle`.
//
// Usage: bench_hidden_idle [--bin DIR] [--seconds S] [--settle-ms MS]
// --seconds is the length of each measurement (default 60), --settle-ms the wait after the first
// frame before the first one (default 8000).

#include <algorithm>
#include <cstdio>

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include "support/program_setup.h"

#ifdef OVRA_BENCH_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace {

// User plus system processor time of the process, all threads, in milliseconds.
double cpuMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The fields after the command name, which is in parentheses and may hold blanks.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const double ticks = fields[11].toDouble() + fields[12].toDouble();
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// Reads the program's output while waiting, so its pipe never fills.
class Output
{
public:
    explicit Output(QProcess &process)
        : m_process(process)
    {}

    void pump(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        do {
            const qint64 left = ms - timer.elapsed();
            m_process.waitForReadyRead(int(std::clamp<qint64>(left, 1, 100)));
            m_seen += m_process.readAll();
        } while (timer.elapsed() < ms && m_process.state() == QProcess::Running);
    }

    bool waitFor(const QByteArray &line, int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms && m_process.state() == QProcess::Running) {
            if (m_seen.contains(line))
                return true;
            pump(100);
        }
        return m_seen.contains(line);
    }

    // Forgets what was read, so a later wait sees only new lines.
    void clear() { m_seen.clear(); }

private:
    QProcess &m_process;
    QByteArray m_seen;
};

double perMinute(QProcess &process, Output &output, int seconds)
{
    const double before = cpuMs(process.processId());
    QElapsedTimer timer;
    timer.start();
    output.pump(seconds * 1000);
    const double after = cpuMs(process.processId());
    if (before < 0 || after < 0 || process.state() != QProcess::Running)
        return -1;
    return (after - before) * 60000.0 / double(timer.elapsed());
}

#ifdef OVRA_BENCH_X11
// The largest mapped window the process owns (by its _NET_WM_PID), or none.
Window findWindow(Display *display, Window parent, long pid, long *area)
{
    Window found = 0;
    Window root = 0, up = 0;
    Window *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count))
        return 0;
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    for (unsigned i = 0; i < count; ++i) {
        const Window w = children[i];
        XWindowAttributes attributes;
        if (pidAtom && XGetWindowAttributes(display, w, &attributes) &&
            attributes.map_state == IsViewable) {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, rest = 0;
            unsigned char *data = nullptr;
            if (XGetWindowProperty(display, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                                   &items, &rest, &data) == Success &&
                data) {
                const long owner = long(*reinterpret_cast<unsigned long *>(data));
                XFree(data);
                const long size = long(attributes.width) * attributes.height;
                if (owner == pid && size > *area) {
                    *area = size;
                    found = w;
                }
            }
        }
        if (const Window inner = findWindow(display, w, pid, area))
            found = inner;
    }
    if (children)
        XFree(children);
    return found;
}

// Asks the process's window to close, as a window manager's close button does.
bool closeWindow(qint64 pid)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    long area = 0;
    const Window window = findWindow(display, DefaultRootWindow(display), long(pid), &area);
    if (window) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
        XFlush(display);
    }
    XCloseDisplay(display);
    return window != 0;
}
#else
bool closeWindow(qint64)
{
    return false;
}
#endif

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int seconds = 60;
    int settleMs = 8000;
    QString binDir =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin"));
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--bin"))
            binDir = args[i + 1];
        else if (args[i] == QLatin1String("--seconds"))
            seconds = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--settle-ms"))
            settleMs = std::max(0, args[i + 1].toInt());
    }
    const QDir bin(binDir);
    const QString program = bin.filePath(QStringLiteral("ovra"));
    if (!QFile::exists(program)) {
        std::fprintf(stderr, "bench_hidden_idle: no program at %s\n", qPrintable(program));
        return 1;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_hidden_idle: needs an X display (xvfb-run -a ...)\n");
        return 1;
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    if (getuid() == 0)
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    bench::ProgramSetup setup;
    if (!setup.start(bin, env, "bench_hidden_idle"))
        return 1;
    env = setup.environment();
    const QString marker = setup.firstFrameMarker();

    QProcess ovra;
    ovra.setProcessEnvironment(env);
    ovra.setProcessChannelMode(QProcess::MergedChannels);
    ovra.start(program, {});
    Output output(ovra);
    int code = 1;
    [&] {
        if (!ovra.waitForStarted(10000))
            return;
        QElapsedTimer timer;
        timer.start();
        while (!QFile::exists(marker) && timer.elapsed() < 60000 &&
               ovra.state() == QProcess::Running)
            output.pump(50);
        if (!QFile::exists(marker)) {
            std::fprintf(stderr, "bench_hidden_idle: the program showed no frame\n");
            return;
        }
        output.pump(settleMs);
        const double shown = perMinute(ovra, output, seconds);

        output.clear();
        if (!closeWindow(ovra.processId())) {
            std::fprintf(stderr, "bench_hidden_idle: found no window of the program to close\n");
            return;
        }
        if (!output.waitFor("[APP] pause", 30000)) {
            std::fprintf(stderr, "bench_hidden_idle: the rendering did not pause\n");
            return;
        }
        output.pump(1000);
        const double hidden = perMinute(ovra, output, seconds);
        if (shown < 0 || hidden < 0) {
            std::fprintf(stderr, "bench_hidden_idle: the program ended while measured\n");
            return;
        }
        std::printf("shown_cpu_ms_per_min: %.0f ms\n", shown);
        std::printf("hidden_cpu_ms_per_min: %.0f ms\n", hidden);
        code = 0;
    }();
    ovra.terminate();
    if (!ovra.waitForFinished(10000)) {
        ovra.kill();
        ovra.waitForFinished(5000);
    }
    return code;
}
