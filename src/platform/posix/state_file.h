#pragma once

#include <QString>

#ifndef Q_MOC_RUN // moc needs nothing from this large header
#include <nlohmann/json.hpp>
#endif

// Where the posix stand-ins of Windows facilities record what was asked of them: one small JSON
// file per facility under the application's data folder, so a person and a test can read it.

namespace ovra::posix {

// <application data folder>/platform/<name>.json
QString stateFilePath(const QString &name);

// The file's JSON object; an empty object when the file is missing or not a JSON object.
nlohmann::ordered_json readStateFile(const QString &name);

// Replaces the file's content (atomically, user-only). Throws PlatformError.
void writeStateFile(const QString &name, const nlohmann::ordered_json &state);

} // namespace ovra::posix
