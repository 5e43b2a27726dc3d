#pragma once

#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ovra {

struct StringExtension
{
    // Ends with ".svg" (case-sensitive).
    static bool isSvg(const QString &text);
    // Starts with http://, https:// or ftp:// (case-sensitive).
    static bool isUrl(const QString &text);
    // The bytes of the Base64 text after the first "base64," up to the end of the line; none
    // when there is none, it is empty, or it does not decode.
    static std::optional<QByteArray> getBase64(const QString &text);
    // MD5 of the UTF-8 bytes as 32 lowercase hexadecimal digits.
    static QString toMd5(const QString &text);
    // The pieces between runs of commas, blanks and semicolons, empty pieces dropped.
    static QStringList splitByMultipleSeparators(const QString &text);
};

} // namespace ovra
