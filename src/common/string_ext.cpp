/*
 * Small text helpers: suffix and prefix tests, extraction and decoding of an inline Base64
 * payload, an MD5 hex digest, and splitting on runs of separators. getBase64 checks the payload
 * itself before Qt's decoder sees it, so only strictly formed text whose length is a multiple of
 * four decodes.
 */
#include "common/string_ext.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace ovra {

bool StringExtension::isSvg(const QString &text)
{
    return text.endsWith(QLatin1String(".svg"));
}

bool StringExtension::isUrl(const QString &text)
{
    return text.startsWith(QLatin1String("http://")) ||
           text.startsWith(QLatin1String("https://")) || text.startsWith(QLatin1String("ftp://"));
}

std::optional<QByteArray> StringExtension::getBase64(const QString &text)
{
    static const QLatin1String marker("base64,");
    const qsizetype at = text.indexOf(marker);
    if (at < 0)
        return std::nullopt;
    // Example: "data:image/png;base64,AAAA\nrest" takes "AAAA" and stops at the newline.
    const qsizetype start = at + marker.size();
    qsizetype end = start;
    // Up to the end of the line (any of the line terminators).
    while (end < text.size()) {
        const char16_t c = text[end].unicode();
        if (c == u'\n' || c == u'\r' || c == u'\u2028' || c == u'\u2029')
            break;
        ++end;
    }
    const QString payload = text.mid(start, end - start);
    // The length must be a multiple of 4, so unpadded text such as "QQ" is rejected rather than
    // decoded.
    if (payload.isEmpty() || payload.size() % 4 != 0)
        return std::nullopt;
    // Both alphabets; padding only at the end.
    QByteArray normalised;
    normalised.reserve(payload.size());
    qsizetype padding = 0;
    for (const QChar ch : payload) {
        const char16_t c = ch.unicode();
        if (c == u'=') {
            ++padding;
            normalised += '=';
            continue;
        }
        // Any data character after an '=' fails, so padding can only close the text.
        if (padding > 0)
            return std::nullopt;
        // The URL-safe '-' and '_' are mapped to '+' and '/', so both alphabets decode through the
        // standard one.
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
            c == u'+' || c == u'/')
            normalised += char(c);
        else if (c == u'-')
            normalised += '+';
        else if (c == u'_')
            normalised += '/';
        else
            return std::nullopt;
    }
    // More than two '=' cannot end a Base64 group; for example, "A===" is refused.
    if (padding > 2)
        return std::nullopt;
    const auto result = QByteArray::fromBase64Encoding(
        normalised, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (result.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        return std::nullopt;
    return result.decoded;
}

QString StringExtension::toMd5(const QString &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QStringList StringExtension::splitByMultipleSeparators(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[, ;]+"));
    // Example: "a, b;;c" gives "a", "b" and "c"; SkipEmptyParts drops the empty piece that a
    // leading separator would make.
    return text.split(separators, Qt::SkipEmptyParts);
}

} // namespace ovra
