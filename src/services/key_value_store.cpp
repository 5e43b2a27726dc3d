/*
 * Holds one JSON object read from a file and mirrors every change back to that file. open builds
 * the store from disk and get reads from memory. Each setter copies the whole object, edits the
 * copy and passes it to commit, which writes it out before replacing m_values, so a failed write
 * leaves memory as it was.
 */
#include "services/key_value_store.h"

#include <QFile>

#include "common/json_depth.h"
#include "platform/atomic_file.h"
#include "platform/platform_error.h"

namespace ovra {

KeyValueStore::KeyValueStore(QString path, Json values)
    : m_path(std::move(path))
    , m_values(std::move(values))
{}

KeyValueStore KeyValueStore::open(const QString &path)
{
    QFile file(path);
    // A missing file is not an error: the store starts empty, and nothing is written until the
    // first change.
    if (!file.exists())
        return KeyValueStore(path, Json::object());
    if (!file.open(QIODevice::ReadOnly))
        throw PlatformError(("cannot read " + path + ": " + file.errorString()).toStdString());
    const QByteArray bytes = file.readAll();
    // The depth is checked on the raw bytes before parsing, so a file nested too deeply is refused
    // as malformed, with the limit in the message.
    if (jsonNestsDeeperThan(std::string_view(bytes.constData(), std::size_t(bytes.size()))))
        throw PlatformError(("malformed " + path.toStdString() + ": nests deeper than " +
                             std::to_string(kMaxJsonDepth) + " levels"));
    Json values;
    try {
        values = Json::parse(bytes.constData(), bytes.constData() + bytes.size());
    } catch (const std::exception &error) {
        throw PlatformError(("malformed " + path.toStdString() + ": " + error.what()));
    }
    // A valid JSON array or scalar is refused too, because every key lookup assumes an object.
    if (!values.is_object())
        throw PlatformError(("malformed " + path + ": not a JSON object").toStdString());
    return KeyValueStore(path, std::move(values));
}

std::optional<KeyValueStore::Json> KeyValueStore::get(const QString &key) const
{
    const auto it = m_values.find(key.toStdString());
    if (it == m_values.end())
        return std::nullopt;
    return *it;
}

bool KeyValueStore::commit(Json next)
{
    // The write comes first and throws on failure, so m_values is replaced only once the file
    // holds the new content; true is answered only when the write returned.
    writeFileAtomically(m_path, QByteArray::fromStdString(next.dump()));
    m_values = std::move(next);
    return true;
}

bool KeyValueStore::setString(const QString &key, const QString &value)
{
    Json next = m_values;
    next[key.toStdString()] = value.toStdString();
    return commit(std::move(next));
}

bool KeyValueStore::setBool(const QString &key, bool value)
{
    Json next = m_values;
    next[key.toStdString()] = value;
    return commit(std::move(next));
}

bool KeyValueStore::remove(const QString &key)
{
    // An absent key answers true without touching the file.
    if (!m_values.contains(key.toStdString()))
        return true;
    Json next = m_values;
    next.erase(key.toStdString());
    return commit(std::move(next));
}

bool KeyValueStore::clear()
{
    return commit(Json::object());
}

} // namespace ovra
