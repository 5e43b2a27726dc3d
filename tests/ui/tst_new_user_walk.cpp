#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <csignal>
#include <string>

#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/app_controller.h"
#include "common/build_info.h"
#include "core/core_controller.h"
#include "app/global_state.h"
#include "common/async.h"
#include "common/timing.h"
#include "core/core_service.h"
#include "model/enums.h"
#include "services/app_path.h"
#include "support/test_support.h"
#include "ui/dashboard/start_button.h"
#include "ui/panel/purchase_payment_page.h"
#include "ui/panel/purchase_detail_page.h"
#include "ui/shell/boot.h"
#include "ui/shell/main_window.h"
#include "ui/widgets/app_fonts.h"
#include "ui/widgets/dialog.h"
#include "ui/widgets/scaffold_navigator.h"

// A new user's walk through the whole program, booted as the program boots, against the demo
// panel executable and the stand-in core: sign in, plans, buy, pay, the profile replaced by the
// new plan's, Start on the dashboard, traffic shown. It runs on an X server of its own (Xvfb)
// when there is one, else offscreen; with OVRA_SHOT_DIR set it saves a picture of each step.

using namespace ovra;

namespace {

constexpr int kWalkStepTimeout = 60000;

// Xvfb on a display it picks itself; none when it cannot start.
struct WalkDisplay
{
    pid_t pid = 0;
    QByteArray name;

    WalkDisplay()
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        const std::string fd = std::to_string(fds[1]);
        pid = ::fork();
        if (pid == 0) {
            // The server ends with the test, also when the test crashes.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::close(fds[0]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1400x900x24",
                     "-nolisten", "tcp", static_cast<char *>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        if (pid < 0) {
            pid = 0;
            ::close(fds[0]);
            return;
        }
        // The server writes its display number once it accepts clients.
        pollfd ready{fds[0], POLLIN, 0};
        QByteArray line;
        while (::poll(&ready, 1, 30000) > 0) {
            char c = 0;
            if (::read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            line += c;
        }
        ::close(fds[0]);
        if (line.isEmpty()) {
            stop();
            return;
        }
        name = ":" + line;
    }
    ~WalkDisplay() { stop(); }

    void stop()
    {
        if (pid <= 0)
            return;
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        pid = 0;
    }
};

template <class T> T *findNamed(const QString &name)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        for (T *found : top->findChildren<T *>(name)) {
            if (found->isVisible())
                return found;
        }
    }
    return nullptr;
}

QWidget *mainWindow()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->inherits("ovra::MainWindow") && top->isVisible())
            return top;
    }
    return nullptr;
}

// One walk; each step says what it waited for when it fails.
class NewUserWalk
{
public:
    QString failure;
    // Set when the program failed on its own: the walk stops waiting.
    const QString *programFailure = nullptr;

    bool run(const QString &shotDir)
    {
        m_shotDir = shotDir;
        return started() && signIn() && buy() && connect();
    }

private:
    bool waitFor(const std::function<bool()> &condition, const QString &what,
                 int timeout = kWalkStepTimeout)
    {
        const auto ended = [this] { return programFailure && !programFailure->isEmpty(); };
        if (QTest::qWaitFor([&] { return ended() || condition(); }, timeout) && !ended())
            return true;
        failure = ended() ? *programFailure : QStringLiteral("timed out waiting for: ") + what;
        shot(QStringLiteral("failed"));
        return false;
    }

    bool click(QWidget *widget, const QString &what)
    {
        if (!widget) {
            failure = QStringLiteral("not found: ") + what;
            shot(QStringLiteral("failed"));
            return false;
        }
        // A composite button takes the click on its own button.
        if (!qobject_cast<QAbstractButton *>(widget)) {
            if (auto *inner = widget->findChild<QAbstractButton *>())
                widget = inner;
        }
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        return true;
    }

    bool clickNamed(const QString &name)
    {
        QWidget *widget = nullptr;
        if (!waitFor(
                [&] {
                    widget = findNamed<QWidget>(name);
                    return widget && widget->isEnabled();
                },
                name))
            return false;
        return click(widget, name);
    }

    bool openPage(PageLabel label)
    {
        closeDialogs();
        const QString name = QString::fromStdString(enumName(label));
        QAbstractButton *button = nullptr;
        if (!waitFor(
                [&] {
                    button = findNamed<QAbstractButton>(name);
                    return button != nullptr;
                },
                QStringLiteral("navigation to ") + name))
            return false;
        click(button, name);
        return waitFor([&] { return globalState().appState.pageLabel == name; },
                       QStringLiteral("page ") + name);
    }

    void shot(const QString &name)
    {
        if (m_shotDir.isEmpty())
            return;
        QWidget *window = mainWindow();
        if (!window)
            return;
        // Let slides and fades end before the picture.
        QTest::qWait(600);
        window->grab().save(QDir(m_shotDir).filePath(
            QStringLiteral("%1_%2.png").arg(++m_shots, 2, 10, QLatin1Char('0')).arg(name)));
    }

    static int dialogCount()
    {
        auto *window = static_cast<MainWindow *>(mainWindow());
        int dialogs = 0;
        for (ui::Route *route : window->navigator()->routes())
            dialogs += qobject_cast<ui::DialogRoute *>(route) ? 1 : 0;
        return dialogs;
    }

    // The dialogs shown over the window (sign-in reminder, new version) closed as "Later".
    static void closeDialogs()
    {
        auto *window = static_cast<MainWindow *>(mainWindow());
        for (ui::Route *route : window->navigator()->routes()) {
            if (auto *dialog = qobject_cast<ui::DialogRoute *>(route))
                dialog->pop();
        }
    }

    bool started()
    {
        if (!waitFor([] { return mainWindow() != nullptr; }, QStringLiteral("the window")))
            return false;
        mainWindow()->resize(1280, 820);
        // The sign-in reminder, and the new version once the update check has answered.
        if (!waitFor([] { return dialogCount() >= 1; }, QStringLiteral("the sign-in reminder")))
            return false;
        QTest::qWaitFor([] { return dialogCount() >= 2; }, 5000);
        shot(QStringLiteral("start"));
        closeDialogs();
        return waitFor([] { return dialogCount() == 0; }, QStringLiteral("the dialogs to close"));
    }

    bool signIn()
    {
        if (!openPage(PageLabel::userInfo))
            return false;
        QLineEdit *email = nullptr;
        QLineEdit *password = nullptr;
        if (!waitFor(
                [&] {
                    QWidget *emailField = findNamed<QWidget>(QStringLiteral("loginEmail"));
                    QWidget *passwordField = findNamed<QWidget>(QStringLiteral("loginPassword"));
                    email = emailField ? emailField->findChild<QLineEdit *>() : nullptr;
                    password = passwordField ? passwordField->findChild<QLineEdit *>() : nullptr;
                    return email && password;
                },
                QStringLiteral("the sign-in form")))
            return false;
        QTest::keyClicks(email, QStringLiteral("demo@ovra.test"));
        QTest::keyClicks(password, QStringLiteral("demo-password"));
        shot(QStringLiteral("sign_in"));
        if (!clickNamed(QStringLiteral("loginButton")))
            return false;
        // Signed in, the subscription's profile made and chosen.
        if (!waitFor(
                [] {
                    const GlobalState &state = globalState();
                    return state.isLoggedIn && state.config.currentProfileId.has_value() &&
                           !state.appState.loading;
                },
                QStringLiteral("the sign-in and the first profile")))
            return false;
        m_firstProfile = *globalState().config.currentProfileId;
        shot(QStringLiteral("signed_in"));
        return true;
    }

    bool buy()
    {
        if (!openPage(PageLabel::purchase))
            return false;
        QWidget *trial = nullptr;
        if (!waitFor(
                [&] {
                    QList<QWidget *> cards;
                    for (QWidget *card :
                         mainWindow()->findChildren<QWidget *>(QStringLiteral("planCard"))) {
                        if (card->isVisible())
                            cards << card;
                    }
                    // The trial is the second card: its only price is one-time ¥0.
                    trial = cards.size() >= 2 ? cards[1] : nullptr;
                    return trial != nullptr;
                },
                QStringLiteral("the plans")))
            return false;
        shot(QStringLiteral("plans"));
        if (!click(trial->findChild<QAbstractButton *>(QStringLiteral("choosePlan")),
                   QStringLiteral("choosePlan")))
            return false;
        if (!clickNamed(QStringLiteral("period_onetime_price")))
            return false;
        if (!waitFor(
                [] {
                    auto *buy = findNamed<QAbstractButton>(QStringLiteral("buyNow"));
                    return buy && buy->isEnabled();
                },
                QStringLiteral("the buy button")))
            return false;
        shot(QStringLiteral("plan_detail"));
        if (!clickNamed(QStringLiteral("buyNow")))
            return false;
        // The whole price from the balance: nothing is left to pay through a gateway.
        if (!clickNamed(QStringLiteral("useBalance")))
            return false;
        if (!waitFor(
                [] {
                    auto *due = findNamed<QLabel>(QStringLiteral("amountDue"));
                    return due && due->text() == QStringLiteral("¥0");
                },
                QStringLiteral("nothing left to pay")))
            return false;
        shot(QStringLiteral("payment"));
        if (!clickNamed(QStringLiteral("payNow")))
            return false;
        // Paid: the new plan's profile takes the place of the first one.
        if (!waitFor(
                [&] {
                    const GlobalState &state = globalState();
                    return state.config.profiles.size() == 1 && state.config.currentProfileId &&
                           *state.config.currentProfileId != m_firstProfile &&
                           !state.appState.loading;
                },
                QStringLiteral("the new plan's profile")))
            return false;
        shot(QStringLiteral("paid"));
        return true;
    }

    bool connect()
    {
        // Away from any port another program on this machine may hold.
        {
            QTcpServer probe;
            if (probe.listen(QHostAddress::LocalHost, 0)) {
                GlobalState &state = globalState();
                state.config.patchClashConfig.mixedPort = probe.serverPort();
                state.notifyChanged();
            }
        }
        if (!openPage(PageLabel::dashboard))
            return false;
        QAbstractButton *start = nullptr;
        if (!waitFor(
                [&] {
                    auto *button = findNamed<ui::StartButton>(QString());
                    start = button ? qobject_cast<QAbstractButton *>(button->child()) : nullptr;
                    return start && start->isEnabled();
                },
                QStringLiteral("the start button")))
            return false;
        shot(QStringLiteral("dashboard"));
        click(start, QStringLiteral("start"));
        if (!waitFor(
                [] {
                    const AppState &app = globalState().appState;
                    for (qsizetype i = 0; i < app.traffics.size(); ++i) {
                        if (app.traffics[i].speed() > 0)
                            return app.runTime.has_value();
                    }
                    return false;
                },
                QStringLiteral("traffic on the dashboard")))
            return false;
        shot(QStringLiteral("traffic"));
        return true;
    }

    QString m_shotDir;
    QString m_firstProfile;
    int m_shots = 0;
};

// Starts a stand-in from the build's programs and returns what follows "listening on " in its
// first lines; empty when it did not start.
QString
startStandIn(QProcess &process, const QString &program, const QStringList &arguments = {},
             const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProcessEnvironment(environment);
    process.start(QDir(test::binDir()).filePath(program), arguments);
    if (!process.waitForStarted())
        return {};
    QString address;
    QTest::qWaitFor(
        [&] {
            while (process.canReadLine()) {
                const QString line = QString::fromUtf8(process.readLine()).trimmed();
                if (line.startsWith(QStringLiteral("listening on ")))
                    address = line.mid(13);
            }
            return !address.isEmpty() || process.state() == QProcess::NotRunning;
        },
        20000);
    return address;
}

// The demo panel stand-in for the length of a test; it ends when its input closes.
struct DemoPanel
{
    QProcess process;
    QString address;

    DemoPanel()
        : address(startStandIn(process, QStringLiteral("ovra-panel-standin"),
                               {QStringLiteral("--watch-stdin")}))
    {}
    ~DemoPanel()
    {
        process.closeWriteChannel();
        if (!process.waitForFinished(5000))
            process.kill();
    }
};

// The deployment file the demo script writes: every address on the demo panel at `address`,
// the IP check's services among them, and the helper service on `helperPort` when given.
QString writeDeployment(const QTemporaryDir &dir, const QString &address, int helperPort = 0)
{
    const QString host = QUrl(address).authority();
    QJsonArray ipHosts;
    for (int i = 0; i < 7; ++i)
        ipHosts.append(host);
    QJsonObject deployment{{"panelBaseUrl", address},
                           {"panelFallbackUrl", address},
                           {"panelCandidateListUrl", address + "/config.json"},
                           {"panelWebsiteUrl", address},
                           {"updateManifestUrl", address + "/update.json"},
                           {"downloadUrl", address + "/download"},
                           {"alternateDownloadUrl", address + "/download"},
                           {"supportChatHost", address},
                           {"supportChatId", "demo"},
                           {"ipCheckHosts", ipHosts}};
    if (helperPort > 0)
        deployment.insert("helperPort", helperPort);
    QFile file(dir.filePath(QStringLiteral("deployment.json")));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(QJsonDocument(deployment).toJson());
    return file.fileName();
}

} // namespace

class TestNewUserWalk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QDir bin(test::binDir());
        for (const char *program :
             {"KorvenaCore", "ovra-panel-standin", "KorvenaHelperService", "ovra"}) {
            if (!QFile::exists(bin.filePath(QString::fromLatin1(program))))
                QSKIP("the stand-ins are not built");
        }
    }

    // The program itself, started as the demo script starts it (beside the demo panel and the
    // helper stand-in, the IP check's services on the panel) and ended as a session's end ends
    // it, by SIGTERM: its start, the IP check's race among them, and its quit print no Qt
    // warning.
    void startAndQuitPrintNoQtWarning()
    {
        if (qgetenv("QT_QPA_PLATFORM") != "xcb")
            QSKIP("no X server: the offscreen platform warns of what it lacks");
        DemoPanel panel;
        const QString &address = panel.address;
        QVERIFY(!address.isEmpty());
        QProcessEnvironment helperEnvironment = QProcessEnvironment::systemEnvironment();
        helperEnvironment.insert(QStringLiteral("OVRA_HELPER_PORT"), QStringLiteral("0"));
        helperEnvironment.insert(QStringLiteral("OVRA_HELPER_WATCH_PARENT"), QStringLiteral("1"));
        QProcess helper;
        const QString helperAddress =
            startStandIn(helper, QStringLiteral("KorvenaHelperService"), {}, helperEnvironment);
        QVERIFY(!helperAddress.isEmpty());
        auto endHelper = qScopeGuard([&] {
            helper.kill();
            helper.waitForFinished(5000);
        });
        QTemporaryDir dir;
        const QString deployment =
            writeDeployment(dir, address, helperAddress.section(QLatin1Char(':'), -1).toInt());
        QVERIFY(!deployment.isEmpty());

        // A new user's session: empty folders, a runtime folder of its own.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                     "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
            const QString folder = dir.filePath(QString::fromLatin1(variable));
            QDir().mkpath(folder);
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
            environment.insert(QString::fromLatin1(variable), folder);
        }
        environment.insert(QStringLiteral("OVRA_DEPLOYMENT_FILE"), deployment);
        // Each Qt message says what kind it is.
        environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"),
                           QStringLiteral("%{if-warning}Qt warning: %{endif}"
                                          "%{if-critical}Qt critical: %{endif}"
                                          "%{if-fatal}Qt fatal: %{endif}%{message}"));
        QProcess program;
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.setProcessEnvironment(environment);
        program.start(QDir(test::binDir()).filePath(QStringLiteral("ovra")));
        QVERIFY(program.waitForStarted());
        auto endProgram = qScopeGuard([&] {
            if (program.state() != QProcess::NotRunning) {
                program.kill();
                program.waitForFinished(5000);
            }
        });
        QByteArray output;
        QByteArray served;
        const auto read = [&] {
            output += program.readAll();
            served += panel.process.readAll();
        };
        // Started: deep links are listened for, and the IP check's plain service has asked the
        // panel; then the check's other services fail or are stopped.
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         read();
                         return (output.contains("initAppLinksListen") &&
                                 served.contains("/json")) ||
                                program.state() == QProcess::NotRunning;
                     },
                     60000),
                 output.constData());
        QVERIFY2(program.state() == QProcess::Running, output.constData());
        QTest::qWait(2000);

        ::kill(pid_t(program.processId()), SIGTERM);
        QVERIFY2(program.waitForFinished(30000), output.constData());
        read();
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QStringList warnings;
        for (const QByteArray &line : output.split('\n')) {
            if (line.startsWith("Qt warning: ") || line.startsWith("Qt critical: ") ||
                line.startsWith("Qt fatal: "))
                warnings << QString::fromUtf8(line);
        }
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
        QVERIFY2(output.contains("[APP] exit"), output.constData());
    }

    void signInBuyPayAndConnect()
    {
        const QDir bin(test::binDir());
        DemoPanel panel;
        const QString &address = panel.address;
        QVERIFY(!address.isEmpty());
        // Every address of the deployment on this machine, as the demo script sets it.
        QTemporaryDir dir;
        const QString deployment = writeDeployment(dir, address);
        QVERIFY(!deployment.isEmpty());
        qputenv("OVRA_DEPLOYMENT_FILE", deployment.toUtf8());

        // The program's own folder is where the stand-ins and assets are.
        test::setExecutableDirPath(bin.path());
        coreService().setCorePath(bin.filePath(QStringLiteral("KorvenaCore")));
        coreController().setAssetsDir(bin.filePath(QStringLiteral("assets")));
        // A fatal core error ends the program with exit(); here it ends the walk with a reason.
        QString coreFailure;
        const CoreFatalHandler previousFatal =
            setCoreFatalHandler([&coreFailure](const QString &reason) {
                coreFailure = reason;
                QCoreApplication::exit(3);
            });
        auto restoreFatal = qScopeGuard([&] { setCoreFatalHandler(previousFatal); });

        NewUserWalk walk;
        walk.programFailure = &coreFailure;
        bool walked = false;
        QTimer::singleShot(0, [&] {
            walked = walk.run(qEnvironmentVariable("OVRA_SHOT_DIR"));
            // The program's own exit: the core stops and the event loop ends.
            if (AppController *controller = globalState().appController())
                runDetached(controller->handleExit(), QStringLiteral("walk exit"));
            else
                QCoreApplication::exit(1);
            // An exit that hangs still ends the walk.
            QTimer::singleShot(30000, [] { QCoreApplication::exit(2); });
        });
        bootApplication(*qobject_cast<QApplication *>(QCoreApplication::instance()));
        QVERIFY2(coreFailure.isEmpty(), qPrintable(coreFailure));
        QVERIFY2(walked, qPrintable(walk.failure));
    }
};

int main(int argc, char *argv[])
{
    // A new user: settings, data and caches start empty on every run.
    QTemporaryDir home;
    for (const char *variable :
         {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qputenv(variable, QDir(home.path()).filePath(QString::fromLatin1(variable)).toUtf8());
    WalkDisplay display;
    if (!display.name.isEmpty()) {
        qputenv("DISPLAY", display.name);
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    timing::setScale(0.2);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ovra"));
    QApplication::setApplicationVersion(QString::fromLatin1(buildVersion()));
    QApplication::setQuitOnLastWindowClosed(false);
    ui::app_fonts::load();
    TestNewUserWalk test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_new_user_walk.moc"
