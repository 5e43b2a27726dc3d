#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Framing of the core link: the byte stream is cut into lines at "\n", "\r\n" or a lone "\r",
// whatever the read boundaries, and each line is checked as strict UTF-8 by its reader.

namespace ovra {

class LineSplitter
{
public:
    // The longest line taken: far above the largest real answer (the group list of a profile
    // with tens of thousands of proxies is some tens of megabytes), so that a peer that never
    // ends a line cannot make the buffer grow without bound.
    static constexpr qsizetype kMaxLineBytes = qsizetype(256) * 1024 * 1024;

    explicit LineSplitter(qsizetype maxLineBytes = kMaxLineBytes)
        : m_maxLineBytes(maxLineBytes)
    {}

    qsizetype maxLineBytes() const { return m_maxLineBytes; }
    // Whether a line grew past the limit: the stream is broken and every later chunk ignored.
    bool overflowed() const { return m_overflowed; }

    // Cuts the chunk into lines and calls `onLine(QByteArrayView)` for each complete one; the
    // view is valid only during the call. A "\r" at the end of a chunk waits for the next one
    // so that a "\r\n" split across two reads ends one line, not two.
    template <class OnLine> void feed(QByteArrayView chunk, OnLine &&onLine)
    {
        if (m_overflowed)
            return;
        qsizetype start = 0;
        qsizetype i = 0;
        const char *data = chunk.data();
        const qsizetype size = chunk.size();
        if (m_afterCr && size > 0) {
            m_afterCr = false;
            if (data[0] == '\n')
                start = i = 1;
        }
        for (; i < size; ++i) {
            const char c = data[i];
            if (c != '\n' && c != '\r')
                continue;
            if (!emitLine(QByteArrayView(data + start, i - start), onLine))
                return;
            if (c == '\r') {
                if (i + 1 < size) {
                    if (data[i + 1] == '\n')
                        ++i;
                } else {
                    m_afterCr = true;
                }
            }
            start = i + 1;
        }
        if (start < size) {
            if (!fits(size - start))
                return;
            m_partial.append(data + start, size - start);
        }
    }

    // The end of the stream: a last line without terminator still counts.
    template <class OnLine> void finish(OnLine &&onLine)
    {
        m_afterCr = false;
        if (!m_partial.isEmpty()) {
            const QByteArray rest = std::exchange(m_partial, QByteArray());
            onLine(QByteArrayView(rest));
        }
    }

private:
    // False when the line is past the limit (and the stream now broken).
    template <class OnLine> bool emitLine(QByteArrayView piece, OnLine &onLine)
    {
        if (!fits(piece.size()))
            return false;
        if (m_partial.isEmpty()) {
            onLine(piece);
            return true;
        }
        m_partial.append(piece);
        const QByteArray line = std::exchange(m_partial, QByteArray());
        onLine(QByteArrayView(line));
        return true;
    }

    // Whether `more` bytes still fit the line being gathered; breaks the stream otherwise.
    bool fits(qsizetype more)
    {
        if (more <= m_maxLineBytes - m_partial.size())
            return true;
        m_overflowed = true;
        m_afterCr = false;
        m_partial = QByteArray();
        return false;
    }

    qsizetype m_maxLineBytes;
    QByteArray m_partial;
    bool m_afterCr = false;
    bool m_overflowed = false;
};

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF).
bool isValidUtf8(QByteArrayView bytes);

// The line without leading and trailing white space (ASCII, and the Unicode white space a line
// of UTF-8 may carry at its ends).
QByteArrayView trimLine(QByteArrayView line);

} // namespace ovra
