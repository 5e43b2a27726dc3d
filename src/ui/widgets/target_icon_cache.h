#pragma once

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QString>

namespace ovra::ui {

class DownloadCache;

// Group icons for views that paint their items themselves (no widget per icon). A source is
// decoded once: a Base64 data URI from memory, anything else a URL through the download cache,
// fetched at most once per run. `picture` answers null while there is nothing to show: an empty
// source, a download under way or failed, or bytes that are no picture; the caller then paints
// the default icon.
class TargetIconCache : public QObject
{
    Q_OBJECT

public:
    explicit TargetIconCache(QObject *parent = nullptr, DownloadCache *cache = nullptr);

    QPixmap picture(const QString &src, int side, qreal dpr);
    // Where URL sources are fetched and kept (tests give their own); forgets what was resolved.
    void setDownloadCache(DownloadCache *cache);
    // Downloads started so far (tests).
    int downloadsStarted() const { return m_downloads; }

signals:
    // A downloaded picture is ready: paint again.
    void changed();

private:
    struct Entry
    {
        bool resolved = false;
        // Base64 sources: the decoded picture; URL sources: the cached file.
        QImage image;
        QString file;
        QHash<quint64, QPixmap> scaled;
    };
    void resolve(const QString &src, Entry &entry);
    void download(QString url);

    DownloadCache *m_cache;
    QHash<QString, Entry> m_entries;
    int m_downloads = 0;
};

} // namespace ovra::ui
