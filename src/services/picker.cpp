/*
 * Lets the dialog installed by the window layer choose a file, then opens it and loads its bytes.
 * An unreadable file or one over the cap is refused with a PickerError, whose log text
 * pickerMessage builds. picker() gives the one shared instance, created on its first call.
 */
#include "services/picker.h"

#include <QFile>
#include <QFileInfo>

#include "services/app_path.h"

namespace ovra {

namespace {
std::string pickerMessage(PickerError::Kind kind, const QString &fileName, const QString &reason,
                          qint64 maxBytes)
{
    if (kind == PickerError::Kind::unreadable)
        return QStringLiteral("cannot read %1: %2").arg(fileName, reason).toStdString();
    // The cap is shown in whole MiB by shifting 20 bits: 5242880 bytes reads "5 MB", and a cap
    // under 1 MiB reads "0 MB".
    return QStringLiteral("%1 is larger than %2 MB").arg(fileName).arg(maxBytes >> 20).toStdString();
}
} // namespace

PickerError::PickerError(Kind kind, QString fileName, QString reason, qint64 maxBytes)
    : PlatformError(pickerMessage(kind, fileName, reason, maxBytes))
    , kind(kind)
    , fileName(std::move(fileName))
    , reason(std::move(reason))
    , maxBytes(maxBytes)
{
}

QCoro::Task<std::optional<PickedFile>> Picker::pickerFile(qint64 maxBytes)
{
    if (!m_dialog)
        co_return std::nullopt;
    QString startDir;
    try {
        startDir = appPath().downloadDirPath();
    } catch (const PathError &) {
        // no downloads folder: the dialog picks its own start
    }
    const std::optional<QString> chosen = co_await m_dialog(startDir);
    // An empty path is treated like a cancel.
    if (!chosen || chosen->isEmpty())
        co_return std::nullopt;
    QFile file(*chosen);
    const QString name = QFileInfo(*chosen).fileName();
    if (!file.open(QIODevice::ReadOnly))
        throw PickerError(PickerError::Kind::unreadable, name, file.errorString(), maxBytes);
    const auto tooLarge = [&] {
        return PickerError(PickerError::Kind::tooLarge, name, QString(), maxBytes);
    };
    // A negative maxBytes means no cap; checking the size before reading refuses a large file
    // without loading it.
    if (maxBytes >= 0 && file.size() > maxBytes)
        throw tooLarge();
    PickedFile picked;
    picked.path = *chosen;
    picked.name = name;
    // Read at most one byte past the cap: a file that grew meanwhile is refused too.
    picked.bytes = maxBytes >= 0 ? file.read(maxBytes + 1) : file.readAll();
    if (maxBytes >= 0 && picked.bytes.size() > maxBytes)
        throw tooLarge();
    // size comes from the bytes actually read, not from the size reported earlier.
    picked.size = picked.bytes.size();
    co_return picked;
}

Picker &picker()
{
    static Picker instance;
    return instance;
}

} // namespace ovra
