/*
 * Builds the find strip and keeps it in step with one EditorFind object. Input flows out through
 * the query field and the two toggles into EditorFind's setters, while the arrows and close call
 * its previous, next and setFindMode. Every EditorFind::changed runs sync, which pulls the height,
 * visibility, counter, arrow states and query back into the widgets. relayout rebuilds the strip
 * in one of two shapes: a single row, or the buttons row stacked above the query row. The query
 * field and the toggles paint their outlines and fills from the theme's colours each time they
 * paint.
 */
#include "ui/editor/find_panel.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

#include "l10n/app_localizations.h"
#include "ui/editor/editor_find.h"
#include "ui/editor/editor_icon_button.h"
#include "ui/widgets/color_scheme_box.h"
#include "ui/widgets/theme.h"
#include "ui/widgets/kit_style.h"

namespace ovra::ui {
namespace {

// Strip heights without the margin under it; panelHeight adds kFindMarginBelow, giving 52 + 8 = 60
// wide and 104 + 8 = 112 narrow.
constexpr int kFindRowHeight = 52;
constexpr int kFindNarrowHeight = 104;
constexpr int kFindMarginBelow = 8;
// The query row never grows past 360 pixels, even when the wide layout gives its half more room.
constexpr int kFindQueryMaxWidth = 360;

} // namespace

FindToggle::FindToggle(const QString &text, QWidget *parent)
    : KitButton(parent)
{
    setText(text);
    // The accessible name is the shown text itself ("Aa" or ".*").
    setAccessibleName(text);
    setCheckable(true);
    setFixedSize(28, 28);
}

void FindToggle::paintEvent(QPaintEvent *)
{
    const SchemeColors &c = theme().colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    // The fill of a toggle that is on stands for its hover and press layer.
    if (isChecked())
        p.fillPath(shape, c.secondaryContainer);
    else
        paintStateLayer(p, shape, c.onSurface);
    // The ring is painted after the fill so it stays visible over the on state.
    paintFocusRing(p, shape);
    const TextStyle style = theme().bodySmall();
    p.setFont(style.font);
    p.setPen(isChecked() ? c.onSecondaryContainer : c.onSurfaceVariant);
    p.drawText(rect().adjusted(2, 2, -2, -2), Qt::AlignCenter, text());
}

FindQueryField::FindQueryField(QWidget *parent)
    : QLineEdit(parent)
{
    // The border only keeps its room here (one pixel, two with the focus); it is painted over
    // the field in the theme's colours.
    setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid transparent; border-radius: 4px; "
                                 "background: transparent; }"
                                 "QLineEdit:focus { border: 2px solid transparent; }"));
    theme().bodyMedium().withColor(&SchemeColors::onSurface).applyTo(this);
}

QColor FindQueryField::borderColor() const
{
    const SchemeColors &c = schemeColorsOf(this);
    return hasFocus() ? c.primary : c.outline;
}

void FindQueryField::paintEvent(QPaintEvent *event)
{
    // The base class draws the text and cursor first; the stylesheet's border is transparent, so
    // the outline below is the only visible edge.
    QLineEdit::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The stroke is centred on the path, so insetting by half its width keeps it inside the
    // widget, and the radius shrinks by the same amount. With the focus: width 2, inset 1, path
    // radius 3, and the outer edge of the stroke again lands at radius 4, as in the stylesheet.
    const double width = hasFocus() ? 2 : 1;
    p.setPen(QPen(borderColor(), width));
    p.setBrush(Qt::NoBrush);
    const double inset = width / 2;
    p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 4 - inset, 4 - inset);
}

// The button connections below use find directly, while the lambdas go through m_find, a QPointer
// that turns null once the EditorFind is destroyed.
FindPanel::FindPanel(EditorFind *find, QWidget *parent)
    : QWidget(parent)
    , m_find(find)
    , m_query(new FindQueryField)
    , m_case(new FindToggle(QStringLiteral("Aa")))
    , m_regex(new FindToggle(QStringLiteral(".*")))
    , m_counter(new QLabel)
    , m_previous(new EditorIconButton(MaterialIcon::arrowUpward, 16, 6))
    , m_next(new EditorIconButton(MaterialIcon::arrowDownward, 16, 6))
    , m_close(new EditorIconButton(MaterialIcon::close, 16, 6, true))
    , m_queryRow(new QWidget(this))
    , m_buttonsRow(new QWidget(this))
{
    setObjectName(QStringLiteral("findPanel"));
    setAttribute(Qt::WA_StyledBackground, false);
    m_query->setObjectName(QStringLiteral("findQuery"));
    m_query->setAccessibleName(appLocalizations.search());
    m_query->setClearButtonEnabled(false);
    // The filter takes Enter and Escape before the field sees them (see eventFilter).
    m_query->installEventFilter(this);
    m_query->setTextMargins(12, 0, 12, 0);
    // The height is ceil(max(line height, font height)) + 16. For example, a line height of 20 and
    // a font height of 18.4 give 36. It is recomputed on each Theme::changed, with m_query as the
    // context so the connection ends with the field.
    const auto fitQuery = [this] {
        // One line of the body style (its size follows the text scale) and 8 above and below.
        const TextStyle body = theme().bodyMedium();
        m_query->setFixedHeight(
            int(std::ceil(std::max(body.lineHeight, QFontMetricsF(body.font).height()))) + 16);
    };
    fitQuery();
    connect(&theme(), &Theme::changed, m_query, fitQuery);
    m_counter->setTextFormat(Qt::PlainText);
    theme().bodyMedium().applyTo(m_counter);
    m_case->setToolTip(QStringLiteral("Aa"));
    m_regex->setToolTip(QStringLiteral(".*"));

    auto *queryLayout = new QHBoxLayout(m_queryRow);
    queryLayout->setContentsMargins(0, 0, 0, 0);
    queryLayout->setSpacing(8);
    // Only the query stretches; the two toggles keep their fixed 28 by 28.
    queryLayout->addWidget(m_query, 1);
    queryLayout->addWidget(m_case);
    queryLayout->addWidget(m_regex);
    m_queryRow->setMaximumWidth(kFindQueryMaxWidth);

    auto *buttons = new QHBoxLayout(m_buttonsRow);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(2);
    buttons->addWidget(m_counter);
    // The stretch pushes the arrows and close to the right end, leaving the counter at the left.
    buttons->addStretch(1);
    buttons->addWidget(m_previous);
    buttons->addWidget(m_next);
    buttons->addSpacing(2);
    buttons->addWidget(m_close);

    connect(m_query, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_find)
            m_find->setQuery(text);
    });
    connect(m_case, &QAbstractButton::toggled, this, [this](bool on) {
        if (m_find)
            m_find->setCaseSensitive(on);
    });
    connect(m_regex, &QAbstractButton::toggled, this, [this](bool on) {
        if (m_find)
            m_find->setRegex(on);
    });
    connect(m_previous, &QAbstractButton::clicked, find, &EditorFind::previous);
    connect(m_next, &QAbstractButton::clicked, find, &EditorFind::next);
    connect(m_close, &QAbstractButton::clicked, find, [find] { find->setFindMode(false); });
    connect(find, &EditorFind::changed, this, &FindPanel::sync);
    // relayout installs the first layout and height; sync then hides the strip if find mode is
    // off.
    relayout();
    sync();
}

int FindPanel::panelHeight() const
{
    // A destroyed EditorFind counts as find mode off, so the strip takes no room.
    if (!m_find || !m_find->isFindMode())
        return 0;
    return (m_narrow ? kFindNarrowHeight : kFindRowHeight) + kFindMarginBelow;
}

QSize FindPanel::sizeHint() const
{
    // The width is only a nominal hint; the height follows panelHeight, including 0.
    return {400, panelHeight()};
}

void FindPanel::setNarrow(bool narrow)
{
    if (narrow == m_narrow)
        return;
    m_narrow = narrow;
    relayout();
}

void FindPanel::relayout()
{
    delete layout();
    // A widget holds one layout, so the old one is deleted first. Deleting a layout leaves the two
    // row widgets alive, since they are children of this panel, and the new layout takes them
    // over.
    QBoxLayout *outer = m_narrow ? static_cast<QBoxLayout *>(new QVBoxLayout(this))
                                 : static_cast<QBoxLayout *>(new QHBoxLayout(this));
    // 16 left and right and the 8 of margin under the strip; the content is centred in the
    // strip (the query, one line plus 16, is taller than what 12 above and below would leave).
    outer->setContentsMargins(16, 0, 16, kFindMarginBelow);
    // Narrow: the buttons row sits above the query row. Wide: the two rows share the width
    // equally.
    if (m_narrow) {
        outer->setSpacing(4);
        outer->addWidget(m_buttonsRow);
        outer->addWidget(m_queryRow);
    } else {
        outer->setSpacing(12);
        outer->addWidget(m_queryRow, 1);
        outer->addWidget(m_buttonsRow, 1);
    }
    // A fixed height makes the parent reserve exactly panelHeight, so switching shape changes the
    // room the strip takes.
    setFixedHeight(panelHeight());
    updateGeometry();
}

void FindPanel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A language change re-reads the accessible name, and sync re-reads the counter's fallback
    // text.
    if (event->type() == QEvent::LanguageChange) {
        m_query->setAccessibleName(appLocalizations.search());
        sync();
    }
}

void FindPanel::sync()
{
    if (!m_find)
        return;
    const bool on = m_find->isFindMode();
    // With find mode off, the height drops to 0 and the strip is hidden as well.
    setFixedHeight(panelHeight());
    setVisible(on);
    const std::optional<QString> counter = m_find->counterText();
    // When EditorFind gives no counter text, the localized "none" is shown.
    m_counter->setText(counter.value_or(appLocalizations.none()));
    m_previous->setEnabled(m_find->hasResult());
    m_next->setEnabled(m_find->hasResult());
    // The field is written only when it differs, so the echo of the user's own typing, which
    // already reached EditorFind through textChanged, leaves the field as typed.
    if (m_query->text() != m_find->query())
        m_query->setText(m_find->query());
}

bool FindPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_query && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // The next match, and the focus stays in the query.
            if (m_find && m_find->hasResult())
                m_find->next();
            // Enter is always consumed, even with no result, so QLineEdit never sees it.
            return true;
        }
        // Escape is consumed only while an EditorFind exists; otherwise it passes on to the field.
        if (key->key() == Qt::Key_Escape && m_find) {
            m_find->setFindMode(false);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FindPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Only the strip above the 8 pixel margin is filled; the margin stays unpainted, and styled
    // backgrounds are off, so the parent shows through there.
    p.fillRect(QRect(0, 0, width(), height() - kFindMarginBelow), theme().colors().surface);
}

} // namespace ovra::ui
