#include "program_setup.h"

#include <cstdio>
#include <optional>

#include <QElapsedTimer>
#include <QFile>

namespace bench {

namespace {

// Starts a stand-in and waits for its "listening on <address>" line.
std::optional<QString> startStandIn(QProcess &process, const QString &program,
                                    const QProcessEnvironment &env)
{
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, {});
    if (!process.waitForStarted(10000))
        return std::nullopt;
    QByteArray seen;
    QElapsedTimer timer;
    timer.start();
    // Polls for up to 20 s in 100 ms slices. All output so far is kept in seen and split again on
    // every pass, so a ready line that arrives over two reads is still found. A process that exits
    // early is not noticed here; the loop simply runs out its time.
    while (timer.elapsed() < 20000) {
        process.waitForReadyRead(100);
        seen += process.readAll();
        for (const QByteArray &line : seen.split('\n')) {
            // mid(13) drops the 13-character "listening on " prefix, and trimmed removes a
            // trailing carriage return.
            if (line.startsWith("listening on "))
                return QString::fromUtf8(line.mid(13).trimmed());
        }
    }
    return std::nullopt;
}

void stop(QProcess &process)
{
    // No graceful shutdown: the process is killed and given up to 5 s to finish.
    if (process.state() == QProcess::NotRunning)
        return;
    process.kill();
    process.waitForFinished(5000);
}

} // namespace

ProgramSetup::~ProgramSetup()
{
    stop(m_panel);
    stop(m_helper);
}

bool ProgramSetup::start(const QDir &bin, const QProcessEnvironment &base, const char *name)
{
    m_env = base;
    // HOME and every XDG directory point into the temporary directory, so the program's settings,
    // data, cache and state go there rather than to the real home.
    m_env.insert(QStringLiteral("HOME"), m_home.path());
    m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral(".config")));
    m_env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral(".local/share")));
    m_env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral(".cache")));
    m_env.insert(QStringLiteral("XDG_STATE_HOME"), m_home.filePath(QStringLiteral(".local/state")));

    const auto panelAddress =
        startStandIn(m_panel, bin.filePath(QStringLiteral("ovra-panel-standin")), m_env);
    QProcessEnvironment helperEnv = m_env;
    // Only the helper gets this variable. Its actual port is taken from the address it prints.
    helperEnv.insert(QStringLiteral("OVRA_HELPER_PORT"), QStringLiteral("0"));
    const auto helperAddress =
        startStandIn(m_helper, bin.filePath(QStringLiteral("KorvenaHelperService")), helperEnv);
    // Both are started before either result is checked. A failed panel therefore still leaves the
    // helper running until the destructor stops it.
    if (!panelAddress || !helperAddress) {
        std::fprintf(stderr, "%s: the stand-ins did not start\n", name);
        return false;
    }
    const QString helperPort = helperAddress->section(QLatin1Char(':'), -1);
    const QString deployment = m_home.filePath(QStringLiteral("deployment.json"));
    QFile file(deployment);
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "%s: cannot write %s\n", name, qPrintable(deployment));
        return false;
    }
    // %1 fills every panel URL field, and the helper port goes in unquoted as a JSON number.
    file.write(QStringLiteral("{\"panelBaseUrl\": \"%1\", \"panelFallbackUrl\": \"%1\", "
                              "\"panelCandidateListUrl\": \"%1/config.json\", "
                              "\"panelWebsiteUrl\": \"%1\", "
                              "\"updateManifestUrl\": \"%1/update.json\", "
                              "\"helperPort\": %2}\n")
                   .arg(*panelAddress, helperPort)
                   .toUtf8());
    file.close();
    // Added only once the file is written, so a failed start leaves these two variables unset.
    m_env.insert(QStringLiteral("OVRA_DEPLOYMENT_FILE"), deployment);
    m_marker = m_home.filePath(QStringLiteral("first-frame"));
    m_env.insert(QStringLiteral("OVRA_FIRST_FRAME_FILE"), m_marker);
    return true;
}

} // namespace bench
