#pragma once

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>

// Starts and stops the core on the helper's behalf. Only the core executable that lies beside
// the helper is ever started, with a port number as its only argument, so that the service
// cannot be used to run anything else.

namespace ovra::helper {

class CoreLauncher : public QObject
{
    Q_OBJECT

public:
    // folder: where the helper itself lies.
    explicit CoreLauncher(const QString &folder, QObject *parent = nullptr);
    ~CoreLauncher() override;

    enum class Outcome
    {
        started,
        refused,
        failed
    };

    // Starts the core at path with arg, stopping a core started earlier. On refusal or failure
    // the reason is put into reason.
    Outcome start(const QString &path, const QString &arg, QString &reason);
    // Stops the core started last; nothing when none runs.
    void stop();
    bool running() const;

    // Whether path names the core executable beside the helper.
    bool isAllowedCore(const QString &path) const;

private:
    QString m_folder;
    QPointer<QProcess> m_process;
};

} // namespace ovra::helper
