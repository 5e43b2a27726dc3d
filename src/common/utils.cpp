/*
 * Helpers for identifiers, copy labels, Content-Disposition file names, locale strings and picking
 * a local address. A file name comes from a small parser over the header value, then a
 * percent-decoding of the extended name as UTF-8; both throw FormatError on malformed input. The
 * local address comes from an interface list that is filtered, ranked by stable sorts, and reduced
 * to the first remaining address.
 */
#include "common/utils.h"

#include <algorithm>
#include <chrono>

#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>

namespace ovra {

namespace {

// "9" -> "10", "0099" -> "100": the decimal text plus one, however long (no overflow).
QString incrementDecimal(QString digits)
{
    // Strips leading zeros but keeps the last digit, so "000" becomes "0" and then "1".
    qsizetype start = 0;
    while (start < digits.size() - 1 && digits[start] == QLatin1Char('0'))
        ++start;
    digits = digits.mid(start);
    // Carries from the right: "0099" is cut to "99", both nines turn to "0", the loop ends without
    // a non-nine, and "1" is prepended to give "100".
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != QLatin1Char('9')) {
            digits[i] = QChar(digits[i].unicode() + 1);
            return digits;
        }
        digits[i] = QLatin1Char('0');
    }
    return QLatin1Char('1') + digits;
}

// A header value with ";"-separated parameters: names compared in lower case, values plain or
// quoted (backslash escapes the next character).
class HeaderValueParser
{
public:
    explicit HeaderValueParser(const QString &text)
        : m_s(text)
    {}

    // Parameter names (lower case) and values in order; a later parameter of the same name
    // replaces the earlier one.
    QList<std::pair<QString, std::optional<QString>>> parse()
    {
        skipSpace();
        // The first token is read and discarded, since only parameters are returned; "attachment
        // foo" fails because a ';' must follow the type.
        readValue(); // the disposition type
        skipSpace();
        if (done())
            return m_params;
        expect(QLatin1Char(';'));
        while (!done()) {
            skipSpace();
            if (done())
                break;
            const QString name = readName();
            skipSpace();
            // After a name, only '=' starts a value; anything else stores the name with no value,
            // so "inline; x; filename=a" gives x with none.
            if (!done() && m_s[m_i] == QLatin1Char('=')) {
                ++m_i;
                skipSpace();
                set(name, readParameterValue());
                skipSpace();
            } else if (!name.isEmpty()) {
                set(name, std::nullopt);
            }
            if (done())
                break;
            // Two parameters without a ';' between them, like "a=1 b=2", fail here.
            expect(QLatin1Char(';'));
        }
        return m_params;
    }

private:
    bool done() const { return m_i >= m_s.size(); }

    void skipSpace()
    {
        while (!done() && (m_s[m_i] == QLatin1Char(' ') || m_s[m_i] == QLatin1Char('\t')))
            ++m_i;
    }

    static bool endsToken(QChar c)
    {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char(';');
    }

    QString readValue()
    {
        const qsizetype start = m_i;
        while (!done() && !endsToken(m_s[m_i]))
            ++m_i;
        return m_s.mid(start, m_i - start);
    }

    QString readName()
    {
        const qsizetype start = m_i;
        while (!done() && !endsToken(m_s[m_i]) && m_s[m_i] != QLatin1Char('='))
            ++m_i;
        return m_s.mid(start, m_i - start).toLower();
    }

    QString readParameterValue()
    {
        if (done() || m_s[m_i] != QLatin1Char('"'))
            return readValue();
        ++m_i;
        QString out;
        while (!done()) {
            QChar c = m_s[m_i];
            // A backslash takes the next character literally, so a\"b reads as a"b; a backslash as
            // the last character fails.
            if (c == QLatin1Char('\\')) {
                if (m_i + 1 >= m_s.size())
                    fail();
                c = m_s[++m_i];
            } else if (c == QLatin1Char('"')) {
                ++m_i;
                return out;
            }
            out += c;
            ++m_i;
        }
        fail(); // unterminated quoted string
    }

    void expect(QChar c)
    {
        if (done() || m_s[m_i] != c)
            fail();
        ++m_i;
    }

    [[noreturn]] void fail() const { throw FormatError("Failed to parse header value"); }

    // The linear search keeps the first occurrence's position while a later value replaces it:
    // "filename=a; filename=b" yields one entry with "b".
    void set(const QString &name, std::optional<QString> value)
    {
        for (auto &param : m_params) {
            if (param.first == name) {
                param.second = std::move(value);
                return;
            }
        }
        m_params.emplace_back(name, std::move(value));
    }

    // A reference to the caller's text, so the parser must not outlive it; it is built and used
    // within one expression.
    const QString &m_s;
    qsizetype m_i = 0;
    QList<std::pair<QString, std::optional<QString>>> m_params;
};

int hexValue(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Percent-decodes as UTF-8 ("+" stays "+"). A "%" without two hexadecimal digits, or bytes that
// are not UTF-8, fail.
QString percentDecode(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const char16_t c = text[i].unicode();
        if (c != '%') {
            // Other characters stand for their own UTF-8 bytes; keep surrogate pairs together.
            const qsizetype len = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            bytes += text.mid(i, len).toUtf8();
            i += len;
            continue;
        }
        // A "%" needs two more characters, so "%4" at the end fails while "%41" at the end is
        // read.
        if (i + 2 >= text.size())
            throw FormatError("Illegal percent encoding in URI");
        const int hi = hexValue(text[i + 1].unicode());
        const int lo = hexValue(text[i + 2].unicode());
        if (hi < 0 || lo < 0)
            throw FormatError("Illegal percent encoding in URI");
        // The two digits form one byte, e.g. "%C3" gives 12 and 3, hence 0xC3; a multibyte
        // character arrives as several escapes that are decoded together below.
        bytes += char((hi << 4) | lo);
        i += 3;
    }
    // A stateless decoder reports a sequence cut off at the end as an error, so "%C3" alone fails
    // instead of being dropped.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder(bytes);
    if (decoder.hasError())
        throw FormatError("Invalid UTF-8 in percent-encoded text");
    return decoded;
}

bool isUsableAddress(const QHostAddress &address)
{
    // Null, loopback and link-local addresses (169.254.x.x, fe80::) never serve as the local
    // address.
    if (address.isNull() || address.isLoopback() || address.isLinkLocal())
        return false;
    return true;
}

} // namespace

bool NetworkInterfaceInfo::isWifi() const
{
    const QString lower = name.toLower();
    return lower.contains(QLatin1String("wlan")) || lower.contains(QLatin1String("wi-fi")) ||
           lower == QLatin1String("en0") || lower == QLatin1String("eth0");
}

bool NetworkInterfaceInfo::includesIPv4() const
{
    return std::any_of(addresses.begin(), addresses.end(), [](const QHostAddress &a) {
        return a.protocol() == QAbstractSocket::IPv4Protocol;
    });
}

QList<NetworkInterfaceInfo> systemNetworkInterfaces()
{
    QList<NetworkInterfaceInfo> out;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        NetworkInterfaceInfo info;
        // The name people see ("Wi-Fi", "Ethernet"); on Linux the same as the system name.
        info.name = iface.humanReadableName();
        const auto entries = iface.addressEntries();
        for (const QNetworkAddressEntry &entry : entries)
            info.addresses << entry.ip();
        out << info;
    }
    return out;
}

QString Utils::id() const
{
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    // The 8 letters, each 'a' plus a random 0 to 25, make ids made in the same microsecond
    // unlikely to collide.
    QString out = QString::number(micros);
    auto *random = QRandomGenerator::global();
    for (int i = 0; i < 8; ++i)
        out += QChar(char16_t('a' + random->bounded(26)));
    return out;
}

QString Utils::uuidV4() const
{
    quint8 bytes[16];
    auto *random = QRandomGenerator::global();
    for (auto &b : bytes)
        b = static_cast<quint8>(random->bounded(256));
    bytes[6] = (bytes[6] & 0x0F) | 0x40;
    // Sets the top two bits of byte 8 to binary 10, the variant, so that byte's first hex digit is
    // 8, 9, a or b; byte 6 above gets version 4 in its high nibble.
    bytes[8] = (bytes[8] & 0x3F) | 0x80;
    const QString hex = QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes).toHex());
    // The 32 hex characters are split at 8, 12, 16 and 20 into the 8-4-4-4-12 groups.
    return hex.mid(0, 8) + QLatin1Char('-') + hex.mid(8, 4) + QLatin1Char('-') + hex.mid(12, 4) +
           QLatin1Char('-') + hex.mid(16, 4) + QLatin1Char('-') + hex.mid(20, 12);
}

QString Utils::getOverwriteLabel(const QString &label) const
{
    // Only ASCII digits, and only at the very end of the text.
    static const QRegularExpression counter(QStringLiteral("\\(([0-9]+)\\)\\z"));
    const QRegularExpressionMatch match = counter.match(label);
    if (!match.hasMatch())
        return label + QStringLiteral("(1)");
    // For "Work(9)" the match starts at index 4, so "Work" is kept and "9" becomes "10";
    // "Work(007)" gives "Work(8)"; "Work(2) copy" gets "(1)" appended.
    return label.left(match.capturedStart(0)) + QLatin1Char('(') +
           incrementDecimal(match.captured(1)) + QLatin1Char(')');
}

std::optional<QString> Utils::getFileNameForDisposition(const std::optional<QString> &value) const
{
    if (!value)
        return std::nullopt;
    // Parsing throws FormatError for a malformed value; names come back lower-cased, so "FileName"
    // is matched.
    const auto params = HeaderValueParser(*value).parse();
    auto find = [&](QLatin1String name) -> const std::optional<QString> * {
        for (const auto &param : params)
            if (param.first == name)
                return &param.second;
        return nullptr;
    };
    if (const auto *extended = find(QLatin1String("filename*")); extended && *extended) {
        // The charset and language before "''" are ignored and the rest is decoded as UTF-8:
        // "UTF-8''na%C3%AFve.txt" gives "naïve.txt". Without "''" the plain filename is used.
        const QStringList pieces = (*extended)->split(QStringLiteral("''"));
        if (pieces.size() >= 2)
            return percentDecode(pieces[1]);
    }
    if (const auto *plain = find(QLatin1String("filename")); plain && *plain)
        return **plain;
    return std::nullopt;
}

std::optional<LocaleParts> Utils::getLocaleForString(const std::optional<QString> &text) const
{
    if (!text || text->isEmpty())
        return std::nullopt;
    // "zh_CN" has two parts and fills the country, not the script; an empty part as in "en_" is
    // kept as an empty string, and four or more parts give none.
    const QStringList parts = text->split(QLatin1Char('_'));
    switch (parts.size()) {
    case 1:
        return LocaleParts{parts[0], std::nullopt, std::nullopt};
    case 2:
        return LocaleParts{parts[0], std::nullopt, parts[1]};
    case 3:
        return LocaleParts{parts[0], parts[1], parts[2]};
    default:
        return std::nullopt;
    }
}

QCoro::Task<QString>
Utils::getLocalIpAddress(std::function<QList<NetworkInterfaceInfo>()> interfaces) const
{
    co_return localIpAddressOf(interfaces());
}

QString Utils::localIpAddressOf(const QList<NetworkInterfaceInfo> &interfaces)
{
    QList<NetworkInterfaceInfo> usable;
    for (const auto &iface : interfaces) {
        // Every interface is kept, even with no usable address left, and is skipped only when the
        // ranked list is walked.
        NetworkInterfaceInfo kept{iface.name, {}};
        for (const auto &address : iface.addresses)
            if (isUsableAddress(address))
                kept.addresses << address;
        usable << kept;
    }
    // Wi-Fi first, then interfaces with a usable IPv4 address, ties in input order: eth1 with only
    // IPv6 and wlan0 with IPv4 put wlan0 first; eth0 counts as Wi-Fi by name.
    std::stable_sort(usable.begin(), usable.end(), [](const auto &a, const auto &b) {
        if (a.isWifi() != b.isWifi())
            return a.isWifi();
        return a.includesIPv4() && !b.includesIPv4();
    });
    for (const auto &iface : usable) {
        if (iface.addresses.isEmpty())
            continue;
        QList<QHostAddress> addresses = iface.addresses;
        // IPv4 addresses move ahead of the rest, keeping their order, so an interface with both
        // gives its first IPv4 address.
        std::stable_sort(addresses.begin(), addresses.end(),
                         [](const QHostAddress &a, const QHostAddress &b) {
                             return a.protocol() == QAbstractSocket::IPv4Protocol &&
                                    b.protocol() != QAbstractSocket::IPv4Protocol;
                         });
        QHostAddress first = addresses.first();
        // Clearing the scope id keeps an IPv6 text free of a "%interface" suffix.
        first.setScopeId(QString());
        return first.toString();
    }
    return QString();
}

QKeyCombination Utils::controlSingleActivator() const
{
    return QKeyCombination(Qt::ControlModifier, Qt::Key_W);
}

const Utils &utils()
{
    static const Utils instance;
    return instance;
}

} // namespace ovra
