#include "services/picker.h"

#include <QFile>
#include <QFileInfo>

#include "platform/platform_error.h"
#include "services/app_path.h"

namespace ovra {

QCoro::Task<std::optional<PickedFile>> Picker::pickerFile()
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
    PickedFile picked;
    picked.path = *chosen;
    picked.name = QFileInfo(*chosen).fileName();
    picked.bytes = file.readAll();
    picked.size = picked.bytes.size();
    co_return picked;
}

Picker &picker()
{
    static Picker instance;
    return instance;
}

} // namespace ovra
