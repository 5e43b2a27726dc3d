#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "app/global_state.h"
#include "common/enum_table.h"
#include "fakes/fake_panel.h"
#include "fakes/panel_launch.h"
#include "l10n/app_localizations.h"
#include "support/program_pages.h"
#include "support/test_support.h"
#include "support/ui_test_support.h"
#include "ui/panel/purchase_widgets.h"
#include "ui/shell/page_registry.h"
#include "ui/widgets/scaffold_navigator.h"
#include "ui/widgets/text.h"
#include "ui/widgets/theme.h"
#include "viewmodel/shared_state.h"
#include "viewmodel/view_model_context.h"

// Pages stay alive while the user changes theme and language: every page, form and sheet that
// can be on screen then shows the texts and colours it would show when built anew, and every
// text stays readable against what is painted behind it.

using namespace ovra;
using namespace ovra::test;

namespace {

const l10n::Locale kEnglish{QStringLiteral("en"), std::nullopt, std::nullopt};
const l10n::Locale kJapanese{QStringLiteral("ja"), std::nullopt, std::nullopt};

void switchLanguage(const l10n::Locale &locale)
{
    AppLocalizations::load(locale);
    QCoreApplication::postEvent(qApp, new QEvent(QEvent::LanguageChange));
    QTest::qWait(30);
}

bool shownIn(QWidget *widget, QWidget *root)
{
    return widget->isVisibleTo(root) && widget->isEnabled() && !widget->visibleRegion().isEmpty();
}

// Every text the page shows, in a stable order.
QStringList visibleTexts(QWidget *root)
{
    QStringList texts;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(root))
            continue;
        QString text;
        if (auto *label = qobject_cast<QLabel *>(w))
            text = label->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            text = button->text();
        else if (auto *emoji = qobject_cast<ui::EmojiText *>(w))
            text = emoji->text();
        else if (auto *pill = qobject_cast<ui::Pill *>(w))
            text = pill->text();
        else if (auto *edit = qobject_cast<QLineEdit *>(w))
            text = edit->placeholderText();
        if (!text.isEmpty())
            texts << text;
    }
    texts.sort();
    return texts;
}

// The page's texts once they have stopped changing: its data and a language change may still be
// on their way when a loaded machine runs the test.
QStringList settledTexts(QWidget *root)
{
    QStringList last = visibleTexts(root);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
        QTest::qWait(100);
        QStringList now = visibleTexts(root);
        if (now == last && !now.isEmpty())
            break;
        last = std::move(now);
    }
    return last;
}

double luminance(const QColor &c)
{
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
           0.0722 * channel(c.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

QColor over(const QColor &top, const QColor &below)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + below.redF() * (1 - a),
                            top.greenF() * a + below.greenF() * (1 - a),
                            top.blueF() * a + below.blueF() * (1 - a));
}

// The colour that covers most of the area: what is painted behind a text.
QColor dominant(const QImage &image, const QRect &area)
{
    QHash<QRgb, int> counts;
    const QRect box = area.intersected(image.rect());
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000u];
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    }
    return QColor::fromRgb(best);
}

// The pixel of the area that stands out most from its background: a drawn text's ink.
QColor strongest(const QImage &image, const QRect &area, const QColor &background)
{
    QColor best = background;
    double most = 1;
    const QRect box = area.intersected(image.rect());
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = QColor::fromRgb(image.pixel(x, y));
            const double ratio = contrast(c, background);
            if (ratio > most) {
                most = ratio;
                best = c;
            }
        }
    }
    return best;
}

// A text on screen: what it says, where, its colour and the colour behind it.
struct Ink
{
    QString name;
    QRect at;
    QColor color;
    QColor background;
    bool large = false;
};

QList<Ink> inks(QWidget *root)
{
    const QImage image = root->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QList<Ink> found;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        auto *label = qobject_cast<QLabel *>(w);
        auto *button = qobject_cast<QAbstractButton *>(w);
        const QString text = label ? label->text() : button ? button->text() : QString();
        if (text.trimmed().isEmpty() || !shownIn(w, root))
            continue;
        const QRect at = w->visibleRegion().boundingRect().translated(w->mapTo(root, QPoint()));
        Ink ink;
        ink.name = QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()),
                                                    text.left(40));
        ink.at = at;
        ink.background = dominant(image, at);
        if (label)
            ink.color = over(label->palette().color(label->foregroundRole()), ink.background);
        else
            ink.color = strongest(image, at, ink.background);
        const QFont font = w->font();
        const double px = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96 / 72;
        // 18 pt, or 14 pt bold.
        ink.large = px >= 24 || (font.weight() >= QFont::Bold && px >= 18.66);
        found << ink;
    }
    return found;
}

QString describe(const QColor &c)
{
    return c.name(QColor::HexRgb);
}

} // namespace

class TestLiveThemeLanguage : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ProgramPages> m_pages;

    // The page of a row ("page" or "page>button" for the sheet the button opens, "out/" before
    // it for the program signed out), built now and shown once its data has come.
    QWidget *build(const QString &row)
    {
        const QString page = row.section(QLatin1Char('>'), 0, 0);
        const QString opener = row.section(QLatin1Char('>'), 1);
        QWidget *widget = m_pages->open(page);
        if (!widget || opener.isEmpty())
            return widget;
        auto *button = widget->findChild<QAbstractButton *>(opener);
        if (!button)
            return nullptr;
        button->click();
        QTest::qWait(400);
        ui::Route *sheet = m_pages->navigator().topRoute();
        return sheet && sheet->widget() != widget ? sheet->widget() : nullptr;
    }

    void drop() { m_pages->dropAll(); }

private slots:
    void initTestCase()
    {
        if (!PanelLaunch::coreBuilt())
            QSKIP("the stand-in core is not built");
        AppLocalizations::load(kEnglish);
        m_pages = std::make_unique<ProgramPages>();
    }

    void cleanupTestCase()
    {
        m_pages.reset();
        AppLocalizations::load(kEnglish);
        applyUiTheme(UiTheme::light);
    }

    void cleanup()
    {
        drop();
        AppLocalizations::load(kEnglish);
    }

    void pagesFollowTheLanguage_data() { addPageRows(); }
    void pagesFollowTheLanguage()
    {
        QFETCH(QString, page);
        applyUiTheme(UiTheme::light);
        switchLanguage(kEnglish);
        QWidget *kept = build(page);
        QVERIFY2(kept, qPrintable(page));
        const QStringList english = settledTexts(kept);
        switchLanguage(kJapanese);
        const QStringList switched = settledTexts(kept);
        drop();
        QWidget *fresh = build(page);
        const QStringList japanese = settledTexts(fresh);
        QVERIFY(!japanese.isEmpty());
        QVERIFY2(japanese != english, "the page has no catalogue text to check");
        QCOMPARE(switched, japanese);

        // And back, without losing what it shows.
        drop();
        kept = build(page);
        switchLanguage(kEnglish);
        QCOMPARE(settledTexts(kept), english);
    }

    void pagesFollowTheTheme_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<UiTheme>("from");
        QTest::addColumn<UiTheme>("to");
        const std::pair<UiTheme, UiTheme> changes[] = {{UiTheme::dark, UiTheme::light},
                                                       {UiTheme::light, UiTheme::dark},
                                                       {UiTheme::light, UiTheme::pureBlack}};
        for (const QString &page : pages()) {
            for (const auto &[from, to] : changes) {
                QTest::newRow(qPrintable(page + QLatin1Char(' ') + uiThemeName(from) +
                                         QStringLiteral("→") + uiThemeName(to)))
                    << page << from << to;
            }
        }
    }
    void pagesFollowTheTheme()
    {
        QFETCH(QString, page);
        QFETCH(UiTheme, from);
        QFETCH(UiTheme, to);
        applyUiTheme(from);
        QWidget *kept = build(page);
        QVERIFY2(kept, qPrintable(page));
        applyUiTheme(to);
        QTest::qWait(30);
        const QList<Ink> switched = inks(kept);
        drop();
        QWidget *fresh = build(page);
        const QList<Ink> built = inks(fresh);
        QVERIFY(!built.isEmpty());

        QStringList faults;
        for (const Ink &ink : built) {
            const double least = ink.large ? 3.0 : 4.5;
            const double ratio = contrast(ink.color, ink.background);
            if (ratio < least)
                faults << QStringLiteral("%1: %2 on %3 is %4:1")
                              .arg(ink.name, describe(ink.color), describe(ink.background))
                              .arg(ratio, 0, 'f', 2);
            const auto same = std::find_if(switched.cbegin(), switched.cend(), [&](const Ink &s) {
                return s.name == ink.name && s.at == ink.at;
            });
            if (same == switched.cend())
                faults << QStringLiteral("%1: not shown after the change").arg(ink.name);
            else if (same->color != ink.color)
                faults << QStringLiteral("%1: %2 after the change, %3 when built so")
                              .arg(ink.name, describe(same->color), describe(ink.color));
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));
    }

private:
    static QStringList pages()
    {
        // Every page of the navigation but the one not built yet (its title only).
        QStringList ids;
        for (PageLabel label : enumValues<PageLabel>()) {
            if (label != PageLabel::profiles)
                ids << QString::fromStdString(enumName(label));
        }
        // Sub-pages that stay on a page's stack, the account forms among them.
        ids << QStringLiteral("plans") << QStringLiteral("orders") << QStringLiteral("login")
            << QStringLiteral("register") << QStringLiteral("forgotPassword")
            << QStringLiteral("invite") << QStringLiteral("giftCard") << QStringLiteral("faq")
            << QStringLiteral("userCenter") << QStringLiteral("theme")
            << QStringLiteral("addedRules") << QStringLiteral("scripts")
            // Sheets that stay open over their page.
            << QStringLiteral("referer>inviteReferFriend")
            // Signed out: the plans' sign-in prompt and the sign-in form in the user centre.
            << QStringLiteral("out/purchase") << QStringLiteral("out/userInfo");
        return ids;
    }
    static void addPageRows()
    {
        QTest::addColumn<QString>("page");
        for (const QString &page : pages()) {
            // The dashboard is built anew each time it is shown, so it is never kept in an
            // old language.
            if (page != QLatin1String("dashboard"))
                QTest::newRow(qPrintable(page)) << page;
        }
    }
};

QTEST_MAIN(TestLiveThemeLanguage)
#include "tst_live_theme_language.moc"
