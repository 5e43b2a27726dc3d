/*
 * Icon drawing and loading for the interface. Line glyphs are stroked on a 24-unit grid, and theme
 * icons are tinted by painting their shape in one colour. IconView draws either, taking its colour
 * from the nearest ancestor that sets one when it has none of its own. DownloadCache stores each
 * remote picture under a digest of its URL with an expiry. ImageCacheWidget shows a cached file at
 * once, downloads again when it has expired, and keeps a fallback widget visible while no picture
 * loads. Target icons choose between an embedded base64 picture, a cached download and a default
 * drawn mark.
 */
#include "ui/widgets/icon.h"

#include <cmath>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QStandardPaths>
#include <QSvgRenderer>

#include "common/app_log.h"
#include "common/exception_text.h"
#include "common/string_ext.h"
#include "common/timing.h"
#include "platform/atomic_file.h"
#include "services/common_print.h"
#include "services/http_client.h"
#include "services/request.h"
#include "ui/widgets/color_scheme_box.h"

namespace ovra::ui {

void paintGlyph(QPainter &p, Glyph glyph, const QRectF &box, const QColor &color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Glyphs go in the largest centred square of the box; a 48 × 32 box gives a 32 square offset 8
    // from the left.
    const double s = std::min(box.width(), box.height());
    const QPointF o(box.center().x() - s / 2, box.center().y() - s / 2);
    // Glyphs are laid out on a 24-unit grid like the usual icon sets.
    const auto pt = [&](double x, double y) { return o + QPointF(x * s / 24, y * s / 24); };
    // The stroke is two grid units wide but never under one pixel: 4 px at a side of 48, and 1 px
    // for any side under 12.
    QPen pen(color, std::max(1.0, s * 2.0 / 24), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case Glyph::check: {
        QPainterPath path(pt(5, 12.5));
        path.lineTo(pt(10, 17.5));
        path.lineTo(pt(19, 7.5));
        p.drawPath(path);
        break;
    }
    case Glyph::expandMore: {
        QPainterPath path(pt(7, 9.5));
        path.lineTo(pt(12, 14.5));
        path.lineTo(pt(17, 9.5));
        p.drawPath(path);
        break;
    }
    case Glyph::chevronRight: {
        QPainterPath path(pt(9.5, 7));
        path.lineTo(pt(14.5, 12));
        path.lineTo(pt(9.5, 17));
        p.drawPath(path);
        break;
    }
    case Glyph::colorize: {
        // A pipette: a slanted barrel with a bulb at its top-right end.
        p.drawLine(pt(5, 19), pt(14, 10));
        // Bulb and tip are filled with no outline, then the pen comes back for the collar line.
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(pt(14, 4), pt(20, 10)));
        QPainterPath tip(pt(4, 20));
        tip.lineTo(pt(4, 17.5));
        tip.lineTo(pt(6.5, 20));
        tip.closeSubpath();
        p.drawPath(tip);
        p.setPen(pen);
        p.drawLine(pt(12, 7.5), pt(16.5, 12));
        break;
    }
    case Glyph::error: {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QRectF(pt(2, 2), pt(22, 22)));
        p.setBrush(Qt::NoBrush);
        QPen mark(QColor(255, 255, 255, color.alpha()), s * 2.2 / 24, Qt::SolidLine, Qt::RoundCap);
        // Destination-out cuts the mark out of the disc so whatever lies beneath shows through.
        // The white only serves as source alpha, matched to the colour's alpha; restore() at the
        // end resets the mode.
        p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        p.setPen(mark);
        p.drawLine(pt(12, 7), pt(12, 13));
        // With the round-cap pen a single point draws as the dot.
        p.drawPoint(pt(12, 16.8));
        break;
    }
    case Glyph::close:
        p.drawLine(pt(7, 7), pt(17, 17));
        p.drawLine(pt(17, 7), pt(7, 17));
        break;
    case Glyph::add:
        p.drawLine(pt(12, 5), pt(12, 19));
        p.drawLine(pt(5, 12), pt(19, 12));
        break;
    case Glyph::target:
        p.drawEllipse(QRectF(pt(4, 4), pt(20, 20)));
        // Outer ring stroked, inner disc both stroked and filled.
        p.setBrush(color);
        p.drawEllipse(QRectF(pt(9, 9), pt(15, 15)));
        break;
    }
    p.restore();
}

void paintTintedIcon(QPainter &painter, const QIcon &icon, const QRectF &box, const QColor &color)
{
    // The icon is rendered in device pixels so it stays sharp on high-density screens, and at
    // least 1 × 1 so an empty box still asks for a pixmap.
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize px = (box.size() * dpr).toSize().expandedTo(QSize(1, 1));
    QPixmap shape = icon.pixmap(px);
    if (shape.isNull())
        return;
    QImage tinted(shape.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    {
        QPainter t(&tinted);
        t.drawPixmap(0, 0, shape);
        // Source-in keeps the icon's alpha and replaces every colour with the given one, so a
        // multicoloured icon comes out one-tone.
        t.setCompositionMode(QPainter::CompositionMode_SourceIn);
        t.fillRect(tinted.rect(), color);
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(box, tinted);
    painter.restore();
}

// ---------------------------------------------------------------------------------------------

IconView::IconView(Glyph glyph, std::optional<double> size, QWidget *parent)
    : QWidget(parent)
    , m_glyph(glyph)
    , m_size(size)
{
    // Fixed policy: layouts keep the view at its hint instead of stretching it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

IconView::IconView(const QIcon &icon, std::optional<double> size, QWidget *parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void IconView::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void IconView::setIconSize(double size)
{
    m_size = size;
    updateGeometry();
    update();
}

QSize IconView::sizeHint() const
{
    // Rounded up, so a size of 20.5 asks for 21.
    const int side = int(std::ceil(iconSize()));
    return {side, side};
}

bool IconView::event(QEvent *event)
{
    // Moved under another parent: an inherited size may differ there.
    if (event->type() == QEvent::ParentChange && !m_size)
        updateGeometry();
    return QWidget::event(event);
}

QColor inheritedIconColor(const QWidget *widget)
{
    // Cards give the icons in their content their own colour.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        // The first widget up the chain, the widget itself included, that carries the property
        // decides.
        const QVariant v = w->property("ovraIconColor");
        if (v.isValid())
            return v.value<QColor>();
    }
    // No ancestor sets a colour: the widget's own window-text colour.
    return widget->palette().color(QPalette::WindowText);
}

double inheritedIconSize(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property("ovraIconSize");
        if (v.isValid())
            return v.toDouble();
    }
    // Default side when no ancestor sets a size.
    return 24;
}

void IconView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // A colour set on the view wins over any inherited one.
    const QColor color = m_color.isValid() ? m_color : inheritedIconColor(this);
    // Never larger than the widget, so a squeezed view shrinks the icon instead of clipping it.
    const double side = std::min<double>({iconSize(), double(width()), double(height())});
    const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    if (m_glyph)
        paintGlyph(p, *m_glyph, box, color);
    else
        paintTintedIcon(p, m_icon, box, color);
}

// ---------------------------------------------------------------------------------------------

DownloadCache &DownloadCache::instance()
{
    // One shared cache in an image_cache folder under the platform's cache location, created on
    // first use.
    static DownloadCache cache(QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
                                   .filePath(QStringLiteral("image_cache")));
    return cache;
}

DownloadCache::DownloadCache(QString directory)
    : m_directory(std::move(directory))
{}

QString DownloadCache::pathFor(const QString &url) const
{
    // The key is the URL; its digest names the file so no part of it becomes a path.
    return QDir(m_directory).filePath(StringExtension::toMd5(url));
}

std::optional<DownloadCache::Entry> DownloadCache::lookup(const QString &url) const
{
    const QFileInfo info(pathFor(url));
    // Only a regular file counts; a symbolic link at that path is treated as no entry.
    if (!info.isFile() || info.isSymLink())
        return std::nullopt;
    // Expiry is the file's modification time plus the cache validity, so each rewrite restarts the
    // clock.
    return Entry{info.filePath(),
                 info.lastModified().addMSecs(timing::kIconCacheValidity.nominal().count())};
}

QCoro::Task<DownloadCache::Entry> DownloadCache::download(QString url)
{
    QByteArray body;
    // When a fetcher is set it supplies the bytes, and no HTTP request or status check is made.
    if (m_fetcher) {
        auto fetched = m_fetcher(url);
        body = co_await fetched;
    } else {
        HttpOptions options;
        options.timeout = timing::kIconDownloadTimeout.get();
        options.maxBytes = kMaxBytes;
        options.userAgent = request().userAgent();
        auto fetched = httpFetch(request().proxyAwareClient(), QUrl(url), options);
        HttpResponse response = co_await fetched;
        if (!response.isSuccess())
            throw HttpError(HttpError::Kind::status,
                            QStringLiteral("%1 answered with status %2")
                                .arg(logUrl(QUrl(url)))
                                .arg(response.statusCode),
                            response.statusCode);
        body = std::move(response.body);
    }
    // Checked after either path, so a fetcher's body is held to the same limit as a download.
    if (body.size() > kMaxBytes)
        throw HttpError(
            HttpError::Kind::tooLarge,
            QStringLiteral("%1 is larger than the icon size limit").arg(logUrl(QUrl(url))));
    // The folder is made before the write, because the cache may never have been written to
    // before.
    QDir().mkpath(m_directory);
    const QString path = pathFor(url);
    writeFileAtomically(path, body);
    // A fresh download is valid for the cache validity from now.
    Entry entry{
        path, QDateTime::currentDateTime().addMSecs(timing::kIconCacheValidity.nominal().count())};
    co_return entry;
}

// ---------------------------------------------------------------------------------------------

QPixmap loadIconPicture(const QString &url, const QString &file, QSize size, qreal dpr)
{
    // No file or no area gives an empty pixmap, which callers treat as no picture.
    if (file.isEmpty() || size.isEmpty())
        return {};
    // Target size in device pixels: 32 × 32 at ratio 2 gives 64 × 64.
    const QSize px = (QSizeF(size) * dpr).toSize();
    QPixmap pixmap;
    // The URL rather than the file decides SVG, since cached files are named by a digest.
    if (StringExtension::isSvg(url)) {
        QSvgRenderer renderer(file);
        if (!renderer.isValid())
            return {};
        QImage image(px, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        // Rendering fills the whole image, so an SVG is stretched to px rather than keeping its
        // aspect ratio.
        renderer.render(&p);
        p.end();
        pixmap = QPixmap::fromImage(image);
    } else {
        QImageReader reader(file);
        // Pictures larger than this are not icons; refuse rather than decode them.
        reader.setAllocationLimit(64);
        // A picture needing more than the 64 MB allocation limit fails to read and yields an empty
        // pixmap.
        const QImage image = reader.read();
        if (image.isNull())
            return {};
        // Raster pictures keep their aspect ratio, so one side may end up shorter than px;
        // drawCentred centres them.
        pixmap =
            QPixmap::fromImage(image.scaled(px, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    // With the ratio set, the pixmap draws at its logical size.
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

namespace {

void drawCentred(QPainter &p, const QRect &area, const QPixmap &pixmap)
{
    // Size in logical pixels, so a 64-pixel pixmap at ratio 2 takes 32 and is centred by that.
    const QSizeF logical = QSizeF(pixmap.size()) / pixmap.devicePixelRatioF();
    const QPointF at(area.x() + (area.width() - logical.width()) / 2,
                     area.y() + (area.height() - logical.height()) / 2);
    p.drawPixmap(at, pixmap);
}

} // namespace

ImageCacheWidget::ImageCacheWidget(QString url, QWidget *fallback, QWidget *parent,
                                   DownloadCache *cache)
    : QWidget(parent)
    , m_url(std::move(url))
    , m_fallback(fallback)
    , m_cache(cache ? cache : &DownloadCache::instance())
    , m_alive(std::make_shared<bool>(true))
{
    // Parenting the fallback lays it over this widget and deletes it with the widget.
    if (m_fallback)
        m_fallback->setParent(this);
    // The returned task is not kept; the coroutine runs on its own, and the shared flag tells it
    // whether the widget still exists.
    getImageFromCache();
}

// Clears the shared flag so a download finishing after destruction leaves the widget alone.
ImageCacheWidget::~ImageCacheWidget()
{
    *m_alive = false;
}

bool ImageCacheWidget::showsFallback() const
{
    return m_picture.isNull();
}

QCoro::Task<void> ImageCacheWidget::getImageFromCache()
{
    // Copied before the first suspension; after it, only these locals are read until the flag
    // shows the widget still exists.
    const std::shared_ptr<bool> alive = m_alive;
    DownloadCache *cache = m_cache;
    const QString url = m_url;
    const std::optional<DownloadCache::Entry> cached = cache->lookup(url);
    // A cached file is shown even when it has expired; only a still-valid one ends here without
    // downloading.
    if (cached) {
        setFile(cached->path);
        if (cached->validTill > QDateTime::currentDateTime())
            co_return;
    }
    try {
        auto downloading = cache->download(url);
        const DownloadCache::Entry entry = co_await downloading;
        // The widget may have been deleted while the download ran.
        if (!*alive)
            co_return;
        setFile(entry.path);
    } catch (...) {
        // A failed download keeps what is shown; only the log hears of it.
        appLog(AppLogLevel::warning,
               QStringLiteral("Icon download from %1 failed: %2")
                   .arg(logUrl(QUrl(url)), exceptionText(std::current_exception())));
    }
}

void ImageCacheWidget::setFile(const QString &path)
{
    m_file = path;
    // The fallback is visible exactly while the file yields no picture.
    m_picture = loadIconPicture(m_url, m_file, size(), devicePixelRatioF());
    if (m_fallback)
        m_fallback->setVisible(m_picture.isNull());
    update();
    emit fileChanged();
}

void ImageCacheWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The fallback always covers the whole widget.
    if (m_fallback)
        m_fallback->setGeometry(rect());
    // Reloaded at the new size so the picture is rendered for it instead of being scaled.
    if (!m_file.isEmpty()) {
        m_picture = loadIconPicture(m_url, m_file, size(), devicePixelRatioF());
        if (m_fallback)
            m_fallback->setVisible(m_picture.isNull());
    }
}

void ImageCacheWidget::paintEvent(QPaintEvent *)
{
    // Nothing to draw; the fallback child, if any, shows instead.
    if (m_picture.isNull())
        return;
    QPainter p(this);
    drawCentred(p, rect(), m_picture);
}

// ---------------------------------------------------------------------------------------------

DefaultTargetIcon::DefaultTargetIcon(double size, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
{}

QSize DefaultTargetIcon::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return {side, side};
}

void DefaultTargetIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const double side = std::min<double>({m_size, double(width()), double(height())});
    const QRectF box(QPointF(width() - side, height() - side) / 2, QSizeF(side, side));
    paintDefaultTargetIcon(p, box, palette().color(QPalette::WindowText));
}

void paintDefaultTargetIcon(QPainter &painter, const QRectF &box, const QColor &color)
{
    // Checked once per process, so a font family added later is not seen.
    static const bool hasIconFont = QFontDatabase::families().contains(QStringLiteral("Icons"));
    if (hasIconFont) {
        QFont font(QStringLiteral("Icons"));
        // Pixel size from the box's smaller side, at least 1.
        font.setPixelSize(std::max(1, int(std::min(box.width(), box.height()))));
        painter.save();
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(box, Qt::AlignCenter, QString(QChar(0xE900)));
        painter.restore();
        return;
    }
    // Without the font, the drawn target glyph stands in.
    paintGlyph(painter, Glyph::target, box, color);
}

CommonTargetIcon::CommonTargetIcon(const QString &src, double size, QWidget *parent,
                                   DownloadCache *cache)
    : QWidget(parent)
    , m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const int side = int(std::ceil(size));
    // The widget is fixed at the rounded-up side; children are placed on that square.
    setFixedSize(side, side);
    QWidget *content = nullptr;
    // An empty source shows the default mark. A base64 source is decoded and scaled once here, and
    // anything else is treated as a URL for the download cache.
    if (src.isEmpty()) {
        content = new DefaultTargetIcon(size, this);
    } else if (const auto bytes = StringExtension::getBase64(src)) {
        QImage image;
        if (image.loadFromData(*bytes)) {
            // Scaled once to fit the square while keeping its aspect ratio; paintEvent centres it.
            m_kind = Kind::image;
            m_image = QPixmap::fromImage(
                image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        } else {
            // Bytes that are no picture show the default glyph.
            content = new DefaultTargetIcon(size, this);
        }
    } else {
        m_kind = Kind::cached;
        // The default mark is the cached widget's fallback, shown until a cached or downloaded
        // file loads.
        content = new ImageCacheWidget(src, new DefaultTargetIcon(size), this, cache);
    }
    // The embedded-picture kind has no child; it paints itself.
    if (content)
        content->setGeometry(0, 0, side, side);
}

QSize CommonTargetIcon::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return {side, side};
}

void CommonTargetIcon::paintEvent(QPaintEvent *)
{
    // Only the embedded-picture kind has an image; the other kinds draw through their child.
    if (m_image.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    drawCentred(p, rect(), m_image);
}

// ---------------------------------------------------------------------------------------------

SelectIcon::SelectIcon(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Clicks pass through to the widget beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SelectIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const SchemeColors &c = schemeColorsOf(this);
    // The inverse primary fills the circle, or on-primary when the scheme has no valid inverse
    // primary.
    const QColor fill = c.inversePrimary.isValid() ? c.inversePrimary : c.onPrimary;
    const double side = std::min(width(), height());
    const QRectF circle((width() - side) / 2, (height() - side) / 2, side, side);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(circle);
    // A 16-pixel check inside 4 pixels of padding.
    const QColor onFill = c.onPrimaryContainer.isValid() ? c.onPrimaryContainer : c.onSurface;
    paintGlyph(p, Glyph::check, circle.adjusted(4, 4, -4, -4), onFill);
}

} // namespace ovra::ui

// Compiled here rather than with every other moc file of the library.
#include "moc_icon.cpp"
