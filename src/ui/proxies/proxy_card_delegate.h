#pragma once

#include <optional>
#include <vector>

#include <QFont>
#include <QHash>
#include <QGlyphRun>
#include <QPixmap>
#include <QStringList>
#include <QStyledItemDelegate>

#include "model/enums.h"
#include "ui/widgets/material_icon.h"
#include "viewmodel/proxies/proxies_common.h"

namespace ovra::ui {

// Text cut to fit a width in at most a number of lines, the last one ending in an ellipsis.
QStringList elidedLines(const QString &text, const QFont &font, double width, int maxLines);

// Values kept by text in two generations: a lookup that misses the current one moves the value
// back from the old one; when the current one is full it becomes the old one and the old one is
// dropped. The dropped values are freed a few per lookup: freeing thousands of shaped texts at
// once would stall the frame that happens to fill the generation.
template <typename T> class TextGenerations
{
public:
    explicit TextGenerations(qsizetype size)
        : m_size(size)
    {}

    // Null when neither generation has it.
    T *find(const QString &key)
    {
        for (int i = 0; i < 2 && !m_dropped.empty(); ++i)
            m_dropped.pop_back();
        const auto it = m_current.find(key);
        if (it != m_current.end())
            return &*it;
        if (m_current.size() >= m_size) {
            m_dropped.reserve(m_dropped.size() + std::size_t(m_old.size()));
            for (T &value : m_old)
                m_dropped.push_back(std::move(value));
            m_old = std::move(m_current);
            m_current = {};
        }
        const auto kept = m_old.find(key);
        if (kept == m_old.end())
            return nullptr;
        T value = std::move(*kept);
        m_old.erase(kept);
        return &*m_current.insert(key, std::move(value));
    }
    T &insert(const QString &key, T value) { return *m_current.insert(key, std::move(value)); }
    void clear()
    {
        m_current.clear();
        m_old.clear();
        m_dropped.clear();
    }
    qsizetype size() const { return m_current.size() + m_old.size(); }

private:
    qsizetype m_size;
    QHash<QString, T> m_current;
    QHash<QString, T> m_old;
    std::vector<T> m_dropped;
};

// The cut lines of texts drawn again and again with one font (the names of the cards as they
// scroll by), shaped once and kept as glyph runs: shaping a name (its emoji are decoded for their
// advances) costs far more than drawing its glyphs. A text that fits is kept for any width it
// fits; a cut one is cut again for another width; a new font starts afresh. Past a few screens'
// worth the kept texts become the old generation and a new one starts; a text drawn again moves
// back from the old one, so the texts on screen never all have to be shaped again at once.
class ElidedTextCache
{
public:
    // With no line limit (0) a text is one line never cut, whatever the width.
    explicit ElidedTextCache(int maxLines)
        : m_maxLines(maxLines)
    {}

    // Draws the text's lines as drawTextLines does.
    void draw(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font,
              const QColor &color, Qt::Alignment align = Qt::AlignLeft);
    QStringList lines(const QString &text, const QFont &font, double width);
    // The width of the text's widest line.
    double textWidth(const QString &text, const QFont &font, double width);
    qsizetype size() const { return m_entries.size(); }

private:
    struct Line
    {
        QString text;
        // Positions relative to the line's top left.
        QList<QGlyphRun> runs;
        // One flag per run: its font draws coloured pictures (emoji) the pen does not tint.
        QList<bool> pictureRuns;
        double width = 0;
        double ascent = 0;
    };
    struct Entry
    {
        QList<Line> lines;
        double lineHeight = 0;
        // The width it was laid out in, and whether it had to be cut or broken there.
        double width = 0;
        bool cut = false;
    };
    static Line shapeLine(const QString &text, const QFont &font);
    Line layLine(const QString &text, const QFont &font);
    const Line &piece(const QString &text, const QFont &font);
    Entry makeEntry(const QString &text, const QFont &font, double width);
    const Entry &entry(const QString &text, const QFont &font, double width);

    int m_maxLines;
    QFont m_font;
    // A generation holds a few screens of cards; what was not drawn for two generations is not
    // coming back soon.
    TextGenerations<Entry> m_entries{2048};
    // The words of the texts (each with the spaces before it) shaped once each, in two
    // generations like the texts: names share most of their words (a flag, a place, a number, a
    // protocol), so a name seen for the first time is mostly put together from shaped words.
    TextGenerations<Line> m_pieces{2048};
};

// Paints one proxy card (a child index of the proxies model) into the option's rectangle: the
// name, the type or description line, the delay (a test button, a running mark, "Timeout" or
// "n ms") and, in groups where the core picks, the mark of the pinned proxy.
class ProxyCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit ProxyCardDelegate(QObject *parent = nullptr);

    void setCardType(ProxyCardType type) { m_cardType = type; }
    ProxyCardType cardType() const { return m_cardType; }
    // The phase of the running-test mark, 0..1.
    void setSpinPhase(double phase) { m_spinPhase = phase; }
    // Cut lines kept for the names and second lines.
    qsizetype cachedTexts() const
    {
        return m_names.size() + m_shortNames.size() + m_seconds.size();
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The area of the card that tests the proxy (the delay text or the test button).
    QRectF delayRect(const QRectF &card) const;
    // The whole name, or the whole type of a shrink or min card, when the point is over it and
    // the card cuts it; empty otherwise.
    QString cutTextAt(const QRect &card, const QModelIndex &index, const QPointF &point) const;

    // The measured line heights of the current theme.
    static TextHeights measure();
    // The delay text and colour for a stored delay (-1 → "Timeout" in red).
    static QString delayText(int delay);
    static QColor delayColor(int delay);

private:
    // The theme's fonts and line heights, read once per theme change.
    struct Styles
    {
        TextHeights heights;
        QFont body;
        QFont small;
        QFont label;
    };
    const Styles &styles() const;
    QRectF delayRect(const QRectF &card, const TextHeights &h) const;
    // The card's filled and outlined shape, drawn once per size and look: filling and stroking
    // the curved outline cost more than the rest of the card. Over an opaque `behind` the
    // picture is opaque too, corners included, and is copied rather than blended.
    const QPixmap &cardPicture(const QSize &size, const QColor &fill, const QColor &border,
                               double penWidth, double dpr, const QColor &behind) const;
    // A material icon drawn once per size and colour.
    const QPixmap &iconPicture(MaterialIcon icon, double side, const QColor &color,
                               double dpr) const;

    ProxyCardType m_cardType = ProxyCardType::expand;
    double m_spinPhase = 0;
    mutable std::optional<Styles> m_styles;
    mutable ElidedTextCache m_names{2};
    mutable ElidedTextCache m_shortNames{1};
    mutable ElidedTextCache m_seconds{1};
    mutable ElidedTextCache m_delays{1};
    struct PictureKey
    {
        int kind = 0;
        int width = 0;
        int height = 0;
        QRgb fill = 0;
        QRgb border = 0;
        QRgb behind = 0;
        double pen = 0;
        double dpr = 1;
        bool operator==(const PictureKey &) const = default;
        friend size_t qHash(const PictureKey &k, size_t seed = 0)
        {
            return qHashMulti(seed, k.kind, k.width, k.height, k.fill, k.border, k.behind, k.pen,
                              k.dpr);
        }
    };
    const QPixmap *findPicture(const PictureKey &key) const;
    mutable QHash<PictureKey, QPixmap> m_pictures;
};

// Draws text in at most `maxLines` lines inside the rectangle, the last one cut with an
// ellipsis. Plain text: nothing in it is markup or a mnemonic.
void drawElidedText(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font,
                    const QColor &color, int maxLines, Qt::Alignment align = Qt::AlignLeft);
// Draws lines already cut, centred as a block in the rectangle's height.
void drawTextLines(QPainter &painter, const QRectF &rect, const QStringList &lines,
                   const QFont &font, const QColor &color, Qt::Alignment align = Qt::AlignLeft);

// A running-test mark: an arc turning with the phase.
void paintSpinner(QPainter &painter, const QRectF &box, const QColor &color, double phase);

} // namespace ovra::ui
