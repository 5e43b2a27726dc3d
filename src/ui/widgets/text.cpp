/*
 * Splits a text into emoji runs and plain runs, and provides two widgets. `EmojiText` lays its
 * text out with `QTextLayout`, gives the emoji runs the emoji font, stops at the maximum lines and
 * may elide the last line shown. The layout is rebuilt by `layoutFor` on every size query and
 * paint, not kept. `TooltipText` is a one-line label that elides to its width and sets its full
 * text as a tooltip when cut. A long press also shows the tip, moved above the label.
 */
#include "ui/widgets/text.h"

#include <cmath>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>

#include "common/timing.h"

namespace ovra::ui {

namespace {

// Qt reads a tooltip that looks like markup as rich text; names and addresses from the core
// are shown as the text they are.
QString plainToolTip(const QString &text)
{
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

// Between a long-press tooltip and its text.
constexpr int kTooltipGap = 8;

// Pictographic code points of the Unicode emoji data (Extended_Pictographic), by range.
const QString kPictographic = QStringLiteral(
    "[\\x{00A9}\\x{00AE}\\x{203C}\\x{2049}\\x{2122}\\x{2139}\\x{2194}-\\x{2199}"
    "\\x{21A9}\\x{21AA}\\x{231A}\\x{231B}\\x{2328}\\x{23CF}\\x{23E9}-\\x{23F3}"
    "\\x{23F8}-\\x{23FA}\\x{24C2}\\x{25AA}\\x{25AB}\\x{25B6}\\x{25C0}\\x{25FB}-\\x{25FE}"
    "\\x{2600}-\\x{27BF}\\x{2934}\\x{2935}\\x{2B05}-\\x{2B07}\\x{2B1B}\\x{2B1C}\\x{2B50}"
    "\\x{2B55}\\x{3030}\\x{303D}\\x{3297}\\x{3299}\\x{1F000}-\\x{1F1E5}\\x{1F200}-\\x{1FAFF}]");

const QRegularExpression &emojiPattern()
{
    // The pattern is built once. Alternatives are tried in order at each position, so a black flag
    // followed by tag characters matches as one tag sequence before the joiner alternative can
    // take the flag alone.
    static const QRegularExpression pattern([] {
        const QString element =
            kPictographic + QStringLiteral("(?:\\x{FE0F}|[\\x{1F3FB}-\\x{1F3FF}])*");
        return QStringLiteral("[#*0-9]\\x{FE0F}?\\x{20E3}"                    // keycap
                              "|[\\x{1F1E6}-\\x{1F1FF}]{2}"                   // flag
                              "|\\x{1F3F4}[\\x{E0020}-\\x{E007E}]+\\x{E007F}" // tag sequence
                              "|%1(?:\\x{200D}%1)*")                          // joiner sequence
            .arg(element);
    }());
    return pattern;
}

} // namespace

QList<TextSpan> buildTextSpans(const QString &text)
{
    QList<TextSpan> spans;
    qsizetype at = 0;
    auto it = emojiPattern().globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        // The text before a match becomes a plain span only when it is not empty, so two emoji in
        // a row give two emoji spans and nothing between them. Example: "hi 👍!" gives "hi ", then
        // "👍" as emoji, then "!".
        if (match.capturedStart() > at)
            spans.push_back({text.mid(at, match.capturedStart() - at), false});
        spans.push_back({match.captured(), true});
        at = match.capturedEnd();
    }
    if (at < text.size())
        spans.push_back({text.mid(at), false});
    return spans;
}

// ---------------------------------------------------------------------------------------------

struct EmojiText::Laid
{
    std::unique_ptr<QTextLayout> layout;
    int lines = 0;
    double height = 0;
    double width = 0;
    // Set when the text had more lines than the maximum allowed.
    bool cut = false;
};

EmojiText::EmojiText(const QString &text, const TextStyle &style, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setText(text);
}

void EmojiText::setText(const QString &text)
{
    m_text = text;
    m_spans = buildTextSpans(text);
    updateGeometry();
    update();
}

void EmojiText::setStyle(const TextStyle &style)
{
    m_style = style;
    updateGeometry();
    update();
}

void EmojiText::setMaxLines(std::optional<int> lines)
{
    m_maxLines = lines;
    updateGeometry();
    update();
}

void EmojiText::setOverflow(Qt::TextElideMode mode)
{
    m_overflow = mode;
    update();
}

EmojiText::Laid EmojiText::layoutFor(double width) const
{
    Laid laid;
    laid.layout = std::make_unique<QTextLayout>(m_text, m_style.font);
    QList<QTextLayout::FormatRange> formats;
    int at = 0;
    for (const TextSpan &span : m_spans) {
        if (span.emoji) {
            QTextCharFormat format;
            format.setFontFamilies({kEmojiFontFamily, m_style.font.family()});
            // Spans cover the text end to end, so `at` counts UTF-16 units, the positions
            // `QTextLayout` uses. The style's family follows the emoji font as a fallback.
            formats.push_back({at, int(span.text.size()), format});
        }
        at += int(span.text.size());
    }
    laid.layout->setFormats(formats);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    laid.layout->setTextOption(option);
    laid.layout->beginLayout();
    const double lineHeight = m_style.lineHeight > 0 ? m_style.lineHeight : 0;
    while (true) {
        QTextLine line = laid.layout->createLine();
        if (!line.isValid())
            break;
        // The line over the limit is created before the check, so its existence marks the text as
        // cut. That line is never sized or counted in `lines`. A maximum of 0 shows nothing.
        if (m_maxLines && laid.lines >= *m_maxLines) {
            laid.cut = true;
            break;
        }
        line.setLineWidth(width);
        const double h = std::max(line.height(), lineHeight);
        line.setPosition(QPointF(0, laid.height + (h - line.height()) / 2));
        laid.height += h;
        laid.width = std::max(laid.width, line.naturalTextWidth());
        ++laid.lines;
    }
    laid.layout->endLayout();
    return laid;
}

QSize EmojiText::sizeHint() const
{
    // At this width only explicit line breaks wrap, so the hint is the widest line and the full
    // height.
    const Laid laid = layoutFor(1e6);
    return {int(std::ceil(laid.width)), int(std::ceil(laid.height))};
}

QSize EmojiText::minimumSizeHint() const
{
    const Laid laid = layoutFor(1e6);
    // The width may shrink to 0. The height is at most one font line per allowed line (one line
    // when unlimited), and less if the text is shorter.
    return {0, int(std::ceil(std::min(laid.height, QFontMetricsF(m_style.font).height() *
                                                       double(m_maxLines.value_or(1)))))};
}

int EmojiText::heightForWidth(int width) const
{
    // Clamped to at least 1 so a zero or negative width still lays out.
    return int(std::ceil(layoutFor(std::max(1, width)).height));
}

void EmojiText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setClipRect(rect());
    const QColor color = m_style.colorFor(this);
    p.setPen(color.isValid() ? color : palette().color(QPalette::WindowText));
    // Laid out again for the current width on every paint.
    Laid laid = layoutFor(width());
    const int count = laid.layout->lineCount();
    // Bounded by both counts because the layout holds the extra line created past the limit.
    for (int i = 0; i < laid.lines && i < count; ++i) {
        QTextLine line = laid.layout->lineAt(i);
        const bool last = i == laid.lines - 1;
        if (last && laid.cut && m_overflow != Qt::ElideNone) {
            // The last shown line ends in an ellipsis over the rest of the text.
            const QString rest = m_text.mid(line.textStart());
            const QString elided =
                QFontMetricsF(m_style.font).elidedText(rest, m_overflow, width());
            p.setFont(m_style.font);
            p.drawText(QPointF(0, line.y() + line.ascent()), elided);
            continue;
        }
        line.draw(&p, QPointF(0, 0));
    }
}

// ---------------------------------------------------------------------------------------------

TooltipText::TooltipText(const QString &text, QWidget *parent)
    : QLabel(parent)
    , m_longPress(new QTimer(this))
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    m_longPress->setSingleShot(true);
    m_longPress->setInterval(timing::kLongPress.ms());
    // The tip is shown only while the text is cut.
    connect(m_longPress, &QTimer::timeout, this, [this] {
        if (!hasTooltip())
            return;
        QToolTip::showText(mapToGlobal(QPoint(0, 0)), plainToolTip(m_full), this);
        // The tip prefers the place above the text; below only when there is no room above.
        for (QWidget *tip : QApplication::topLevelWidgets()) {
            // The shown tooltip is found among the top-level widgets by the object name Qt gives
            // its tooltip label.
            if (tip->objectName() != QLatin1String("qtooltip_label") || !tip->isVisible())
                continue;
            const QPoint top = mapToGlobal(QPoint(0, 0));
            const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect();
            QPoint at(tip->x(), top.y() - kTooltipGap - tip->height());
            // Example: label top at y 100 and a 30-pixel tip give y 62. If the screen starts at
            // 80, the tip goes 8 below the label's bottom instead. Without a screen the rect is
            // invalid and the tip stays above.
            if (screen.isValid() && at.y() < screen.top())
                at.setY(mapToGlobal(QPoint(0, height())).y() + kTooltipGap);
            tip->move(at);
        }
    });
    setFullText(text);
}

void TooltipText::setFullText(const QString &text)
{
    m_full = text;
    updateGeometry();
    relayout();
}

QSize TooltipText::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(m_full) + contentsMargins().left() +
                contentsMargins().right() + 1,
            metrics.height() + contentsMargins().top() + contentsMargins().bottom()};
}

QSize TooltipText::minimumSizeHint() const
{
    // A minimum width of 0 lets layouts shrink the label, which then elides.
    return {0, sizeHint().height()};
}

void TooltipText::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    relayout();
}

void TooltipText::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        relayout();
}

void TooltipText::relayout()
{
    const QFontMetrics metrics(font());
    const int available = contentsRect().width();
    const int needed = metrics.horizontalAdvance(m_full);
    // When the text fits, the tooltip is cleared, which makes `hasTooltip` false.
    if (available >= needed) {
        setText(m_full);
        setToolTip({});
        return;
    }
    // The width is clamped at 0 because the contents width can be negative. Example: 80 pixels for
    // a 120-pixel text gives an elided text with the full text as tooltip.
    setText(metrics.elidedText(m_full, Qt::ElideRight, std::max(0, available)));
    setToolTip(plainToolTip(m_full));
}

void TooltipText::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_longPress->start();
    QLabel::mousePressEvent(event);
}

void TooltipText::mouseReleaseEvent(QMouseEvent *event)
{
    m_longPress->stop();
    QLabel::mouseReleaseEvent(event);
}

} // namespace ovra::ui

// Compiled here rather than with every other moc file of the library.
#include "moc_text.cpp"
