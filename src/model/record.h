#pragma once

#include "model/json_codecs.h"
#include "model/record_macros.h"

// Records: plain structs whose JSON form, hash and text form all come from one field table.
//
//   struct TextScale
//   {
//       bool enable = false;
//       double scale = 1.0;
//
//       OVRA_RECORD(TextScale)
//       static auto fields()
//       {
//           return std::tuple{field("enable", &TextScale::enable),
//                             field("scale", &TextScale::scale)};
//       }
//   };
//
// A field's default is the member's initialiser: reading starts from `R{}` and only assigns the
// keys present and not null. A copy with changes is a copy with members assigned.
//
// The pieces: model/ordered_collections.h (ordered map and set), model/record_fields.h (field
// tables), model/json_codecs.h (the codec of each value type), model/record_macros.h (the
// record's members); this header adds the record operations themselves.

namespace ovra {

// ---- Record operations ----

namespace detail {
template <Record R>
const auto &fieldTable()
{
    static const auto table = R::fields();
    return table;
}

template <class R, class T>
void readField(R &out, const Json &json, const FieldDef<R, T> &f)
{
    if (f.has(kFieldTransient) || f.key.empty())
        return;
    const auto it = json.find(std::string(f.key));
    if (it == json.end() || it->is_null()) {
        if (f.has(kFieldRequired))
            throw JsonTypeError(std::string(f.key), "a value is required");
        return;
    }
    try {
        out.*f.member = f.customRead ? f.customRead(*it) : JsonCodec<T>::read(*it);
    } catch (const JsonTypeError &e) {
        if (f.has(kFieldLenient))
            return;
        throw e.atKey(f.key);
    } catch (const std::exception &) {
        if (f.has(kFieldLenient))
            return;
        throw;
    }
}
} // namespace detail

// Reads a record from a JSON object: missing or null keys keep the member's default, unknown keys
// are ignored. Throws JsonTypeError on a wrong kind and ArgumentError on an unknown enum text.
template <Record R>
R readRecord(const Json &json)
{
    if (!json.is_object())
        throwJsonKind("object", json);
    R out{};
    std::apply([&](const auto &...f) { (detail::readField(out, json, f), ...); },
               detail::fieldTable<R>());
    return out;
}

// Writes every JSON field in table order; absent optionals as null.
template <Record R>
Json writeRecord(const R &record)
{
    Json out = Json::object();
    std::apply(
        [&](const auto &...f) {
            (
                [&](const auto &fd) {
                    using T = typename std::decay_t<decltype(fd)>::Type;
                    if (fd.has(kFieldTransient) || fd.has(kFieldReadOnly) || fd.key.empty())
                        return;
                    const T &value = record.*fd.member;
                    out[std::string(fd.key)] =
                        fd.customWrite ? fd.customWrite(value) : JsonCodec<T>::write(value);
                }(f),
                ...);
        },
        detail::fieldTable<R>());
    return out;
}

template <Record R>
std::size_t hashRecord(const R &record)
{
    std::size_t seed = qHash(QByteArrayView(R::recordName.data(), R::recordName.size()));
    std::apply(
        [&](const auto &...f) {
            ((seed = hashCombine(seed, JsonCodec<typename std::decay_t<decltype(f)>::Type>::hash(
                                           record.*f.member))),
             ...);
        },
        detail::fieldTable<R>());
    return seed;
}

// "Name(field: value, ...)", for logs and test output.
template <Record R>
QString recordText(const R &record)
{
    QString out = QString::fromUtf8(R::recordName.data(), qsizetype(R::recordName.size())) + u'(';
    bool first = true;
    std::apply(
        [&](const auto &...f) {
            (
                [&](const auto &fd) {
                    using T = typename std::decay_t<decltype(fd)>::Type;
                    if (fd.has(kFieldHidden))
                        return;
                    if (!first)
                        out += QStringLiteral(", ");
                    first = false;
                    out += QString::fromUtf8(fd.name.data(), qsizetype(fd.name.size()))
                           + QStringLiteral(": ")
                           + (fd.customText ? fd.customText(record.*fd.member)
                                            : JsonCodec<T>::text(record.*fd.member));
                }(f),
                ...);
        },
        detail::fieldTable<R>());
    return out + u')';
}

template <Record R>
size_t qHash(const R &record, size_t seed = 0)
{
    return hashCombine(seed, JsonCodec<R>::hash(record));
}

template <Record R>
QDebug operator<<(QDebug debug, const R &record)
{
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << JsonCodec<R>::text(record);
    return debug;
}

// Lets QCOMPARE print records on failure.
template <Record R>
char *toString(const R &record)
{
    return qstrdup(JsonCodec<R>::text(record).toUtf8().constData());
}


} // namespace ovra

template <ovra::Record R>
struct std::hash<R>
{
    std::size_t operator()(const R &record) const { return ovra::JsonCodec<R>::hash(record); }
};
