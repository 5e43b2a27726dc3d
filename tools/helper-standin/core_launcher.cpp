/*
 * Starts one child process only when its path resolves to a core executable lying directly in the
 * given folder and its single argument is a decimal port, and keeps at most one such process. The
 * folder is canonicalized once at construction. start() checks both inputs, stops any earlier
 * process, then launches the new one and keeps it only once it has started. stop() ends the kept
 * process, first with terminate and then with kill, and the destructor calls it.
 */
#include "core_launcher.h"

#include <QDir>
#include <QFileInfo>

namespace ovra::helper {
namespace {

constexpr int kStartWaitMs = 1500;
constexpr int kStopGraceMs = 1000;

bool isPortText(const QString &arg)
{
    // Five digits at most keeps toInt within range, and the digit loop rejects signs such as
    // "+80"; "0" and "99999" still fail the range check below.
    if (arg.isEmpty() || arg.size() > 5)
        return false;
    for (const QChar c : arg) {
        if (c < '0' || c > '9')
            return false;
    }
    const int port = arg.toInt();
    return port > 0 && port <= 65535;
}

} // namespace

CoreLauncher::CoreLauncher(const QString &folder, QObject *parent)
    : QObject(parent)
    , m_folder(QFileInfo(folder).canonicalFilePath())
{}

CoreLauncher::~CoreLauncher()
{
    stop();
}

bool CoreLauncher::isAllowedCore(const QString &path) const
{
    // m_folder is empty when the folder could not be resolved, so nothing is allowed then.
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || m_folder.isEmpty())
        return false;
    const QFileInfo given(path);
    const QString name = given.fileName();
    if (name != QLatin1String("KorvenaCore") && name != QLatin1String("KorvenaCore.exe"))
        return false;
    // Compared after resolving links, so that neither a link nor ".." leads elsewhere.
    const QFileInfo real(given.canonicalFilePath());
    // Comparing the resolved name with the given one rejects a correctly named link to a
    // differently named file.
    return real.exists() && real.isFile() && real.isExecutable() &&
           real.absolutePath() == m_folder && real.fileName() == name;
}

CoreLauncher::Outcome CoreLauncher::start(const QString &path, const QString &arg, QString &reason)
{
    if (!isAllowedCore(path)) {
        reason = QStringLiteral("refused: only the core beside the helper can be started");
        return Outcome::refused;
    }
    if (!isPortText(arg)) {
        reason = QStringLiteral("refused: the argument must be a port number");
        return Outcome::refused;
    }
    stop();
    auto *process = new QProcess(this);
    process->setProgram(QFileInfo(path).canonicalFilePath());
    process->setArguments({arg});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A process that exits on its own deletes itself, and the QPointer m_process then reads null.
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->start();
    if (!process->waitForStarted(kStartWaitMs)) {
        reason = QStringLiteral("cannot start the core: ") + process->errorString();
        delete process;
        return Outcome::failed;
    }
    m_process = process;
    return Outcome::started;
}

void CoreLauncher::stop()
{
    if (!m_process)
        return;
    QProcess *process = m_process.data();
    m_process = nullptr;
    // Cleared and disconnected first, so that finished, emitted while waiting below, cannot queue
    // a deleteLater for an object deleted directly here.
    disconnect(process, &QProcess::finished, process, &QObject::deleteLater);
    if (process->state() != QProcess::NotRunning) {
        process->terminate();
        if (!process->waitForFinished(kStopGraceMs)) {
            process->kill();
            process->waitForFinished(kStopGraceMs);
        }
    }
    delete process;
}

bool CoreLauncher::running() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

} // namespace ovra::helper
