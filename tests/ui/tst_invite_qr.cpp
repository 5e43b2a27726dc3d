/*
 * Checks that the invitation QR picture from ui::qrCodeImage is 200 by 200 with a white margin. It
 * saves each picture as a PNG and has the external zbarimg scanner read it back, expecting the
 * exact source text. A last test checks that QrCodeView's accessible name is taken from the loaded
 * language's catalogue. The scanner must be on the PATH: initTestCase fails the whole run without
 * it.
 */
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>

#include "l10n/app_localizations.h"

#include "ui/panel/qr_code.h"

using namespace ovra;

namespace {

// Reads a QR code back with zbar's command-line scanner (Debian zbar-tools).
QString decodeQr(const QString &pngPath)
{
    // --raw prints only the decoded text and -q drops the scanner's summary; the output is read as
    // UTF-8 and trimmed so a trailing line break cannot fail the comparison.
    QProcess scanner;
    scanner.start(QStringLiteral("zbarimg"),
                  {QStringLiteral("--raw"), QStringLiteral("-q"), pngPath});
    // Waits up to 60 seconds; on timeout it returns a marker text that no sample equals, so the
    // comparison fails with a readable message.
    if (!scanner.waitForFinished(60000))
        return QStringLiteral("<zbarimg did not finish>");
    return QString::fromUtf8(scanner.readAllStandardOutput()).trimmed();
}

} // namespace

// The invitation QR picture decodes back to the link it was made from.
class TestInviteQr : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
            QFAIL("zbarimg is missing: scripts/setup.sh installs zbar-tools");
    }

    void pictureDecodesToTheText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("invite link") << "https://site.ovra.test/#/register?code=DEMOINVITE";
        // Appending 120 letters makes the link long enough that the encoder needs a larger QR
        // version than for the short link.
        QTest::newRow("long link, higher version")
            << "https://a-rather-long-provider-domain.example/#/register?code=" +
                   QString(120, u'Z');
        // Since the scanner's output is read as UTF-8, this row passes only if the non-ASCII
        // characters survive encoding and scanning.
        QTest::newRow("non-ASCII") << "https://ovra.example/#/register?code=邀请码";
    }
    void pictureDecodesToTheText()
    {
        QFETCH(QString, text);
        const QImage picture = ui::qrCodeImage(text);
        QCOMPARE(picture.size(), QSize(200, 200));
        // White margin around black modules.
        QCOMPARE(picture.pixelColor(3, 3), QColor(Qt::white));
        QCOMPARE(picture.pixelColor(196, 196), QColor(Qt::white));
        // The temporary directory and the PNG inside it are removed when dir goes out of scope.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("qr.png"));
        QVERIFY(picture.save(path, "PNG"));
        QCOMPARE(decodeQr(path), text);
    }

    // The code's name, read out, is a text of the catalogue and follows the language.
    void viewIsNamedInTheLanguage()
    {
        // load swaps the catalogue, posts a LanguageChange to the application, and pumps events
        // several times plus a short wait, so widgets have updated before the test reads them.
        const auto load = [](const char *language) {
            AppLocalizations::load(
                l10n::Locale{QString::fromLatin1(language), std::nullopt, std::nullopt});
            QCoreApplication::postEvent(qApp, new QEvent(QEvent::LanguageChange));
            for (int turn = 0; turn < 4; ++turn)
                QCoreApplication::processEvents();
            QTest::qWait(30);
        };
        // The guard reloads English when the test leaves, even after a failed comparison, so later
        // tests see English texts.
        const auto english = qScopeGuard([load] { load("en"); });
        load("en");
        ui::QrCodeView view;
        view.show();
        QCOMPARE(view.accessibleName(), QStringLiteral("QR code"));
        load("ja");
        // After switching to Japanese, the name must equal the catalogue's qrCode text and differ
        // from the English one; the view therefore looks the name up again on a language change
        // rather than keeping the text from construction.
        QCOMPARE(view.accessibleName(), appLocalizations.qrCode());
        QVERIFY(view.accessibleName() != QLatin1String("QR code"));
    }
};

QTEST_MAIN(TestInviteQr)
#include "tst_invite_qr.moc"
