#include <algorithm>
#include <cstdlib>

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
        // Alike to within one step of a channel: the way back from a premultiplied pixmap rounds
        // by the code path Qt takes, which depends on how the pixels lie in memory.
        const QImage shown = small.convertToFormat(QImage::Format_ARGB32);
        const QImage own = file.convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(shown.size(), own.size());
        for (int y = 0; y < own.height(); ++y) {
            for (int x = 0; x < own.width(); ++x) {
                const QRgb a = shown.pixel(x, y), b = own.pixel(x, y);
                const int most =
                    std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                QVERIFY2(most <= 1, qPrintable(QStringLiteral("pixel %1,%2: %3 against %4")
                                                   .arg(x)
                                                   .arg(y)
                                                   .arg(a, 8, 16)
                                                   .arg(b, 8, 16)));
            }
        }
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
