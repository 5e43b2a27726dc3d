/*
 * Paints the proxy cards of an item view and supplies the text shaping and elision they use. Card
 * backgrounds and icons are rendered once into pixmaps, keyed by size, colours, pen width and
 * device pixel ratio, in a bounded cache; fonts and text heights are built lazily, and both caches
 * are dropped on a theme change. paint, delayRect and cutTextAt repeat the same layout arithmetic
 * (name block, a second line, the delay), so hit tests line up with what is drawn. ElidedTextCache
 * shapes each text into glyph runs once per font, reusing words already shaped, and elides again
 * only when a new width no longer fits the text. The free functions elide text to a number of
 * lines, draw those lines and paint a spinner.
 */
#include "ui/proxies/proxy_card_delegate.h"

#include <limits>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>

#include "ui/widgets/material_icon.h"
#include "ui/widgets/card.h"
#include "ui/widgets/theme.h"
#include "viewmodel/proxies/proxies_model.h"

namespace ovra::ui {

namespace {
constexpr double kCardPadding = 12;
constexpr double kRadius = 14;

// A style's explicit line height wins; a zero or negative one falls back to the font's own height.
double lineHeight(const TextStyle &style)
{
    return style.lineHeight > 0 ? style.lineHeight : QFontMetricsF(style.font).height();
}
} // namespace

ProxyCardDelegate::ProxyCardDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
    // A theme change can alter fonts and colours, so the styles are rebuilt on next use and every
    // cached pixmap is discarded.
    connect(&theme(), &Theme::changed, this, [this] {
        m_styles.reset();
        m_pictures.clear();
    });
}

const QPixmap *ProxyCardDelegate::findPicture(const PictureKey &key) const
{
    // The pointer points into the hash, and callers draw from it right away.
    const auto found = m_pictures.constFind(key);
    if (found != m_pictures.cend())
        return &*found;
    // A few sizes and looks at a time; a new column count brings new sizes.
    if (m_pictures.size() >= 64)
        m_pictures.clear();
    return nullptr;
}

const QPixmap &ProxyCardDelegate::cardPicture(const QSize &size, const QColor &fill,
                                              const QColor &border, double penWidth, double dpr,
                                              const QColor &behind) const
{
    // An opaque background is filled under the card so the antialiased rim blends into it; any
    // other colour becomes transparent, and those backgrounds all share one key.
    const QColor under = behind.alpha() == 255 ? behind : QColor(Qt::transparent);
    // Kind 0 marks card backgrounds; icons use 1 + icon, so the two kinds never share a key.
    const PictureKey key{
        0, size.width(), size.height(), fill.rgba(), border.rgba(), under.rgba(), penWidth, dpr};
    if (const QPixmap *found = findPicture(key))
        return *found;
    // The pixel size is rounded up from the logical size: 150×64 at ratio 1.5 gives 225×96, and
    // with the ratio set the pixmap still paints at 150×64.
    QPixmap picture(QSize(int(std::ceil(size.width() * dpr)), int(std::ceil(size.height() * dpr))));
    picture.setDevicePixelRatio(dpr);
    picture.fill(under);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts a 1 px pen on pixel centres and keeps the stroke inside the
    // pixmap.
    const QRectF card = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = roundedSuperellipse(card, kRadius);
    p.fillPath(shape, fill);
    p.setPen(QPen(border, penWidth));
    p.drawPath(shape);
    p.end();
    return *m_pictures.insert(key, picture);
}

const QPixmap &ProxyCardDelegate::iconPicture(MaterialIcon icon, double side, const QColor &color,
                                              double dpr) const
{
    const PictureKey key{1 + int(icon), 0, 0, color.rgba(), 0, 0, side, dpr};
    if (const QPixmap *found = findPicture(key))
        return *found;
    QPixmap picture(QSize(int(std::ceil(side * dpr)), int(std::ceil(side * dpr))));
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    material_icons::paint(p, icon, QRectF(0, 0, side, side), color);
    p.end();
    return *m_pictures.insert(key, picture);
}

const ProxyCardDelegate::Styles &ProxyCardDelegate::styles() const
{
    // Built on the first use after construction or after a theme change reset it.
    if (!m_styles) {
        Theme &t = theme();
        m_styles = Styles{measure(), t.bodyMedium().font, t.bodySmall().font, t.labelSmall().font};
    }
    return *m_styles;
}

TextHeights ProxyCardDelegate::measure()
{
    Theme &t = theme();
    return TextHeights{lineHeight(t.bodyMedium()), lineHeight(t.bodySmall()),
                       lineHeight(t.labelSmall()), lineHeight(t.titleMedium())};
}

QString ProxyCardDelegate::delayText(int delay)
{
    // Negative delays are timeouts; 120 gives "120 ms". paint never passes 0 here, since it shows
    // a spinner for that value.
    if (delay < 0)
        return QStringLiteral("Timeout");
    return QStringLiteral("%1 ms").arg(delay);
}

QColor ProxyCardDelegate::delayColor(int delay)
{
    // Three bands: negative, below 600 ms, and 600 ms or more.
    if (delay < 0)
        return QColor(0xFFF44336);
    if (delay < 600)
        return QColor(0xFF4CAF50);
    return QColor(0xFFC57F0A);
}

QSize ProxyCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The width follows the view; the height depends only on the card type and the measured text
    // heights.
    return QSize(option.rect.width(), int(getItemHeight(m_cardType, styles().heights)));
}

QRectF ProxyCardDelegate::delayRect(const QRectF &card) const
{
    return delayRect(card, styles().heights);
}

// Layout: a name block of one line (min) or two, an 8 px gap, a small line, and for expand a 6 px
// gap plus a label line; the column is centred vertically. With body 20, small 16 and a card 80
// tall, a two-line card has a 64 px column starting at 8, so the delay sits at y 56, right-aligned
// and at most 72 px or half the content width.
QRectF ProxyCardDelegate::delayRect(const QRectF &card, const TextHeights &h) const
{
    const QRectF content = card.adjusted(kCardPadding, 0, -kCardPadding, 0);
    const double nameHeight = m_cardType == ProxyCardType::min ? h.bodyMedium : h.bodyMedium * 2;
    double columnHeight = nameHeight + 8 + h.bodySmall;
    if (m_cardType == ProxyCardType::expand)
        columnHeight += 6 + h.labelSmall;
    const double top = content.top() + (content.height() - columnHeight) / 2;
    // In expand the delay gets its own line under the description, left-aligned.
    if (m_cardType == ProxyCardType::expand) {
        const double y = top + nameHeight + 8 + h.bodySmall + 6;
        return QRectF(content.left(), y, std::min(content.width(), 72.0), h.labelSmall);
    }
    const double y = top + nameHeight + 8;
    const double width = std::min(content.width() / 2, 72.0);
    return QRectF(content.right() - width, y, width, h.bodySmall);
}

// Returns the full text under the point only when it is drawn shortened, otherwise an empty
// string.
QString ProxyCardDelegate::cutTextAt(const QRect &card, const QModelIndex &index,
                                     const QPointF &point) const
{
    const Styles &s = styles();
    const TextHeights &h = s.heights;
    const QRectF content = QRectF(card).adjusted(kCardPadding, 0, -kCardPadding, 0);
    const bool min = m_cardType == ProxyCardType::min;
    const double nameHeight = min ? h.bodyMedium : h.bodyMedium * 2;
    double columnHeight = nameHeight + 8 + h.bodySmall;
    if (m_cardType == ProxyCardType::expand)
        columnHeight += 6 + h.labelSmall;
    const double top = content.top() + (content.height() - columnHeight) / 2;
    // A text counts as cut when its last shown line ends in an ellipsis that the text itself,
    // trimmed, does not already end with.
    auto cut = [](const QString &text, const QFont &font, double width, int lines) {
        const QStringList shown = elidedLines(text, font, width, lines);
        const QChar ellipsis(0x2026);
        return !shown.isEmpty() && shown.last().endsWith(ellipsis) &&
               !text.trimmed().endsWith(ellipsis);
    };
    const QRectF nameBox(content.left(), top, content.width(), nameHeight);
    if (nameBox.contains(point)) {
        const QString name = index.data(ProxiesModel::NameRole).toString();
        return cut(name, s.body, nameBox.width(), min ? 1 : 2) ? name : QString();
    }
    // Expand cards show the description on the second line, so only the name is checked there.
    if (m_cardType == ProxyCardType::expand)
        return {};
    // The type box ends 4 px before the delay and shrinks to zero width at most, exactly as paint
    // lays it out.
    const double typeWidth = std::max(0.0, delayRect(QRectF(card), h).left() - content.left() - 4);
    const QRectF typeBox(content.left(), top + nameHeight + 8, typeWidth, h.bodySmall);
    if (!typeBox.contains(point))
        return {};
    const QString type = index.data(ProxiesModel::TypeRole).toString();
    return cut(type, s.small, typeBox.width(), 1) ? type : QString();
}

void ProxyCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    const SchemeColors &c = theme().colors();
    const Styles &s = styles();
    const TextHeights &h = s.heights;
    const QRectF card = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool selected = index.data(ProxiesModel::SelectedRole).toBool();
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    const bool focused = option.state.testFlag(QStyle::State_HasFocus);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool active = hovered || focused;
    // The border is primary when selected and surfaceContainerHighest otherwise; hover or focus
    // fades a selected border to alpha 204 and gives an unselected one primary at alpha 153. Focus
    // also widens the pen to 2.
    QColor border = selected ? (active ? withAlpha(c.primary, 204) : c.primary)
                             : (active ? withAlpha(c.primary, 153) : c.surfaceContainerHighest);
    // Without a paint device the pixmaps are built for ratio 1.
    const double dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(option.rect.topLeft(),
                        cardPicture(option.rect.size(),
                                    selected ? c.secondaryContainer : c.surfaceContainerLow, border,
                                    focused ? 2.0 : 1.0, dpr,
                                    option.backgroundBrush.style() == Qt::SolidPattern
                                        ? option.backgroundBrush.color()
                                        : QColor(Qt::transparent)));

    const QColor foreground = selected ? c.onSecondaryContainer : c.onSurfaceVariant;
    const QRectF content = QRectF(option.rect).adjusted(kCardPadding, 0, -kCardPadding, 0);
    const bool min = m_cardType == ProxyCardType::min;
    const double nameHeight = min ? h.bodyMedium : h.bodyMedium * 2;
    double columnHeight = nameHeight + 8 + h.bodySmall;
    if (m_cardType == ProxyCardType::expand)
        columnHeight += 6 + h.labelSmall;
    double y = content.top() + (content.height() - columnHeight) / 2;

    const QString name = index.data(ProxiesModel::NameRole).toString();
    // One-line names are cached apart from two-line names, so an elision made for one layout is
    // never reused by the other.
    ElidedTextCache &names = min ? m_shortNames : m_names;
    names.draw(*painter, QRectF(content.left(), y, content.width(), nameHeight), name, s.body,
               foreground);
    y += nameHeight + 8;

    const QColor lighter = withAlpha(foreground, 204);
    const QVariant delay = index.data(ProxiesModel::DelayRole);
    const QRectF delayBox = delayRect(option.rect, h);
    // Expand cards show the description across the whole width; the other types show the type up
    // to 4 px before the delay.
    if (m_cardType == ProxyCardType::expand) {
        m_seconds.draw(*painter, QRectF(content.left(), y, content.width(), h.bodySmall),
                       index.data(ProxiesModel::DescRole).toString(), s.small, lighter);
    } else {
        const double typeWidth = std::max(0.0, delayBox.left() - content.left() - 4);
        m_seconds.draw(*painter, QRectF(content.left(), y, typeWidth, h.bodySmall),
                       index.data(ProxiesModel::TypeRole).toString(), s.small, lighter);
    }

    const Qt::Alignment align =
        m_cardType == ProxyCardType::expand ? Qt::AlignLeft : Qt::AlignRight;
    const double ls = h.labelSmall;
    // No delay value draws the bolt icon, 0 draws the spinner at the current phase, and any other
    // value draws the text in its band colour.
    if (!delay.isValid()) {
        const double x = align == Qt::AlignLeft ? delayBox.left() : delayBox.right() - ls;
        const double dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(QPointF(x, delayBox.center().y() - ls / 2),
                            iconPicture(MaterialIcon::bolt, ls, foreground, dpr));
    } else if (delay.toInt() == 0) {
        const double x = align == Qt::AlignLeft ? delayBox.left() : delayBox.right() - ls;
        paintSpinner(*painter, QRectF(x, delayBox.center().y() - ls / 2, ls, ls), c.primary,
                     m_spinPhase);
    } else {
        const int value = delay.toInt();
        m_delays.draw(*painter, delayBox, delayText(value), s.label, delayColor(value), align);
    }

    // Pinned cards get a 20 px round badge inset 4 px from the top right corner.
    if (index.data(ProxiesModel::PinnedRole).toBool()) {
        const double side = 20;
        const QRectF badge(card.right() - side - 4, card.top() + 4, side, side);
        painter->setPen(Qt::NoPen);
        painter->setBrush(c.primary);
        painter->drawEllipse(badge);
        material_icons::paint(*painter, MaterialIcon::check, badge.adjusted(3, 3, -3, -3),
                              c.onPrimary);
    }
    painter->restore();
}

QStringList elidedLines(const QString &text, const QFont &font, double width, int maxLines)
{
    // A width of zero or less, or an empty text, gives no lines.
    if (width <= 0 || text.isEmpty())
        return {};
    const QFontMetricsF metrics(font);
    if (maxLines <= 1)
        return {metrics.elidedText(text, Qt::ElideRight, width)};
    // Several lines wrap at word boundaries, or anywhere when a word is too long, and stop after
    // maxLines lines.
    QTextLayout layout(text, font);
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(textOption);
    layout.beginLayout();
    QList<QPair<int, int>> spans;
    while (spans.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        spans.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    QStringList lines;
    for (int i = 0; i < spans.size(); ++i) {
        const bool last = i + 1 == spans.size();
        // The last line takes everything from its start to the end, not just what wrapped onto it.
        QString part = text.mid(spans[i].first, last ? -1 : spans[i].second);
        // The last line keeps the rest of the text; cut only when it does not fit.
        if (last && (spans[i].first + spans[i].second < text.size() ||
                     metrics.horizontalAdvance(part) > width))
            part = metrics.elidedText(part.simplified(), Qt::ElideRight, width);
        // Trimming drops the spaces left at wrap points.
        lines.append(part.trimmed());
    }
    return lines;
}

namespace {
// Whether the font's glyphs are colour bitmaps (the emoji fonts' CBDT or sbix pictures), drawn as
// they are whatever the pen. The painter keeps one glyph cache per pen colour for such fonts and
// only a few caches per font, so drawing them in every text colour of the page would throw the
// decoded pictures away again and again; with one pen they are decoded once.
bool drawsPictures(const QRawFont &font)
{
    // Checked once per family and style; the CBLC table goes with CBDT bitmaps.
    static QHash<QString, bool> known;
    const QString key = font.familyName() + u'\n' + font.styleName();
    const auto found = known.constFind(key);
    if (found != known.cend())
        return *found;
    const bool pictures = !font.fontTable("CBLC").isEmpty() || !font.fontTable("sbix").isEmpty();
    known.insert(key, pictures);
    return pictures;
}
} // namespace

// Shapes the text as one unwrapped line; if no line can be created, only the text is set and the
// width stays zero.
ElidedTextCache::Line ElidedTextCache::shapeLine(const QString &text, const QFont &font)
{
    Line line;
    line.text = text;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine laid = layout.createLine();
    layout.endLayout();
    // Each run gets a flag telling whether its font draws colour bitmaps, used to choose the pen
    // when drawing.
    if (!laid.isValid())
        return line;
    line.width = laid.naturalTextWidth();
    line.ascent = laid.ascent();
    line.runs = laid.glyphRuns();
    line.pictureRuns.reserve(line.runs.size());
    for (const QGlyphRun &run : std::as_const(line.runs))
        line.pictureRuns.append(drawsPictures(run.rawFont()));
    return line;
}

namespace {
bool hasRightToLeftText(QStringView text)
{
    // Strong right-to-left letters and every embedding, override and isolate control count, since
    // any of them can reorder the text.
    for (const QChar c : text) {
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
        case QChar::DirFSI:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirLRI:
        case QChar::DirPDF:
        case QChar::DirPDI:
            return true;
        default:
            break;
        }
    }
    return false;
}

// Where the text's words start, each with the spaces before it: "🇭🇰 Hong Kong" gives
// "🇭🇰", " Hong" and " Kong". Nothing shapes across a space, so the words shaped one by one and
// put side by side draw as the whole text does. A text that could be reordered (right-to-left
// parts) is shaped whole.
QList<qsizetype> wordStarts(const QString &text)
{
    QList<qsizetype> starts;
    if (hasRightToLeftText(text))
        return starts;
    // A start is a space that follows a non-space, and index 0 never counts: "a  b" gives one
    // start at 1, so the pieces are "a" and "  b".
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text.at(i) == u' ' && text.at(i - 1) != u' ')
            starts.append(i);
    }
    return starts;
}

void moveGlyphRuns(QList<QGlyphRun> &runs, const QPointF &by)
{
    // Both the glyph positions and the bounding rect are shifted, so the run draws and measures at
    // its new place.
    for (QGlyphRun &run : runs) {
        QList<QPointF> positions = run.positions();
        for (QPointF &p : positions)
            p += by;
        run.setPositions(positions);
        run.setBoundingRect(run.boundingRect().translated(by));
    }
}

// Appends a run, joined to the last one when both come from one font: fewer runs draw faster.
void appendGlyphRun(QList<QGlyphRun> &runs, QList<bool> &pictures, const QGlyphRun &run,
                    bool picture)
{
    // Runs are joined only when the picture flag, the run flags and the raw font all match.
    if (!runs.isEmpty() && pictures.last() == picture && runs.last().flags() == run.flags() &&
        runs.last().rawFont() == run.rawFont()) {
        QGlyphRun &last = runs.last();
        last.setGlyphIndexes(last.glyphIndexes() + run.glyphIndexes());
        last.setPositions(last.positions() + run.positions());
        last.setBoundingRect(last.boundingRect().united(run.boundingRect()));
        return;
    }
    runs.append(run);
    pictures.append(picture);
}

} // namespace

const ElidedTextCache::Line &ElidedTextCache::piece(const QString &text, const QFont &font)
{
    // Pieces are keyed by text alone; entry clears them whenever the font changes.
    if (const Line *found = m_pieces.find(text))
        return *found;
    return m_pieces.insert(text, shapeLine(text, font));
}

ElidedTextCache::Line ElidedTextCache::layLine(const QString &text, const QFont &font)
{
    // A text with no word starts (one word, or right-to-left) is shaped whole.
    const QList<qsizetype> starts = wordStarts(text);
    if (starts.isEmpty())
        return shapeLine(text, font);
    Line line;
    line.text = text;
    // One baseline for all words, as the line shaped whole would have.
    // Copies (they share their data): a lookup may move the cache's entries.
    QList<Line> words;
    words.reserve(starts.size() + 1);
    qsizetype from = 0;
    // The loop runs once more than there are starts, so the last piece runs to the end of the
    // text.
    for (qsizetype i = 0; i <= starts.size(); ++i) {
        const qsizetype to = i < starts.size() ? starts[i] : text.size();
        words.append(piece(text.sliced(from, to - from), font));
        from = to;
    }
    for (const Line &word : std::as_const(words))
        line.ascent = std::max(line.ascent, word.ascent);
    for (Line &word : words) {
        // Each word moves right by the width laid so far and down by the gap between its ascent
        // and the line's: with a line ascent of 14, a word with ascent 12 moves 2 px down.
        moveGlyphRuns(word.runs, QPointF(line.width, line.ascent - word.ascent));
        for (qsizetype r = 0; r < word.runs.size(); ++r)
            appendGlyphRun(line.runs, line.pictureRuns, word.runs[r], word.pictureRuns.value(r));
        line.width += word.width;
    }
    return line;
}

ElidedTextCache::Entry ElidedTextCache::makeEntry(const QString &text, const QFont &font,
                                                  double width)
{
    Entry made;
    made.width = width;
    made.lineHeight = QFontMetricsF(font).height();
    // Most texts fit on their line: shaped once, and that shaping is what is drawn.
    Line whole = layLine(text, font);
    // A text with a newline or line separator is always cut into lines, even when it is narrow
    // enough to fit.
    if (whole.width <= width && !text.contains(u'\n') && !text.contains(QChar::LineSeparator)) {
        made.lines.append(std::move(whole));
    } else {
        made.cut = true;
        // Each elided line is laid again, reusing the shaped words from the cache.
        for (const QString &part : elidedLines(text, font, width, m_maxLines))
            made.lines.append(layLine(part, font));
    }
    return made;
}

const ElidedTextCache::Entry &ElidedTextCache::entry(const QString &text, const QFont &font,
                                                     double width)
{
    // With m_maxLines at 0 the width is treated as unlimited, so texts are never cut.
    if (m_maxLines == 0)
        width = std::numeric_limits<double>::infinity();
    // Shaped text is only valid for the font it was shaped with, so a new font clears both caches.
    if (font != m_font) {
        m_entries.clear();
        m_pieces.clear();
        m_font = font;
    }
    if (Entry *found = m_entries.find(text)) {
        // A text that fits stays as it is in any width it fits.
        const bool fits =
            !found->cut && !found->lines.isEmpty() && found->lines.first().width <= width;
        // An entry is rebuilt only when the width changed and the text no longer fits whole: a 60
        // px text cached at 100 is kept at 80, while a cut text is elided again for any new width.
        if (found->width != width && !fits)
            *found = makeEntry(text, font, width);
        return *found;
    }
    return m_entries.insert(text, makeEntry(text, font, width));
}

QStringList ElidedTextCache::lines(const QString &text, const QFont &font, double width)
{
    QStringList out;
    for (const Line &line : entry(text, font, width).lines)
        out.append(line.text);
    return out;
}

double ElidedTextCache::textWidth(const QString &text, const QFont &font, double width)
{
    double widest = 0;
    for (const Line &line : entry(text, font, width).lines)
        widest = std::max(widest, line.width);
    return widest;
}

void ElidedTextCache::draw(QPainter &painter, const QRectF &rect, const QString &text,
                           const QFont &font, const QColor &color, Qt::Alignment align)
{
    if (rect.width() <= 0 || text.isEmpty())
        return;
    // The text is shaped or fetched for this rect's width.
    const Entry &e = entry(text, font, rect.width());
    if (e.lines.isEmpty())
        return;
    painter.setPen(color);
    const double total = e.lineHeight * double(e.lines.size());
    double y = rect.top() + (rect.height() - total) / 2;
    // A single line is centred and may spill over both edges; several lines never start above the
    // rect's top.
    if (e.lines.size() > 1)
        y = std::max(rect.top(), y);
    for (const Line &line : e.lines) {
        double x = rect.left();
        if (align.testFlag(Qt::AlignRight))
            x = rect.right() - line.width;
        else if (align.testFlag(Qt::AlignHCenter))
            x = rect.left() + (rect.width() - line.width) / 2;
        for (qsizetype i = 0; i < line.runs.size(); ++i) {
            const bool picture = line.pictureRuns.value(i);
            // Colour-bitmap runs are drawn with one fixed pen so they share one glyph cache
            // whatever the text colour, and the text colour is set back for the runs that follow.
            if (picture)
                painter.setPen(Qt::black);
            painter.drawGlyphRun(QPointF(x, y), line.runs[i]);
            if (picture)
                painter.setPen(color);
        }
        y += e.lineHeight;
    }
}

void drawTextLines(QPainter &painter, const QRectF &rect, const QStringList &lines,
                   const QFont &font, const QColor &color, Qt::Alignment align)
{
    if (lines.isEmpty() || rect.width() <= 0)
        return;
    painter.setFont(font);
    painter.setPen(color);
    const double lineHeight = QFontMetricsF(font).height();
    const double total = lineHeight * double(lines.size());
    // One line takes the whole rect height and is centred by the text flags; several lines each
    // take a font line height, as a block centred in the rect but never starting above its top.
    double y =
        lines.size() == 1 ? rect.top() : rect.top() + std::max(0.0, (rect.height() - total) / 2);
    const double height = lines.size() == 1 ? rect.height() : lineHeight;
    for (const QString &line : lines) {
        painter.drawText(QRectF(rect.left(), y, rect.width(), height),
                         int(align | Qt::AlignVCenter) | Qt::TextSingleLine, line);
        y += height;
    }
}

void drawElidedText(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font,
                    const QColor &color, int maxLines, Qt::Alignment align)
{
    if (rect.width() <= 0 || text.isEmpty())
        return;
    // The font and pen are changed for the drawing, so the painter's state is saved and restored
    // around it.
    painter.save();
    drawTextLines(painter, rect, elidedLines(text, font, rect.width(), maxLines), font, color,
                  align);
    painter.restore();
}

void paintSpinner(QPainter &painter, const QRectF &box, const QColor &color, double phase)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke is an eighth of the box width but never below 1.5: a 14 px box gives 1.75, and
    // the arc is inset by the stroke so it stays inside the box.
    const double stroke = std::max(1.5, box.width() / 8);
    painter.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    const QRectF arc = box.adjusted(stroke, stroke, -stroke, -stroke);
    // Qt angles are in sixteenths of a degree; the 270° arc starts at -phase×360°, so phase 0.25
    // starts it at -90°, and raising the phase turns it clockwise.
    painter.drawArc(arc, int(-phase * 360 * 16), 270 * 16);
    painter.restore();
}

} // namespace ovra::ui
