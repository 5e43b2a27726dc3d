#pragma once

#include <optional>

#include <QString>

#ifndef Q_MOC_RUN // moc needs nothing from this large header
#include <nlohmann/json.hpp>
#endif

namespace ovra {

// The persistent per-user key-value store under the settings store: every key in one JSON file,
// kept in memory and written as a whole (atomically, user-only) after each change.
class KeyValueStore
{
public:
    using Json = nlohmann::ordered_json;

    // Reads the file; a missing file is an empty store. Throws PlatformError when the file
    // cannot be read or does not hold a JSON object.
    static KeyValueStore open(const QString &path);

    // The stored value as it is in the file (normally a text or a boolean).
    std::optional<Json> get(const QString &key) const;
    // Each change is written before it answers; a failed write throws PlatformError and leaves
    // both the file and the memory unchanged.
    bool setString(const QString &key, const QString &value);
    bool setBool(const QString &key, bool value);
    bool remove(const QString &key);
    bool clear();

    const Json &all() const { return m_values; }
    const QString &path() const { return m_path; }

private:
    KeyValueStore(QString path, Json values);
    bool commit(Json next);

    QString m_path;
    Json m_values;
};

} // namespace ovra
