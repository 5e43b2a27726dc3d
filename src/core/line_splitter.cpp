/*
 * Checks UTF-8 well-formedness and trims white space from a line view without copying it.
 * isValidUtf8 walks each lead byte and its continuation bytes. trimLine strips ASCII white space
 * byte by byte. Only when a byte at or above 0x80 remains at either end does it decode to QString,
 * strip Unicode white space, and map the trimmed characters back to byte counts.
 */
#include "core/line_splitter.h"

#include <QChar>
#include <QString>

namespace ovra {

bool isValidUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra;
        // The lead byte sets how many continuation bytes follow and narrows the range allowed for
        // the first one; after E0, for example, it must lie in A0..BF.
        unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0)
                low = 0xA0; // overlong
            else if (c == 0xED)
                high = 0x9F; // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0)
                low = 0x90; // overlong
            else if (c == 0xF4)
                high = 0x8F; // past U+10FFFF
        } else {
            return false;
        }
        // The lead byte and all its continuations must lie before end; a sequence cut short at the
        // end fails.
        if (end - p <= extra)
            return false;
        if (p[1] < low || p[1] > high)
            return false;
        // Continuation bytes after the first need only the 10xxxxxx pattern.
        for (int k = 2; k <= extra; ++k)
            if ((p[k] & 0xC0) != 0x80)
                return false;
        p += extra + 1;
    }
    return true;
}

namespace {

bool isAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

QByteArrayView trimLine(QByteArrayView line)
{
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && isAsciiSpace(line[start]))
        ++start;
    while (end > start && isAsciiSpace(line[end - 1]))
        --end;
    line = line.sliced(start, end - start);
    // Rare: Unicode white space (a no-break space, say) at either end.
    if (!line.isEmpty() && (static_cast<unsigned char>(line.front()) >= 0x80 ||
                            static_cast<unsigned char>(line.back()) >= 0x80)) {
        const QString text = QString::fromUtf8(line);
        qsizetype first = 0;
        qsizetype last = text.size();
        while (first < last && text.at(first).isSpace())
            ++first;
        while (last > first && text.at(last - 1).isSpace())
            --last;
        // The trimmed characters are re-encoded to learn their byte length: a leading U+00A0 takes
        // two bytes, so headBytes is 2.
        const qsizetype headBytes = text.first(first).toUtf8().size();
        const qsizetype tailBytes = text.sliced(last).toUtf8().size();
        line = line.sliced(headBytes, line.size() - headBytes - tailBytes);
    }
    return line;
}

} // namespace ovra
