#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QIcon>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QVariantAnimation;

// Icons: drawn glyphs for the few symbols the components need, a tinted icon view, the group
// icon from a text source with its download cache, and the round selected mark.

namespace ovra::ui {

// Symbols the shared components draw themselves (there is no icon font on every machine).
enum class Glyph
{
    check,
    expandMore,
    colorize,
    error,
    close,
    add,
    chevronRight,
    target,
};

void paintGlyph(QPainter &painter, Glyph glyph, const QRectF &box, const QColor &color);

// The colour of an icon without its own: the one a card sets for its content, else the
// window-text colour.
QColor inheritedIconColor(const QWidget *widget);
// The size of an icon without its own: the one a card sets for its content, else 24.
double inheritedIconSize(const QWidget *widget);

// An icon drawn in one colour: a glyph or a QIcon tinted with the colour. Without a colour it
// takes the widget's window-text colour (the card's foreground inside a card); without a size
// it takes the one around it (20 inside a card, else 24).
class IconView : public QWidget
{
    Q_OBJECT

public:
    explicit IconView(Glyph glyph, std::optional<double> size = std::nullopt,
                      QWidget *parent = nullptr);
    explicit IconView(const QIcon &icon, std::optional<double> size = std::nullopt,
                      QWidget *parent = nullptr);

    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    void setIconSize(double size);
    double iconSize() const { return m_size ? *m_size : inheritedIconSize(this); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    std::optional<Glyph> m_glyph;
    QIcon m_icon;
    std::optional<double> m_size;
    QColor m_color;
};

// Draws a QIcon as a one-colour silhouette.
void paintTintedIcon(QPainter &painter, const QIcon &icon, const QRectF &box, const QColor &color);

// A picture from a downloaded file at the size (device pixels from `dpr`): SVG when the URL ends
// in ".svg", else a raster image; null when it cannot be drawn.
QPixmap loadIconPicture(const QString &url, const QString &file, QSize size, qreal dpr);

// The default group icon: the glyph at 0xE900 of the "Icons" font, or a drawn target when the
// font is not installed.
void paintDefaultTargetIcon(QPainter &painter, const QRectF &box, const QColor &color);

// The files kept for downloaded pictures, keyed by their URL. Downloads go through the program's
// HTTP layer (proxy rule, trusted roots), only over http or https, within a time and size cap.
class DownloadCache
{
public:
    struct Entry
    {
        QString path;
        QDateTime validTill;
    };

    static constexpr qint64 kMaxBytes = 5 * 1024 * 1024;

    // The process-wide cache under the user's cache folder.
    static DownloadCache &instance();
    explicit DownloadCache(QString directory);

    std::optional<Entry> lookup(const QString &url) const;
    // Downloads into the cache and answers the file. Throws on any failure.
    QCoro::Task<Entry> download(QString url);

    // Replaces the network fetch (tests): answers the body or throws.
    using Fetcher = std::function<QCoro::Task<QByteArray>(QString url)>;
    void setFetcher(Fetcher fetcher) { m_fetcher = std::move(fetcher); }

    QString directory() const { return m_directory; }
    QString pathFor(const QString &url) const;

private:
    QString m_directory;
    Fetcher m_fetcher;
};

// A picture loaded through the download cache: the cached file at once, downloaded again only
// when there is none or it is no longer valid. Shows the fallback until a picture is there and
// whenever the picture cannot be drawn. A failed download keeps what is shown.
class ImageCacheWidget : public QWidget
{
    Q_OBJECT

public:
    ImageCacheWidget(QString url, QWidget *fallback, QWidget *parent = nullptr,
                     DownloadCache *cache = nullptr);
    ~ImageCacheWidget() override;

    // The file shown, empty while none.
    QString file() const { return m_file; }
    bool showsFallback() const;

signals:
    void fileChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<void> getImageFromCache();
    void setFile(const QString &path);

    QString m_url;
    QPointer<QWidget> m_fallback;
    DownloadCache *m_cache;
    QString m_file;
    QPixmap m_picture;
    std::shared_ptr<bool> m_alive;
};

// A group's icon: empty source gives the default glyph, a Base64 data URI the decoded picture,
// anything else a URL loaded through the download cache.
class CommonTargetIcon : public QWidget
{
    Q_OBJECT

public:
    enum class Kind
    {
        defaultIcon,
        image,
        cached,
    };

    CommonTargetIcon(const QString &src, double size, QWidget *parent = nullptr,
                     DownloadCache *cache = nullptr);

    Kind kind() const { return m_kind; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_size;
    Kind m_kind = Kind::defaultIcon;
    QPixmap m_image;
};

// The default group icon: the glyph at 0xE900 of the "Icons" font, or a drawn target when the
// font is not installed.
class DefaultTargetIcon : public QWidget
{
    Q_OBJECT

public:
    explicit DefaultTargetIcon(double size, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_size;
};

// The round selected mark: a circle in inverse primary with a 16-pixel check, 24 x 24.
class SelectIcon : public QWidget
{
    Q_OBJECT

public:
    explicit SelectIcon(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace ovra::ui
