#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QTemporaryDir>
#include <QTest>

#include "support/test_support.h"
#include "ui/widgets/app_icon.h"
#include "ui/widgets/null_status.h"

using namespace ovra;
using namespace ovra::ui;

namespace {

QString repoAssetsDir()
{
    return QDir(test::dataPath(QString())).absoluteFilePath(QStringLiteral("../../assets"));
}

bool imageFormatPluginLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

} // namespace

class TestAppIcon : public QObject
{
    Q_OBJECT

private slots:
    // The window icon comes from the PNGs beside the program in every size, without loading
    // the image format plug-ins (they cost the start path their libraries).
    void iconHasEverySizeWithoutImagePlugins()
    {
        if (!QFile::exists(QStringLiteral("/proc/self/maps")))
            QSKIP("needs /proc");
        QVERIFY(!imageFormatPluginLoaded());
        ThemeAwareSvg::setAssetRoot(repoAssetsDir());
        const QIcon icon = appIcon();
        QApplication::setWindowIcon(icon);
        QCOMPARE(icon.availableSizes(), (QList<QSize>{{16, 16}, {24, 24}, {32, 32}, {48, 48},
                                                      {64, 64}, {128, 128}, {256, 256}}));
        const QImage small = icon.pixmap(QSize(16, 16)).toImage();
        QVERIFY(!imageFormatPluginLoaded());
        QCOMPARE(small.size(), QSize(16, 16));
        // The file's own picture, not the drawn stand-in.
        const QImage file(QDir(repoAssetsDir()).filePath(QStringLiteral("icons/ovra-16.png")));
        QCOMPARE(small.convertToFormat(QImage::Format_ARGB32),
                 file.convertToFormat(QImage::Format_ARGB32));
    }

    // Without its files the program still has an icon.
    void missingFilesGiveADrawnIcon()
    {
        QTemporaryDir empty;
        ThemeAwareSvg::setAssetRoot(empty.path());
        const QIcon icon = appIcon();
        QVERIFY(!icon.isNull());
        QVERIFY(!icon.pixmap(QSize(32, 32)).isNull());
    }
};

QTEST_MAIN(TestAppIcon)
#include "tst_app_icon.moc"
