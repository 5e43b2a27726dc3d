/*
 * Builds the empty-state widgets. ThemeAwareSvg reads an SVG asset through a process-wide cache,
 * recolours its placeholder colours to the widget's scheme at paint time and keeps the rendered
 * pixmap until the colours, size or pixel ratio change. EmptyIllustration paints a star badge and
 * centres the drawing on it. NullStatus stacks an optional illustration and a wrapped label in an
 * inner run widget and places that run itself: on resize, on a text change, and one event-loop
 * pass after any layout request of the run.
 */
#include "ui/widgets/null_status.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/widgets/color_scheme_box.h"
#include "ui/widgets/icon.h"
#include "ui/widgets/theme.h"

namespace ovra::ui {

namespace {

QString &assetRootOverride()
{
    // Empty until setAssetRoot is called; while empty, assetRoot falls back to the folder beside
    // the program.
    static QString root;
    return root;
}

// Loaded asset texts, kept like a bundle's cache; a failed load is remembered as none.
std::optional<QString> loadAsset(const QString &path)
{
    // Keyed by the resolved full path, so a new asset root gives new keys; a failed read is stored
    // as nullopt and never retried for that path.
    static QHash<QString, std::optional<QString>> cache;
    const QString full =
        QDir::isAbsolutePath(path) ? path : QDir(ThemeAwareSvg::assetRoot()).filePath(path);
    const auto it = cache.constFind(full);
    if (it != cache.constEnd())
        return *it;
    QFile file(full);
    std::optional<QString> text;
    if (file.open(QIODevice::ReadOnly))
        text = QString::fromUtf8(file.readAll());
    cache.insert(full, text);
    return text;
}

} // namespace

QString colorToHex(const QColor &color)
{
    return QString::number(color.rgba(), 16).mid(2);
}

QString recolorSvg(QString svg, const SchemeColors &colors)
{
    // In this order; the replacements are lower case, so a later placeholder never matches one.
    const std::pair<const char *, QColor> replacements[] = {
        {"#E8DEF8", colors.secondaryContainer},
        {"#6750A4", colors.primary},
        {"#FDF7FF", colors.surface},
        {"#C4C7C5", colors.outlineVariant},
    };
    for (const auto &[placeholder, color] : replacements)
        svg.replace(QLatin1String(placeholder), QLatin1Char('#') + colorToHex(color),
                    Qt::CaseSensitive);
    return svg;
}

QString ThemeAwareSvg::assetRoot()
{
    if (!assetRootOverride().isEmpty())
        return assetRootOverride();
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("assets"));
}

void ThemeAwareSvg::setAssetRoot(const QString &root)
{
    assetRootOverride() = root;
}

ThemeAwareSvg::ThemeAwareSvg(const QString &assetPath, QWidget *parent)
    : QWidget(parent)
{
    // A leading "assets/" is dropped because the default root already ends in "assets":
    // "assets/images/empty/proxy.svg" is read as "images/empty/proxy.svg" under the root.
    const QString relative = assetPath.startsWith(QLatin1String("assets/"))
                                 ? assetPath.mid(int(qstrlen("assets/")))
                                 : assetPath;
    const auto text = loadAsset(relative);
    if (text) {
        // Parsed here only to check the SVG and read its default size; the unrecoloured text is
        // kept so each paint can recolour it for the current scheme.
        QSvgRenderer renderer(text->toUtf8());
        if (renderer.isValid()) {
            m_text = *text;
            m_size = renderer.defaultSize();
        } else {
            m_failed = true;
        }
    } else {
        m_failed = true;
    }
    // A missing or unparsable asset takes the 24 by 24 size of the error glyph drawn in its place.
    if (m_failed)
        m_size = QSize(24, 24);
    // Fixed to the drawing's own size, so layouts never stretch or squeeze it.
    setFixedSize(m_size);
}

QSize ThemeAwareSvg::sizeHint() const
{
    return m_size;
}

void ThemeAwareSvg::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const SchemeColors &colors = schemeColorsOf(this);
    if (m_failed) {
        // The error glyph fills the whole widget in the scheme's error colour.
        paintGlyph(p, Glyph::error, QRectF(rect()), colors.error);
        return;
    }
    // Rendered once per scheme and size: parsing and drawing the SVG on every paint made each
    // empty search result cost milliseconds.
    const QString text = recolorSvg(m_text, colors);
    const qreal ratio = devicePixelRatioF();
    // A scheme change alters the recoloured text, so comparing texts also catches theme switches;
    // size and pixel ratio are compared so a move to another screen renders again.
    if (text != m_renderedText || m_rendered.size() != size() * ratio ||
        m_rendered.devicePixelRatio() != ratio) {
        // Sized in device pixels and tagged with the ratio, so drawing it at 0,0 covers the
        // widget's logical size at full resolution.
        QPixmap pixmap(size() * ratio);
        pixmap.setDevicePixelRatio(ratio);
        // Transparent so the star badge painted by the parent shows through wherever the SVG draws
        // nothing.
        pixmap.fill(Qt::transparent);
        QPainter into(&pixmap);
        QSvgRenderer renderer(text.toUtf8());
        renderer.render(&into, QRectF(rect()));
        into.end();
        m_rendered = pixmap;
        m_renderedText = text;
    }
    p.drawPixmap(0, 0, m_rendered);
}

// ---------------------------------------------------------------------------------------------

EmptyIllustration::EmptyIllustration(const QString &assetPath, const StarShape &shape,
                                     QWidget *parent)
    : QWidget(parent)
    , m_shape(shape)
    , m_svg(new ThemeAwareSvg(assetPath, this))
{
    // Fixed policy: the layout gives the illustration exactly its size hint, the drawing's size.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize EmptyIllustration::sizeHint() const
{
    // As large as the drawing, or as the error icon shown in its place.
    return m_svg->sizeHint();
}

void EmptyIllustration::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSize s = m_svg->sizeHint();
    // Centres the drawing; at the hinted size the offset is zero, and a larger widget puts the
    // drawing in its middle.
    m_svg->move((width() - s.width()) / 2, (height() - s.height()) / 2);
}

void EmptyIllustration::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The badge fills the widget's whole rectangle, behind the child drawing.
    p.fillPath(starPath(QRectF(rect()), m_shape), schemeColorsOf(this).secondaryContainer);
}

namespace {
// Returns an unparented widget; the caller takes ownership, for instance by passing it to
// NullStatus, whose layout reparents it.
EmptyIllustration *illustration(const char *asset, double points, double pointRounding,
                                double valleyRounding, double squash, double innerRatio)
{
    StarShape shape;
    shape.points = points;
    shape.pointRounding = pointRounding;
    shape.valleyRounding = valleyRounding;
    shape.squash = squash;
    shape.innerRadiusRatio = innerRatio;
    return new EmptyIllustration(QString::fromLatin1(asset), shape);
}
} // namespace

EmptyIllustration *proxyEmptyIllustration()
{
    return illustration("assets/images/empty/proxy.svg", 12, 0.5, 0.4, 0.6, 0.8);
}

EmptyIllustration *dataEmptyIllustration()
{
    return illustration("assets/images/empty/data.svg", 3, 0.3, 0.5, 0.2, 1.0);
}

EmptyIllustration *scriptEmptyIllustration()
{
    return illustration("assets/images/empty/script.svg", 3, 0.6, 0.2, 0.1, 0.6);
}

EmptyIllustration *ruleEmptyIllustration()
{
    return illustration("assets/images/empty/rule.svg", 7, 0.9, 0.1, 0, 0.3);
}

// ---------------------------------------------------------------------------------------------

NullStatus::NullStatus(const QString &label, QWidget *illustration, QWidget *parent)
    : QWidget(parent)
    , m_run(new QWidget(this))
{
    // The layout belongs to the run rather than to NullStatus, so NullStatus keeps no layout of
    // its own and positions the run by hand in placeRun.
    auto *column = new QVBoxLayout(m_run);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // A null illustration is allowed; the 16-pixel gap above the label is added either way.
    if (illustration)
        column->addWidget(illustration, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    auto *text = new QLabel(label, m_run);
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    m_text = text;
    // Restyled on every theme change; the connection's context is the label, so it ends when the
    // label is destroyed.
    const auto style = [text] {
        theme().titleMedium().withColor(&SchemeColors::onSurface).toBold().toLight().applyTo(text);
    };
    style();
    connect(&theme(), &Theme::changed, text, style);
    column->addWidget(text, 0, Qt::AlignHCenter);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // A text of another length or font asks for another height: the run is placed again.
    m_run->installEventFilter(this);
}

QString NullStatus::text() const
{
    return m_text->text();
}

void NullStatus::setText(const QString &text)
{
    // An unchanged text does nothing, so repeated calls cause no relayout.
    if (m_text->text() == text)
        return;
    m_text->setText(text);
    // Activating the layout now makes the run's size hint reflect the new text before placeRun
    // reads it, instead of waiting for the deferred layout pass.
    m_run->layout()->activate();
    updateGeometry();
    placeRun();
}

bool NullStatus::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_run && event->type() == QEvent::LayoutRequest)
        QTimer::singleShot(0, this, [this] { placeRun(); });
    return QWidget::eventFilter(watched, event);
}

QSize NullStatus::sizeHint() const
{
    // NullStatus asks for exactly the run's size: the illustration, the gap and the label.
    return m_run->sizeHint();
}

void NullStatus::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeRun();
}

void NullStatus::placeRun()
{
    // The run is clamped to this widget's size so it never overflows. For a 400-high widget and a
    // 200-high run, y = int(200 * 0.375) = 75.
    const QSize run = m_run->sizeHint().boundedTo(size());
    // Vertical alignment -0.25: 37.5 % of the free height above, 62.5 % below.
    const int x = (width() - run.width()) / 2;
    const int y = int((height() - run.height()) * 0.375);
    m_run->setGeometry(x, y, run.width(), run.height());
}

} // namespace ovra::ui

// Compiled here rather than with every other moc file of the library.
#include "moc_null_status.cpp"
