#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Framing of the core link: the byte stream is cut into lines at "\n", "\r\n" or a lone "\r",
// whatever the read boundaries, and each line is checked as strict UTF-8 by its reader.

namespace ovra {

class LineSplitter
{
public:
    // Cuts the chunk into lines and calls `onLine(QByteArrayView)` for each complete one; the
    // view is valid only during the call. A "\r" at the end of a chunk waits for the next one
    // so that a "\r\n" split across two reads ends one line, not two.
    template <class OnLine> void feed(QByteArrayView chunk, OnLine &&onLine)
    {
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
            emitLine(QByteArrayView(data + start, i - start), onLine);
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
        if (start < size)
            m_partial.append(data + start, size - start);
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
    template <class OnLine> void emitLine(QByteArrayView piece, OnLine &onLine)
    {
        if (m_partial.isEmpty()) {
            onLine(piece);
            return;
        }
        m_partial.append(piece);
        const QByteArray line = std::exchange(m_partial, QByteArray());
        onLine(QByteArrayView(line));
    }

    QByteArray m_partial;
    bool m_afterCr = false;
};

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF).
bool isValidUtf8(QByteArrayView bytes);

// The line without leading and trailing white space (ASCII, and the Unicode white space a line
// of UTF-8 may carry at its ends).
QByteArrayView trimLine(QByteArrayView line);

} // namespace ovra
