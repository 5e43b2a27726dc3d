// KorvenaCore, the stand-in proxy core: connects to 127.0.0.1:<port> (its only argument) and
// answers the client's newline-delimited JSON requests from a configuration it loads with
// yaml-cpp. It proxies no traffic; it makes up traffic counters and connections while its
// listener "runs", and measures delays by timing a TCP connect to a proxy's server.
//
// Fault injection, for tests (every length in milliseconds, multiplied by OVRA_TIME_SCALE; a
// method list is comma-separated wire names, "*" meaning every method):
//   OVRA_TIME_SCALE=<factor>          scales every delay, pause and interval below and the
//                                     traffic tick (1 s) and delay-test limit
//   OVRA_CORE_DELAY=<m>:<ms>,...      answers these methods that much later ("*:<ms>" for all)
//   OVRA_CORE_DROP=<methods>          never answers these methods
//   OVRA_CORE_WRONG_TYPE=<methods>    answers with data of another JSON type than documented
//                                     (a text becomes a number, a boolean a text, an object a
//                                     list, a list an object)
//   OVRA_CORE_MALFORMED=<methods>     sends the answer line cut in half (not JSON)
//   OVRA_CORE_JUNK=<methods>          sends lines the client must reject (empty, not JSON, a
//                                     list, unknown method, code 1, numeric id, no method, an
//                                     event of unknown type) before the proper answer
//   OVRA_CORE_SPLIT=<methods>         writes the answer in pieces of 1 to 7 bytes, 5 ms apart
//   OVRA_CORE_BAD_UTF8=<methods>      puts bytes that are not UTF-8 into the answer line
//   OVRA_CORE_LINE_END=lf|crlf|cr     the line end of everything it writes (default lf)
//   OVRA_CORE_CRASH_AFTER=<n>         answers n requests, then aborts when the next arrives
//   OVRA_CORE_CRASH_ON=<methods>      aborts, unanswered, when one of these arrives
//   OVRA_CORE_SECOND_CONNECTION=<ms>  opens a second connection that long after the first;
//                                     events then go to the newest connection
//   OVRA_CORE_CONNECT_DELAY=<ms>      connects that late
//   OVRA_CORE_NEVER_CONNECT=1         never connects (and waits to be killed)
//   OVRA_CORE_STDERR=<text>           writes the text to standard error once connected
//   OVRA_CORE_DIAL_ANY=1              lets delay tests and provider downloads reach hosts other
//                                     than loopback (off by default, so tests stay on the
//                                     machine)
//
// The process ends with 0 when the client has closed every connection or after "shutdown",
// with 1 when it cannot connect, with 2 on a bad argument, and abnormally (SIGABRT) on "crash"
// and the crash faults. It also ends when its parent process goes away.

#include <iostream>

#include <QCoreApplication>
#include <QTimer>

#include <unistd.h>

#include "core_server.h"
#include "faults.h"

using namespace ovra::standin;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool ok = false;
    const uint port = args.size() == 2 ? args.at(1).toUInt(&ok) : 0;
    if (!ok || port == 0 || port > 65535) {
        std::cerr << "usage: KorvenaCore <port>" << std::endl;
        return 2;
    }

    // A core whose parent is gone has nobody to talk to; this also ends a core that never
    // connects when the test that started it ends.
    const pid_t parent = getppid();
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, &app, [parent] {
        if (getppid() != parent)
            QCoreApplication::exit(0);
    });
    watchdog.start(500);

    CoreServer server(static_cast<quint16>(port), FaultPlan::fromEnvironment());
    QObject::connect(&server, &CoreServer::finished, &app, &QCoreApplication::exit,
                     Qt::QueuedConnection);
    server.start();
    return app.exec();
}
