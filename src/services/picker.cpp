#include "services/picker.h"

#include <QFile>
#include <QFileInfo>

#include "platform/platform_error.h"
#include "services/app_path.h"

namespace ovra {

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
    if (!chosen || chosen->isEmpty())
        co_return std::nullopt;
    QFile file(*chosen);
    if (!file.open(QIODevice::ReadOnly))
        throw PlatformError(("cannot read " + *chosen + ": " + file.errorString()).toStdString());
    const auto tooLarge = [&] {
        return PlatformError(QStringLiteral("%1 is larger than %2 MB")
                                 .arg(QFileInfo(*chosen).fileName())
                                 .arg(maxBytes >> 20)
                                 .toStdString());
    };
    if (maxBytes >= 0 && file.size() > maxBytes)
        throw tooLarge();
    PickedFile picked;
    picked.path = *chosen;
    picked.name = QFileInfo(*chosen).fileName();
    // Read at most one byte past the cap: a file that grew meanwhile is refused too.
    picked.bytes = maxBytes >= 0 ? file.read(maxBytes + 1) : file.readAll();
    if (maxBytes >= 0 && picked.bytes.size() > maxBytes)
        throw tooLarge();
    picked.size = picked.bytes.size();
    co_return picked;
}

Picker &picker()
{
    static Picker instance;
    return instance;
}

} // namespace ovra
