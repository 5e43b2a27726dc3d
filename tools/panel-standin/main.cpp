// ovra-panel-standin: a demo account panel on 127.0.0.1 (port chosen by the system).
//
// It plays one demo account (demo@ovra.test / demo-password), and every account registered with
// it, with plans, orders, invitations, cards, the update manifest, the candidate list naming
// itself, and a subscription whose profile points at loopback proxies. On start it prints one line
//     listening on http://127.0.0.1:<port>
// then one line per request ("<path>"), and "panel: <text>" for what a real panel would e-mail
// (a password reset's verification code) or note (a registration). SIGINT and SIGTERM end it at
// once (it keeps nothing to save); with --watch-stdin so does its standard input closing, so a
// script's panel never outlives the script.

#include <iostream>

#include <QCoreApplication>
#include <QSocketNotifier>

#include <unistd.h>

#include "fakes/fake_panel.h"

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    ovra::test::FakePanel panel;
    if (panel.port() == 0) {
        std::cerr << "ovra-panel-standin: cannot listen on 127.0.0.1" << std::endl;
        return 1;
    }
    QObject::connect(&panel, &ovra::test::FakePanel::requestReceived,
                     [](const QString &path) { std::cout << path.toStdString() << std::endl; });
    // What a real panel would e-mail (verification codes) is printed instead.
    QObject::connect(&panel, &ovra::test::FakePanel::notice, [](const QString &line) {
        std::cout << "panel: " << line.toStdString() << std::endl;
    });

    if (app.arguments().contains(QStringLiteral("--watch-stdin"))) {
        auto *input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
        QObject::connect(input, &QSocketNotifier::activated, &app, [input] {
            char buffer[256];
            if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
                input->setEnabled(false);
                QCoreApplication::quit();
            }
        });
    }

    std::cout << "listening on " << panel.baseUrl().toStdString() << std::endl;
    return app.exec();
}
