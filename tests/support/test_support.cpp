/*
 * Resolves the fixture and executable folders from the OVRA_TEST_DATA and OVRA_BIN_DIR variables,
 * and scales the program's timing for a scope. ScopedTimeScale saves the current scale before
 * setting its own and restores it on destruction, so nested scopes unwind in reverse order.
 */
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include "common/timing.h"

namespace ovra::test {

QString dataPath(const QString &relative)
{
    const QByteArray root = qgetenv("OVRA_TEST_DATA");
    // With OVRA_TEST_DATA unset the root is empty, so the path resolves against the current
    // folder.
    return QDir(QString::fromLocal8Bit(root)).filePath(relative);
}

QByteArray readData(const QString &relative)
{
    QFile file(dataPath(relative));
    if (!file.open(QIODevice::ReadOnly)) {
        QTest::qFail(qPrintable(QStringLiteral("missing fixture %1").arg(file.fileName())),
                     __FILE__, __LINE__);
        return {};
    }
    return file.readAll();
}

QString binDir()
{
    const QByteArray dir = qgetenv("OVRA_BIN_DIR");
    return dir.isEmpty() ? QCoreApplication::applicationDirPath() : QString::fromLocal8Bit(dir);
}

ScopedTimeScale::ScopedTimeScale(double scale) : m_previous(timing::scale())
{
    timing::setScale(scale);
}

ScopedTimeScale::~ScopedTimeScale()
{
    timing::setScale(m_previous);
}

} // namespace ovra::test
