/*
 * Extracts the text an HTML parser would show from a plan description, without building a document
 * tree. htmlBodyText scans once from left to right. It drops comments, declarations and tags, and
 * decodes character references in text through decodeReferences. It drops anything that lands
 * before the body: blank text and head elements. Two flags, bodyStarted and inHead, carry that
 * state through the scan. skipTag moves past attributes, and raw-text elements have their content
 * taken whole up to their end tag.
 */
#include "panel/html_text.h"

#include <QHash>
#include <QSet>

namespace ovra {
namespace {

// Lookup is case sensitive: "&AMP;" is not in the table, so it stays as written.
const QHash<QString, char32_t> &namedReferences()
{
    static const QHash<QString, char32_t> table{
        {QStringLiteral("amp"), U'&'},      {QStringLiteral("lt"), U'<'},
        {QStringLiteral("gt"), U'>'},       {QStringLiteral("quot"), U'"'},
        {QStringLiteral("apos"), U'\''},    {QStringLiteral("nbsp"), 0xA0},
        {QStringLiteral("copy"), 0xA9},     {QStringLiteral("reg"), 0xAE},
        {QStringLiteral("trade"), 0x2122},  {QStringLiteral("hellip"), 0x2026},
        {QStringLiteral("mdash"), 0x2014},  {QStringLiteral("ndash"), 0x2013},
        {QStringLiteral("lsquo"), 0x2018},  {QStringLiteral("rsquo"), 0x2019},
        {QStringLiteral("ldquo"), 0x201C},  {QStringLiteral("rdquo"), 0x201D},
        {QStringLiteral("laquo"), 0xAB},    {QStringLiteral("raquo"), 0xBB},
        {QStringLiteral("middot"), 0xB7},   {QStringLiteral("bull"), 0x2022},
        {QStringLiteral("yen"), 0xA5},      {QStringLiteral("euro"), 0x20AC},
        {QStringLiteral("pound"), 0xA3},    {QStringLiteral("cent"), 0xA2},
        {QStringLiteral("times"), 0xD7},    {QStringLiteral("divide"), 0xF7},
        {QStringLiteral("deg"), 0xB0},      {QStringLiteral("plusmn"), 0xB1},
        {QStringLiteral("sect"), 0xA7},     {QStringLiteral("para"), 0xB6},
        {QStringLiteral("ensp"), 0x2002},   {QStringLiteral("emsp"), 0x2003},
        {QStringLiteral("thinsp"), 0x2009}, {QStringLiteral("zwnj"), 0x200C},
        {QStringLiteral("zwj"), 0x200D},    {QStringLiteral("larr"), 0x2190},
        {QStringLiteral("rarr"), 0x2192},   {QStringLiteral("uarr"), 0x2191},
        {QStringLiteral("darr"), 0x2193},   {QStringLiteral("check"), 0x2713},
        {QStringLiteral("hearts"), 0x2665}, {QStringLiteral("star"), 0x2606},
        {QStringLiteral("frac12"), 0xBD},   {QStringLiteral("frac14"), 0xBC},
        {QStringLiteral("frac34"), 0xBE},   {QStringLiteral("iexcl"), 0xA1},
        {QStringLiteral("iquest"), 0xBF}};
    return table;
}

// Names that an HTML parser also accepts without the closing ";".
bool legacyWithoutSemicolon(const QString &name)
{
    // Only these decode without ";": "&amp x" gives "& x", while "&hellip" without ";" stays
    // literal.
    static const QSet<QString> names{QStringLiteral("amp"),  QStringLiteral("lt"),
                                     QStringLiteral("gt"),   QStringLiteral("quot"),
                                     QStringLiteral("nbsp"), QStringLiteral("copy"),
                                     QStringLiteral("reg")};
    return names.contains(name);
}

void appendCodePoint(QString &out, char32_t code)
{
    // NUL, values above the Unicode range and lone surrogates all become U+FFFD; for example
    // "&#xD800;" gives the replacement character.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        code = 0xFFFD;
    out += QString::fromUcs4(&code, 1);
}

bool isAsciiAlnum(QChar c)
{
    // Limiting names to ASCII means a non-ASCII letter ends a reference name.
    return c.unicode() < 128 && c.isLetterOrNumber();
}

// Decodes the character reference at `text[i]` == '&' into `out`; returns the index after it.
qsizetype decodeReference(const QString &text, qsizetype i, QString &out)
{
    const qsizetype n = text.size();
    if (i + 1 < n && text[i + 1] == u'#') {
        qsizetype j = i + 2;
        const bool hex = j < n && (text[j] == u'x' || text[j] == u'X');
        if (hex)
            ++j;
        const qsizetype digitsStart = j;
        // At most eight digits are read, so "&#123456789;" reads 12345678, which is above 0x10FFFF
        // and gives U+FFFD, and "9;" is then copied as text.
        while (j < n &&
               (hex ? (text[j].isDigit() || QStringLiteral("abcdefABCDEF").contains(text[j]))
                    : (text[j] >= u'0' && text[j] <= u'9')) &&
               j - digitsStart < 8)
            ++j;
        // "&#;" or "&#x;" has no digits, so only "&" is written and the scan resumes after it; the
        // rest copies as plain text.
        if (j == digitsStart) {
            out += u'&';
            return i + 1;
        }
        bool ok = false;
        const uint code = text.mid(digitsStart, j - digitsStart).toUInt(&ok, hex ? 16 : 10);
        appendCodePoint(out, ok ? char32_t(code) : 0xFFFD);
        // The closing ";" of a numeric reference is optional and is consumed when present.
        if (j < n && text[j] == u';')
            ++j;
        return j;
    }
    qsizetype j = i + 1;
    // A name of up to 32 ASCII letters or digits is read before lookup.
    while (j < n && isAsciiAlnum(text[j]) && j - i <= 32)
        ++j;
    const QString name = text.mid(i + 1, j - i - 1);
    const auto it = namedReferences().constFind(name);
    if (it != namedReferences().constEnd()) {
        // With ";", every name in the table decodes. Without it, only the legacy names do.
        // Anything else writes "&" and resumes right after it, so the name is kept as text.
        if (j < n && text[j] == u';') {
            appendCodePoint(out, *it);
            return j + 1;
        }
        if (legacyWithoutSemicolon(name)) {
            appendCodePoint(out, *it);
            return j;
        }
    }
    out += u'&';
    return i + 1;
}

QString decodeReferences(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        if (text[i] == u'&') {
            i = decodeReference(text, i, out);
        } else {
            out += text[i];
            ++i;
        }
    }
    return out;
}

bool isBlank(const QString &text)
{
    // Blank means only space, tab, LF or FF; a CR never reaches here because htmlBodyText turns it
    // into LF first.
    for (const QChar c : text)
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\f')
            return false;
    return true;
}

// Elements whose content is not markup: script and style keep it raw, the others decode
// references in it.
bool isRawText(const QString &tag)
{
    static const QSet<QString> names{
        QStringLiteral("script"),   QStringLiteral("style"),    QStringLiteral("title"),
        QStringLiteral("textarea"), QStringLiteral("xmp"),      QStringLiteral("iframe"),
        QStringLiteral("noembed"),  QStringLiteral("noframes"), QStringLiteral("noscript")};
    return names.contains(tag);
}

// Elements that, before any body content, an HTML parser places in the head.
bool belongsInHead(const QString &tag)
{
    static const QSet<QString> names{
        QStringLiteral("head"),   QStringLiteral("title"),    QStringLiteral("style"),
        QStringLiteral("script"), QStringLiteral("noscript"), QStringLiteral("meta"),
        QStringLiteral("link"),   QStringLiteral("base"),     QStringLiteral("template"),
        QStringLiteral("html"),   QStringLiteral("basefont"), QStringLiteral("bgsound")};
    return names.contains(tag);
}

// Skips a tag's attributes up to its closing '>' (quotes respected); returns the index after it.
qsizetype skipTag(const QString &text, qsizetype i)
{
    // A '>' inside a quoted attribute value does not end the tag; an unclosed quote runs to the
    // end of the text.
    QChar quote;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'>') {
            return i + 1;
        }
    }
    return text.size();
}

} // namespace

QString htmlBodyText(const QString &html)
{
    QString text = html;
    // CRLF is replaced before lone CR, so a CRLF becomes a single LF rather than two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');

    QString out;
    bool bodyStarted = false;
    bool inHead = false;
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Until the body starts, blank text is dropped. The first non-blank text starts the body and
    // ends the head, as a parser breaks out of the head on text.
    auto emitText = [&](const QString &piece) {
        if (!bodyStarted) {
            if (isBlank(piece))
                return;
            bodyStarted = true;
            inHead = false;
        }
        if (!inHead)
            out += piece;
    };

    while (i < n) {
        const qsizetype lt = text.indexOf(u'<', i);
        if (lt < 0) {
            emitText(decodeReferences(text.mid(i)));
            break;
        }
        if (lt > i)
            emitText(decodeReferences(text.mid(i, lt - i)));
        i = lt;

        // A comment runs to the next "-->"; without one, the rest of the text is dropped.
        if (text.mid(i, 4) == QLatin1String("<!--")) {
            const qsizetype end = text.indexOf(QLatin1String("-->"), i + 4);
            i = end < 0 ? n : end + 3;
            continue;
        }
        const QChar next = i + 1 < n ? text[i + 1] : QChar();
        // Declarations such as "<!DOCTYPE ...>" and processing instructions "<?...>" are skipped
        // through the next '>'.
        if (next == u'!' || next == u'?') {
            i = skipTag(text, i + 2);
            continue;
        }
        const bool closing = next == u'/';
        const qsizetype nameStart = closing ? i + 2 : i + 1;
        qsizetype nameEnd = nameStart;
        // A tag name must start with an ASCII letter and runs to white space, '/' or '>'.
        // Otherwise "<" is text: "a < b" keeps "<", which also starts the body.
        if (nameEnd < n && text[nameEnd].unicode() < 128 && text[nameEnd].isLetter()) {
            while (nameEnd < n && !text[nameEnd].isSpace() && text[nameEnd] != u'/' &&
                   text[nameEnd] != u'>')
                ++nameEnd;
        }
        if (nameEnd == nameStart) {
            if (closing) { // "</>" and "</ ..." are dropped like a comment
                i = skipTag(text, i + 2);
            } else {
                emitText(QStringLiteral("<"));
                ++i;
            }
            continue;
        }
        // Lowercased so that all tag comparisons below are case insensitive.
        const QString tag = text.mid(nameStart, nameEnd - nameStart).toLower();
        i = skipTag(text, nameEnd);

        // End tags write nothing and never start the body; only "</head>" changes state.
        if (closing) {
            if (tag == QLatin1String("head"))
                inHead = false;
            continue;
        }
        // A head element seen before the body keeps the body unstarted, and any other start tag
        // starts it. In "<title>T</title><p>x", "T" is dropped and "x" is kept.
        if (!bodyStarted && belongsInHead(tag)) {
            if (tag == QLatin1String("head"))
                inHead = true;
        } else {
            bodyStarted = true;
            inHead = false;
        }
        if (isRawText(tag)) {
            // The content runs to the matching end tag, whatever it holds.
            const QString endTag = QStringLiteral("</") + tag;
            qsizetype end = i;
            while (true) {
                // The end tag is searched case-insensitively and counts only when followed by the
                // end, '>', '/' or white space, so "</scripts" does not close a script.
                end = text.indexOf(endTag, end, Qt::CaseInsensitive);
                if (end < 0)
                    break;
                const qsizetype after = end + endTag.size();
                if (after >= n || text[after] == u'>' || text[after] == u'/' ||
                    text[after].isSpace())
                    break;
                end = after;
            }
            // Without a matching end tag, the content runs to the end of the text.
            const QString content = text.mid(i, (end < 0 ? n : end) - i);
            // Raw-text elements met before the body, such as a leading title or style, give
            // nothing.
            const bool inBody = bodyStarted && !inHead;
            if (inBody) {
                // Of the raw-text elements, only title and textarea have their references decoded;
                // the others keep their content as written.
                const bool raw = tag == QLatin1String("script") || tag == QLatin1String("style") ||
                                 tag == QLatin1String("xmp") || tag == QLatin1String("iframe") ||
                                 tag == QLatin1String("noembed") ||
                                 tag == QLatin1String("noframes") ||
                                 tag == QLatin1String("noscript");
                out += raw ? content : decodeReferences(content);
            }
            // After the content, the end tag itself is skipped through its '>'.
            i = end < 0 ? n : skipTag(text, end + endTag.size());
        }
    }
    return out;
}

} // namespace ovra
