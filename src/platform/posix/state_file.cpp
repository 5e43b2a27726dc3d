/*
 * Keeps one small JSON object per named facility in a file under the application's writable data
 * folder. readStateFile falls back to an empty object whenever the file is missing, unreadable,
 * malformed or holds something other than an object, so callers never see a parse failure.
 * writeStateFile replaces the whole file through writeFileAtomically, so callers read the object,
 * change it and write all of it back.
 */
#include "platform/posix/state_file.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "platform/atomic_file.h"

namespace ovra::posix {

QString stateFilePath(const QString &name)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(base).filePath(QStringLiteral("platform/%1.json").arg(name));
}

nlohmann::ordered_json readStateFile(const QString &name)
{
    QFile file(stateFilePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return nlohmann::ordered_json::object();
    const QByteArray bytes = file.readAll();
    // Parsing without exceptions yields a discarded value on malformed input; that value is not an
    // object, so the check below turns it into an empty object, as it does a valid array or
    // number.
    auto json = nlohmann::ordered_json::parse(bytes.constData(), bytes.constData() + bytes.size(),
                                              nullptr, false);
    if (!json.is_object())
        return nlohmann::ordered_json::object();
    return json;
}

void writeStateFile(const QString &name, const nlohmann::ordered_json &state)
{
    // Two-space indentation and a final line break make the file readable by a person.
    const std::string text = state.dump(2) + "\n";
    writeFileAtomically(stateFilePath(name), QByteArray::fromStdString(text));
}

} // namespace ovra::posix
