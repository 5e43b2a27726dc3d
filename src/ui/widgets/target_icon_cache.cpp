/*
 * Turns a group icon source into a pixmap of a given side and device pixel ratio, caching per
 * source. The first `picture` call for a source runs `resolve` once. A Base64 source is decoded in
 * memory; any other source is looked up in the download cache and downloaded when missing or
 * stale. Scaled copies are kept per size and ratio. A finished download stores the file, drops
 * that source's scaled copies and emits `changed` so views paint again.
 */
#include "ui/widgets/target_icon_cache.h"

#include <QBuffer>
#include <QDateTime>
#include <QImageReader>
#include <QPointer>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include "common/app_log.h"
#include "common/exception_text.h"
#include "common/string_ext.h"
#include "services/common_print.h"
#include "ui/widgets/icon.h"

namespace ovra::ui {

namespace {
// Past this many sources the scaled copies are dropped and made again when painted.
constexpr qsizetype kTargetIconScaledLimit = 1024;

// Takes the bytes by value because `QBuffer` needs a non-const array to read.
QImage decodeIconBytes(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    // Pictures larger than this are not icons.
    reader.setAllocationLimit(64);
    return reader.read();
}
} // namespace

TargetIconCache::TargetIconCache(QObject *parent, DownloadCache *cache)
    : QObject(parent)
    , m_cache(cache ? cache : &DownloadCache::instance())
{}

void TargetIconCache::setDownloadCache(DownloadCache *cache)
{
    m_cache = cache ? cache : &DownloadCache::instance();
    m_entries.clear();
}

QPixmap TargetIconCache::picture(const QString &src, int side, qreal dpr)
{
    if (src.isEmpty() || side <= 0)
        return {};
    Entry &entry = m_entries[src];
    // `resolved` is set at the start of `resolve`, so a pending or failed download is never
    // started again on later paints.
    if (!entry.resolved)
        resolve(src, entry);
    // Side in the high bits, ratio times 100 in the low ones: side 24 at ratio 1.5 gives 24 << 16
    // | 150 = 1573014.
    const quint64 key = (quint64(side) << 16) | quint64(qRound(dpr * 100));
    if (const auto it = entry.scaled.constFind(key); it != entry.scaled.constEnd())
        return *it;
    QPixmap pixmap;
    const QSize size(side, side);
    if (!entry.image.isNull()) {
        pixmap = QPixmap::fromImage(entry.image.scaled(
            (QSizeF(size) * dpr).toSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        pixmap.setDevicePixelRatio(dpr);
    } else if (!entry.file.isEmpty()) {
        pixmap = loadIconPicture(src, entry.file, size, dpr);
    } else {
        // Nothing is cached here, so the next paint tries again once a file or image is known.
        return {};
    }
    // Once more than this many sources are known, every new scaled copy first clears the copies of
    // all sources.
    if (m_entries.size() > kTargetIconScaledLimit) {
        for (Entry &other : m_entries)
            other.scaled.clear();
    }
    entry.scaled.insert(key, pixmap);
    return pixmap;
}

void TargetIconCache::resolve(const QString &src, Entry &entry)
{
    entry.resolved = true;
    if (const auto bytes = StringExtension::getBase64(src)) {
        // Bytes that are no picture leave the image null: the default icon shows.
        entry.image = decodeIconBytes(*bytes);
        return;
    }
    // Text that is no Base64 is a URL.
    if (const auto cached = m_cache->lookup(src)) {
        entry.file = cached->path;
        // A cached file still valid is used as it is. A stale one stays shown while a new download
        // runs.
        if (cached->validTill > QDateTime::currentDateTime())
            return;
    }
    download(src);
}

void TargetIconCache::download(QString url)
{
    ++m_downloads;
    // Everything the coroutine needs is a parameter, not a lambda capture, so it lives in the
    // coroutine frame after the temporary lambda is gone. The `QPointer` becomes null if the cache
    // object is destroyed during the wait.
    [](QPointer<TargetIconCache> self, DownloadCache *cache, QString url) -> QCoro::Task<void> {
        try {
            auto downloading = cache->download(url);
            const DownloadCache::Entry got = co_await downloading;
            if (!self)
                co_return;
            // The entry is looked up again by URL: the hash may have changed or been cleared while
            // the download ran.
            Entry &entry = self->m_entries[url];
            entry.file = got.path;
            entry.scaled.clear();
            emit self->changed();
        } catch (...) {
            // A failed download keeps what is shown (the cached file or the default icon).
            appLog(AppLogLevel::warning,
                   QStringLiteral("Icon download from %1 failed: %2")
                       .arg(logUrl(QUrl(url)), exceptionText(std::current_exception())));
        }
    }(QPointer<TargetIconCache>(this), m_cache, std::move(url));
}

} // namespace ovra::ui
