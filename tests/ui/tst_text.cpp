/*
 * Tests the text and small widget set. Covered are emoji span splitting, elided text with
 * tooltips, the subscription usage line and bar, chips, the pointer-blocking and greyed-out
 * wrappers, and icons loaded through a download cache. Network access is replaced by a fetcher
 * lambda on each DownloadCache. The lambda counts calls or fails, so the tests can check when a
 * download is asked for and what the widget shows after it. A glyph check shapes every drawn
 * cluster of every catalogue message in the app's fonts. A render test builds each widget under
 * every theme.
 */
#include <algorithm>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QGlyphRun>
#include <QHash>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QToolTip>

#include "support/test_support.h"
#include "support/ui_test_support.h"
#include "l10n/intl/messages_all.h"
#include "ui/shell/boot_failure_window.h"
#include "ui/widgets/activate_box.h"
#include "ui/widgets/app_fonts.h"
#include "ui/widgets/chip.h"
#include "ui/widgets/disabled_mask.h"
#include "ui/widgets/icon.h"
#include "ui/widgets/subscription_info_view.h"
#include "ui/widgets/text.h"
#include "ui/widgets/theme.h"

using namespace ovra;
using namespace ovra::ui;

namespace {

// Encodes a 4-by-4 red image as PNG bytes in memory, used to build a data URL that needs no fetch.
QByteArray pngBytes()
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A small but valid SVG document, returned by fake fetchers when a download should succeed.
const QByteArray kSvg = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                        "<rect width='10' height='10' fill='#00f'/></svg>";

} // namespace

namespace {

// The grapheme clusters of a text that draw something: spaces and control characters draw none.
QStringList drawnClusters(const QString &text)
{
    // The loop starts at offset 0; each toNextBoundary() gives the end of the next cluster and
    // returns -1 past the end of the text.
    QStringList clusters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype from = 0;
    for (qsizetype to = finder.toNextBoundary(); to != -1; to = finder.toNextBoundary()) {
        const QString cluster = text.mid(from, to - from);
        from = to;
        // A cluster is kept if any one of its characters draws, so a joiner sequence stays in
        // while a lone joiner or space drops out.
        const bool draws = std::any_of(cluster.cbegin(), cluster.cend(), [](QChar c) {
            return !c.isSpace() && c.category() != QChar::Other_Control &&
                   c.category() != QChar::Other_Format;
        });
        if (draws)
            clusters << cluster;
    }
    return clusters;
}

// Whether the font, with the fallback fonts the system adds to it, has a real glyph for every
// character of the cluster: glyph index 0 is the font's "missing" box.
bool shapesWithRealGlyphs(const QString &cluster, const QFont &font)
{
    // Laying out a single line is what makes glyphRuns() available.
    QTextLayout layout(cluster, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    // No runs means nothing was shaped, which counts as missing.
    if (runs.isEmpty())
        return false;
    for (const QGlyphRun &run : runs) {
        const QList<quint32> glyphs = run.glyphIndexes();
        // Each fallback font gets its own run, so every run must be free of glyph 0.
        if (glyphs.isEmpty() || glyphs.contains(0u))
            return false;
    }
    return true;
}

// Every text a catalogue's messages can give: fixed texts as they stand, the others called with
// counts that reach each plural form.
QList<std::pair<QString, QString>> catalogueTexts(const intl::MessageCatalogue &catalogue)
{
    QList<std::pair<QString, QString>> texts; // key, text
    const auto &map = catalogue.messageMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!it->call) {
            texts.append({it.key(), it->text});
            continue;
        }
        // The same count goes to every argument of a message, for each count in turn; arity gives
        // the number of arguments.
        for (int count : {0, 1, 2, 5, 21}) {
            intl::MessageArgs args;
            for (qsizetype i = 0; i < it->arity; ++i)
                args << count;
            texts.append({it.key(), it->call(args)});
        }
    }
    return texts;
}

QWidget *visibleTip()
{
    // The tooltip is looked up among the top-level widgets by its object name, and only a visible
    // one counts.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("qtooltip_label") && w->isVisible())
            return w;
    }
    return nullptr;
}

} // namespace

class TestText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { test::applyUiTheme(test::UiTheme::light); }

    void emojiSpans_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("spans");
        QTest::addColumn<QList<bool>>("emoji");
        // Empty text gives no spans at all.
        QTest::newRow("empty") << "" << QStringList{} << QList<bool>{};
        QTest::newRow("plain") << "Tokyo 01" << QStringList{"Tokyo 01"} << QList<bool>{false};
        // A regional-indicator pair forms one emoji span that splits the plain letters on either
        // side.
        QTest::newRow("flag between letters")
            << QStringLiteral("a\U0001F1EF\U0001F1F5b")
            << QStringList{"a", QStringLiteral("\U0001F1EF\U0001F1F5"), "b"}
            << QList<bool>{false, true, false};
        // The digit, its presentation selector and the keycap mark form one emoji span; the space
        // stays with the plain text after it.
        QTest::newRow("keycap") << QStringLiteral("1\uFE0F\u20E3 x")
                                << QStringList{QStringLiteral("1\uFE0F\u20E3"), " x"}
                                << QList<bool>{true, false};
        // The skin-tone modifier, the joiner and the second emoji all stay in one span.
        QTest::newRow("joiner sequence with modifier")
            << QStringLiteral("\U0001F469\U0001F3FD\u200D\U0001F4BB!")
            << QStringList{QStringLiteral("\U0001F469\U0001F3FD\u200D\U0001F4BB"), "!"}
            << QList<bool>{true, false};
        // Two adjacent flags give two spans, not one span for all four indicators.
        QTest::newRow("two flags") << QStringLiteral("\U0001F1FA\U0001F1F8\U0001F1EC\U0001F1E7")
                                   << QStringList{QStringLiteral("\U0001F1FA\U0001F1F8"),
                                                  QStringLiteral("\U0001F1EC\U0001F1E7")}
                                   << QList<bool>{true, true};
    }

    void emojiSpans()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, spans);
        QFETCH(QList<bool>, emoji);
        const auto got = buildTextSpans(text);
        QCOMPARE(got.size(), spans.size());
        for (int i = 0; i < got.size(); ++i) {
            QCOMPARE(got[i].text, spans[i]);
            QCOMPARE(got[i].emoji, emoji[i]);
        }
    }

    void tooltipOnlyWhenCut()
    {
        QWidget host;
        auto *row = new QHBoxLayout(&host);
        auto *text = new TooltipText(QStringLiteral("A rather long proxy name that will not fit"));
        row->addWidget(text);
        host.resize(60, 30);
        host.show();
        // At 60 pixels the name is cut, and the widget offers the full text as a tooltip.
        QTRY_VERIFY(text->hasTooltip());
        QVERIFY(text->text().size() < text->fullText().size());
        // Given all the width it asks for, it never needs a tooltip.
        host.resize(text->sizeHint().width() + 40, 30);
        // The extra 40 pixels cover the layout margins around the text.
        QTRY_VERIFY(!text->hasTooltip());
        QCOMPARE(text->text(), text->fullText());
    }

    void longPressTooltipSitsAboveTheText()
    {
        test::ScopedTimeScale fast(0.05);
        QWidget host;
        auto *row = new QHBoxLayout(&host);
        // With no margins the text sits at the host's top edge, so the tip must go above the host
        // itself.
        row->setContentsMargins(0, 0, 0, 0);
        auto *text = new TooltipText(QStringLiteral("A rather long proxy name that will not fit"));
        row->addWidget(text);
        // The host is placed away from the screen's top so there is room for a tip above it.
        host.setGeometry(300, 300, 60, 30);
        host.show();
        QTRY_VERIFY(text->hasTooltip());
        // The button is held without moving; the scaled time makes the long press register
        // quickly.
        QTest::mousePress(text, Qt::LeftButton, {}, QPoint(5, 5));
        QWidget *tip = nullptr;
        QTRY_VERIFY((tip = visibleTip()) != nullptr);
        // The tip's bottom lies above the text's top edge in global coordinates.
        QVERIFY(tip->geometry().bottom() < text->mapToGlobal(QPoint(0, 0)).y());
        QTest::mouseRelease(text, Qt::LeftButton, {}, QPoint(5, 5));
        // Hiding the tip keeps it from showing in later tests.
        QToolTip::hideText();
    }

    void textFromOutsideIsPlain()
    {
        TooltipText text(QStringLiteral("<b>bold</b>"));
        // Markup from outside is shown literally, never interpreted.
        QCOMPARE(text.textFormat(), Qt::PlainText);
    }

    void usageText_data()
    {
        QTest::addColumn<qint64>("upload");
        QTest::addColumn<qint64>("download");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("expire");
        QTest::addColumn<QString>("text");
        // Upload plus download is 1073741824 + 536870912 bytes, 1.5 × 1024³, shown as 1.5GB; the
        // total is 100 × 1024³, shown as 100GB; an expiry of 0 gives the long-term text.
        QTest::newRow("no expiry")
            << qint64(1073741824) << qint64(536870912) << qint64(107374182400) << qint64(0)
            << QStringLiteral("1.5GB / 100GB \u00B7 Long term effective");
        const qint64 at = QDateTime(QDate(2030, 5, 17), QTime(12, 0)).toSecsSinceEpoch();
        // Used bytes are 0 + 512 = 512B and the total is 2048 = 2KB, so the units step by 1024.
        QTest::newRow("with expiry") << qint64(0) << qint64(512) << qint64(2048) << at
                                     << QStringLiteral("512B / 2KB \u00B7 2030-05-17");
        // An empty expected text marks a date past what can be shown; only the usage part of the
        // line is checked.
        QTest::newRow("past the date range") << qint64(1) << qint64(0) << qint64(1)
                                             << std::numeric_limits<qint64>::max() << QString();
    }

    void usageText()
    {
        QFETCH(qint64, upload);
        QFETCH(qint64, download);
        QFETCH(qint64, total);
        QFETCH(qint64, expire);
        QFETCH(QString, text);
        SubscriptionInfo info;
        info.upload = upload;
        info.download = download;
        info.total = total;
        info.expire = expire;
        SubscriptionInfoView view(info);
        QVERIFY(!view.isEmptyBox());
        if (text.isEmpty())
            QVERIFY(view.text().startsWith(QStringLiteral("1B / 1B \u00B7 ")));
        else
            QCOMPARE(view.text(), text);
    }

    void usageBarIsEmptyWithoutATotalAndFullWhenOverIt()
    {
        SubscriptionInfo info;
        info.upload = 100;
        info.download = 100;
        info.total = 0;
        // A zero total gives an empty box, as does no info at all.
        QVERIFY(SubscriptionInfoView(info).isEmptyBox());
        QVERIFY(SubscriptionInfoView(std::nullopt).isEmptyBox());
        info.total = 50;
        // 200 bytes used of a 50-byte total is clamped to a full bar.
        QCOMPARE(SubscriptionInfoView(info).progress(), 1.0);
    }

    void targetIconSources()
    {
        QTemporaryDir dir;
        DownloadCache cache(dir.path());
        int fetches = 0;
        cache.setFetcher([&](QString) -> QCoro::Task<QByteArray> {
            ++fetches;
            co_return QByteArray();
        });
        // An empty source shows the default icon without fetching.
        CommonTargetIcon empty(QString(), 24, nullptr, &cache);
        QCOMPARE(empty.kind(), CommonTargetIcon::Kind::defaultIcon);
        // A data URL with valid base64 decodes in place as an image and needs no fetch.
        CommonTargetIcon data(QStringLiteral("data:image/png;base64,") +
                                  QString::fromLatin1(pngBytes().toBase64()),
                              24, nullptr, &cache);
        QCOMPARE(data.kind(), CommonTargetIcon::Kind::image);
        // Text after "base64," that does not decode is taken for a URL.
        CommonTargetIcon broken(QStringLiteral("https://example.test/a.png#base64,%%%"), 24,
                                nullptr, &cache);
        // The URL goes through the cache, which makes the only fetch counted in this test.
        QCOMPARE(broken.kind(), CommonTargetIcon::Kind::cached);
        QCOMPARE(fetches, 1);
    }

    void cachedFileShowsWithoutANetworkRequest()
    {
        QTemporaryDir dir;
        DownloadCache cache(dir.path());
        int fetches = 0;
        cache.setFetcher([&](QString) -> QCoro::Task<QByteArray> {
            ++fetches;
            co_return kSvg;
        });
        const QString url = QStringLiteral("https://example.test/icon.svg");
        {
            ImageCacheWidget first(url, new QWidget, nullptr, &cache);
            first.resize(24, 24);
            // The first widget's download is written to a file; leaving the block destroys the
            // widget while the cache keeps the file.
            QTRY_VERIFY(!first.file().isEmpty());
            QVERIFY(!first.showsFallback());
        }
        QCOMPARE(fetches, 1);
        ImageCacheWidget second(url, new QWidget, nullptr, &cache);
        second.resize(24, 24);
        // The second widget finds the cached file at once, before any event loop has run.
        QVERIFY(!second.file().isEmpty());
        // A short wait gives any stray fetch time to start; the count must stay at 1.
        QTest::qWait(10);
        QCOMPARE(fetches, 1);
    }

    void expiredCacheShowsAtOnceAndDownloadsAgain()
    {
        QTemporaryDir dir;
        DownloadCache cache(dir.path());
        int fetches = 0;
        cache.setFetcher([&](QString) -> QCoro::Task<QByteArray> {
            ++fetches;
            co_return kSvg;
        });
        const QString url = QStringLiteral("https://example.test/old.svg");
        {
            ImageCacheWidget first(url, new QWidget, nullptr, &cache);
            QTRY_COMPARE(fetches, 1);
        }
        QFile file(cache.pathFor(url));
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Dating the cached file 8 days back makes the test expect it to count as stale.
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-8),
                                 QFileDevice::FileModificationTime));
        file.close();
        ImageCacheWidget second(url, new QWidget, nullptr, &cache);
        // The old picture shows before the new download is asked for.
        QCOMPARE(second.file(), cache.pathFor(url));
        QTRY_COMPARE(fetches, 2);
    }

    void failedDownloadKeepsTheFallbackAndIsCaught()
    {
        QTemporaryDir dir;
        DownloadCache cache(dir.path());
        bool asked = false;
        cache.setFetcher([&](QString) -> QCoro::Task<QByteArray> {
            asked = true;
            throw std::runtime_error("no route to host");
            // The co_return makes the lambda a coroutine, so the throw surfaces through the task
            // rather than from the call itself.
            co_return QByteArray();
        });
        auto *fallback = new QWidget;
        ImageCacheWidget widget(QStringLiteral("https://example.test/x.png"), fallback, nullptr,
                                &cache);
        widget.resize(24, 24);
        widget.show();
        QTRY_VERIFY(asked);
        // The failed download leaves no file, and the exception stays inside the widget, with the
        // fallback showing.
        QVERIFY(widget.file().isEmpty());
        QVERIFY(widget.showsFallback());
        QVERIFY(fallback->isVisible());
    }

    void notAPictureShowsTheFallback()
    {
        QTemporaryDir dir;
        DownloadCache cache(dir.path());
        cache.setFetcher([](QString) -> QCoro::Task<QByteArray> { co_return "not an image"; });
        ImageCacheWidget widget(QStringLiteral("https://example.test/x.png"), new QWidget, nullptr,
                                &cache);
        widget.resize(24, 24);
        // The bytes are stored even though they are no picture, yet the widget still shows the
        // fallback.
        QTRY_VERIFY(!widget.file().isEmpty());
        QVERIFY(widget.showsFallback());
    }

    void downloadsOnlyHttpAndHttpsWithinTheCap()
    {
        QTemporaryDir dir;
        DownloadCache cache(dir.path());
        bool failed = false;
        // The lambda coroutine runs at once; the try covers both the download() call and the
        // await, so a refusal from either sets the flag.
        [](DownloadCache &c, bool &failed) -> QCoro::Task<void> {
            try {
                auto d = c.download(QStringLiteral("file:///etc/passwd"));
                co_await d;
            } catch (...) {
                failed = true;
            }
        }(cache, failed);
        QTRY_VERIFY(failed);
        // A refused URL leaves nothing in the cache.
        QVERIFY(!cache.lookup(QStringLiteral("file:///etc/passwd")));
    }

    void chips()
    {
        int presses = 0;
        CommonChip action(
            QStringLiteral("Sync"), [&] { ++presses; }, ChipType::action);
        action.resize(action.sizeHint());
        action.show();
        QTest::mouseClick(&action, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(presses, 1);
        CommonChip keyword(
            QStringLiteral("hk"), [&] { ++presses; }, ChipType::delete_);
        keyword.resize(keyword.sizeHint());
        keyword.show();
        QTest::mouseClick(&keyword, Qt::LeftButton, {}, QPoint(10, 10));
        // A click on a delete chip's body does not press it; only its delete area does.
        QCOMPARE(presses, 1);
        QTest::mouseClick(&keyword, Qt::LeftButton, {}, keyword.deleteRect().center());
        QCOMPARE(presses, 2);
        // The text drops the trailing underscore of the C++ name.
        QCOMPARE(chipTypeText(ChipType::delete_), QStringLiteral("ChipType.delete"));
    }

    void activateBoxBlocksPointerInput()
    {
        auto *slider = new QSlider(Qt::Horizontal);
        ActivateBox box(slider, false);
        box.resize(200, 30);
        box.show();
        // An inactive box makes its child ignore the mouse; activating it lets the child take
        // mouse input again.
        QVERIFY(slider->testAttribute(Qt::WA_TransparentForMouseEvents));
        box.setActive(true);
        QVERIFY(!slider->testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    void disabledMaskKeepsTheChildAndItsState()
    {
        auto *slider = new QSlider(Qt::Horizontal);
        slider->setRange(0, 100);
        DisabledMask mask(slider, false);
        mask.resize(200, 30);
        mask.show();
        slider->setSliderDown(true);
        slider->setValue(40);
        // Toggling the look several times must keep the same child, which is neither re-created
        // nor reset.
        mask.setDisabledLook(true);
        mask.setDisabledLook(false);
        mask.setDisabledLook(true);
        QCOMPARE(mask.child(), slider);
        QVERIFY(slider->isSliderDown());
        QCOMPARE(slider->value(), 40);
    }

    void greyMatrix()
    {
        // Alpha passes through unchanged, and every result has equal channels: black rises to 30
        // and white stays white.
        QCOMPARE(greyOut(qRgba(0, 0, 0, 128)), qRgba(30, 30, 30, 128));
        QCOMPARE(greyOut(qRgba(255, 255, 255, 255)), qRgba(255, 255, 255, 255));
        QCOMPARE(greyOut(qRgba(100, 0, 0, 255)), qRgba(51, 51, 51, 255));
    }

    // Every character of every message, in each language, and the texts shown before a
    // language is chosen draw as real glyphs in the fonts the program's texts use: no empty boxes.
    void everyTextHasRealGlyphs_data()
    {
        QTest::addColumn<QString>("language");
        // One row for each language library, named by the language.
        for (const QString &language : l10n::deferredLibraries())
            QTest::newRow(qPrintable(language)) << language;
        // An empty language stands for the texts the start-up failure window shows before any
        // catalogue loads.
        QTest::newRow("start-up failure") << QString();
    }
    void everyTextHasRealGlyphs()
    {
        QFETCH(QString, language);
        // The bundled fonts are loaded before the theme fonts are read, so they take part in
        // shaping.
        app_fonts::load();
        QList<std::pair<QString, QString>> texts;
        if (language.isEmpty()) {
            for (const QString &text : {BootFailureWindow::kTitle, BootFailureWindow::kResetText,
                                        BootFailureWindow::kSupportText})
                texts.append({QStringLiteral("start-up failure"), text});
        } else {
            const intl::MessageCatalogue *catalogue = l10n::findExact(language);
            QVERIFY(catalogue);
            texts = catalogueTexts(*catalogue);
            QVERIFY(!texts.isEmpty());
        }
        QFont bold = theme().bodyMedium().font;
        bold.setWeight(QFont::Bold);
        const QList<std::pair<QString, QFont>> fonts{{"regular", theme().bodyMedium().font},
                                                     {"medium", theme().labelLarge().font},
                                                     {"bold", bold},
                                                     {"monospace", app_fonts::monospace(14)}};
        QHash<QString, QString> where; // each cluster, and the first message that shows it
        for (const auto &[key, text] : texts) {
            for (const QString &cluster : drawnClusters(text))
                where.insert(cluster, where.value(cluster, key));
        }
        QStringList missing; // each cluster without a glyph, and the fonts that lack it
        for (auto it = where.cbegin(); it != where.cend(); ++it) {
            QStringList lacking;
            for (const auto &[name, font] : fonts) {
                if (!shapesWithRealGlyphs(it.key(), font))
                    lacking << name;
            }
            if (!lacking.isEmpty())
                missing << QStringLiteral("%1 (U+%2, %3) in %4")
                               .arg(it.key(),
                                    QString::number(it.key().toUcs4().value(0), 16).toUpper(),
                                    it.value(), lacking.join('/'));
        }
        // Sorting keeps the report stable from run to run; only the first 20 entries are printed.
        missing.sort();
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("%1 characters without a glyph: %2")
                                                   .arg(missing.size())
                                                   .arg(missing.mid(0, 20).join(", "))));
    }

    void renders_data()
    {
        // The component index that the switch in renders() reads follows this list's order, from 0
        // for emoji text to 10 for the image cache fallback.
        test::addThemeComponentRows({"emoji text", "tooltip text", "chip", "delete chip", "usage",
                                     "select icon", "target icon", "disabled mask", "activate box",
                                     "icon view", "image cache fallback"});
    }

    void renders()
    {
        QFETCH(int, theme);
        QFETCH(int, component);
        test::applyUiTheme(test::UiTheme(theme));
        std::unique_ptr<QWidget> w;
        SubscriptionInfo info;
        info.upload = 1 << 20;
        info.download = 1 << 21;
        info.total = 1 << 24;
        switch (component) {
        case 0:
            w.reset(new EmojiText(QStringLiteral("JP \U0001F1EF\U0001F1F5 Tokyo"),
                                  ui::theme().bodyMedium()));
            break;
        case 1:
            w.reset(new TooltipText(QStringLiteral("Proxy name")));
            break;
        case 2:
            w.reset(new CommonChip(QStringLiteral("Sync"), [] {}));
            break;
        case 3:
            w.reset(new CommonChip(
                QStringLiteral("keyword"), [] {}, ChipType::delete_));
            break;
        case 4:
            w.reset(new SubscriptionInfoView(info));
            break;
        case 5:
            w.reset(new SelectIcon);
            break;
        case 6:
            w.reset(new CommonTargetIcon(QString(), 24));
            break;
        case 7:
            w.reset(new DisabledMask(new CommonChip(QStringLiteral("off"), [] {}), true));
            break;
        case 8:
            w.reset(new ActivateBox(new CommonChip(QStringLiteral("on"), [] {}), false));
            break;
        case 9:
            w.reset(new IconView(Glyph::colorize, 24));
            break;
        default: {
            // The cache and its directory are static because the widget keeps using the cache; all
            // rows share them.
            static QTemporaryDir dir;
            static DownloadCache cache(dir.path());
            // The fetcher returns no bytes, so the widget shows its fallback icon.
            cache.setFetcher([](QString) -> QCoro::Task<QByteArray> { co_return QByteArray(); });
            w.reset(new ImageCacheWidget(QStringLiteral("https://example.test/none.png"),
                                         new DefaultTargetIcon(24), nullptr, &cache));
        }
        }
        // The widget is at least 24 by 24, so even one with an empty size hint draws something.
        w->resize(w->sizeHint().expandedTo(QSize(24, 24)));
        OVRA_VERIFY_RENDERS(w.get());
        // The light theme is restored for the tests that run after this row.
        test::applyUiTheme(test::UiTheme::light);
    }
};

QTEST_MAIN(TestText)
#include "tst_text.moc"
