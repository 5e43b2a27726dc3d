#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTextEdit>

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
        else if (auto *box = qobject_cast<QPlainTextEdit *>(w))
            text = box->toPlainText();
        else if (auto *box = qobject_cast<QTextEdit *>(w))
            text = box->toPlainText();
        if (!text.isEmpty())
            texts << text;
        // What tool tips and assistive tools say of it.
        if (!w->toolTip().isEmpty())
            texts << QStringLiteral("tip: ") + w->toolTip();
        if (!w->accessibleName().isEmpty())
            texts << QStringLiteral("name: ") + w->accessibleName();
    }
    // Numbers may differ between two builds (each payment opens a new order); the words around
    // them may not.
    static const QRegularExpression number(QStringLiteral("\\d+"));
    for (QString &text : texts)
        text.replace(number, QStringLiteral("#"));
    texts.sort();
    return texts;
}

// What differs between two lists of texts, for the failure message.
QString difference(const QStringList &shown, const QStringList &expected)
{
    QStringList out;
    for (const QString &text : shown)
        if (!expected.contains(text))
            out << QStringLiteral("  shown, not expected: ") + text;
    for (const QString &text : expected)
        if (!shown.contains(text))
            out << QStringLiteral("  expected, not shown: ") + text;
    if (out.isEmpty())
        out << QStringLiteral("  the same texts, a different number of times");
    return out.join(QLatin1Char('\n'));
}

// The page's texts once they have stopped changing for a few looks in a row: its data and a
// language change may still be on their way when a loaded machine runs the test.
QStringList settledTexts(QWidget *root)
{
    QStringList last = visibleTexts(root);
    QElapsedTimer timer;
    timer.start();
    int quiet = 0;
    while (timer.elapsed() < 10000 && quiet < 3) {
        QTest::qWait(80);
        QStringList now = visibleTexts(root);
        quiet = now == last && !now.isEmpty() ? quiet + 1 : 0;
        last = std::move(now);
    }
    return last;
}

double luminance(const QColor &c)
{
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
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

// The colour that covers most of the area: what is painted behind a text. Read at every
// `step`th pixel of each row and column.
QColor dominant(const QImage &image, const QRect &area, int step = 1)
{
    QHash<QRgb, int> counts;
    const QRect box = area.intersected(image.rect());
    for (int y = box.top(); y <= box.bottom(); y += step)
        for (int x = box.left(); x <= box.right(); x += step)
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

// The same for a large area, read at up to about 4000 points spread over it.
QColor sampledDominant(const QImage &image, const QRect &area)
{
    const QRect box = area.intersected(image.rect());
    return dominant(image, box,
                    std::max(1, int(std::sqrt(double(box.width()) * box.height() / 4000))));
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
    // The widget's class, then with its text for the messages.
    QString kind;
    QString name;
    QRect at;
    QColor color;
    QColor background;
    bool large = false;
};

// A widget on screen and the colour that fills most of it: its background, or what shows
// through it.
struct Patch
{
    QString name;
    QRect at;
    QColor color;
};

// What a page shows: its texts and its widgets' backgrounds.
struct Shot
{
    QList<Ink> inks;
    QList<Patch> patches;
};

Shot shoot(QWidget *root)
{
    const QImage image = root->grab().toImage().convertToFormat(QImage::Format_RGB32);
    Shot shot;
    QList<Ink> &found = shot.inks;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (shownIn(w, root)) {
            const QRect at = w->visibleRegion().boundingRect().translated(w->mapTo(root, QPoint()));
            // Lines and dividers too: a widget one pixel high is all line.
            if (at.width() * at.height() >= 16) {
                shot.patches << Patch{
                    QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()),
                                                w->objectName()),
                    at, sampledDominant(image, at)};
            }
        }
        auto *label = qobject_cast<QLabel *>(w);
        auto *button = qobject_cast<QAbstractButton *>(w);
        const QString text = label ? label->text() : button ? button->text() : QString();
        if (text.trimmed().isEmpty() || !shownIn(w, root))
            continue;
        const QRect at = w->visibleRegion().boundingRect().translated(w->mapTo(root, QPoint()));
        Ink ink;
        ink.kind = QString::fromLatin1(w->metaObject()->className());
        ink.name = QStringLiteral("%1 \"%2\"")
                       .arg(QString::fromLatin1(w->metaObject()->className()), text.left(40));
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
    return shot;
}

QString describe(const QColor &c)
{
    return c.name(QColor::HexRgb);
}

// The control of `root` an object name (wildcards allowed, "#n" after it for the n-th from 0)
// names: one shown and enabled, else a button of that name folded away in a closed part (a
// click reaches it still).
QWidget *namedOn(QWidget *root, QString name)
{
    int nth = 0;
    if (const qsizetype hash = name.indexOf(QLatin1Char('#')); hash >= 0) {
        nth = name.mid(hash + 1).toInt();
        name.truncate(hash);
    }
    const QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression(name));
    const QList<QWidget *> named = root->findChildren<QWidget *>(pattern);
    int seen = 0;
    for (QWidget *w : named) {
        if (w->isVisibleTo(root) && w->isEnabled() && seen++ == nth)
            return w;
    }
    seen = 0;
    for (QWidget *w : named) {
        if (qobject_cast<QAbstractButton *>(w) && w->isEnabled() && seen++ == nth)
            return w;
    }
    return nullptr;
}

// One step of a row on what is on top: "name" presses the control, "name=text" types the text
// into the field, "name+menu" asks for its context menu (a secondary click).
bool runStep(QWidget *root, const QString &step)
{
    const qsizetype typed = step.indexOf(QLatin1Char('='));
    const bool menu = step.endsWith(QLatin1String("+menu"));
    const QString name = typed >= 0 ? step.left(typed)
                         : menu     ? step.chopped(int(qstrlen("+menu")))
                                    : step;
    QWidget *w = namedOn(root, name);
    if (!w)
        return false;
    if (typed >= 0) {
        auto *field = qobject_cast<QLineEdit *>(w);
        if (!field)
            field = w->findChild<QLineEdit *>();
        if (!field)
            return false;
        field->setText(step.mid(typed + 1));
    } else if (menu) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, w->rect().center(),
                                w->mapToGlobal(w->rect().center()));
        QCoreApplication::sendEvent(w, &event);
    } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
        button->click();
    } else {
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    return true;
}

// Where a page kept through a theme change shows other colours than the page built in the new
// theme: its texts, then every surface, card and line, with or without a text on it. Texts are
// found by place, since a number in them may differ between two builds.
QStringList changeFaults(const Shot &kept, const Shot &fresh)
{
    QStringList faults;
    for (const Ink &ink : fresh.inks) {
        const auto same = std::find_if(kept.inks.cbegin(), kept.inks.cend(), [&](const Ink &s) {
            return s.kind == ink.kind && s.at == ink.at;
        });
        if (same == kept.inks.cend())
            faults << QStringLiteral("%1: not shown after the change").arg(ink.name);
        else if (same->color != ink.color)
            faults << QStringLiteral("%1: %2 after the change, %3 when built so")
                          .arg(ink.name, describe(same->color), describe(ink.color));
        else if (same->background != ink.background)
            faults << QStringLiteral("%1: on %2 after the change, on %3 when built so")
                          .arg(ink.name, describe(same->background), describe(ink.background));
    }
    // Where a widget is not found in the same place the texts above tell of it.
    for (const Patch &patch : fresh.patches) {
        std::optional<QColor> after;
        bool same = false;
        for (const Patch &s : kept.patches) {
            if (s.name == patch.name && s.at == patch.at) {
                after = s.color;
                same = same || s.color == patch.color;
            }
        }
        if (after && !same)
            faults << QStringLiteral("%1 at %2,%3 %4x%5: filled %6 after the change, %7 when "
                                     "built so")
                          .arg(patch.name)
                          .arg(patch.at.x())
                          .arg(patch.at.y())
                          .arg(patch.at.width())
                          .arg(patch.at.height())
                          .arg(describe(*after), describe(patch.color));
    }
    return faults;
}

} // namespace

class TestLiveThemeLanguage : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ProgramPages> m_pages;

    // What a row shows, built now and shown once its data has come: "page", then ">step" for
    // each step taken on what is on top after it (see runStep), so "page>button" is the sheet,
    // dialog or page the button opens; "out/" before it for the program signed out.
    QWidget *build(const QString &row)
    {
        const QStringList steps = row.split(QLatin1Char('>'));
        QWidget *page = m_pages->open(steps.first(), 0);
        if (!page)
            return nullptr;
        settledTexts(page);
        if (steps.size() == 1)
            return page;
        ui::Navigator &nav = m_pages->navigator();
        ui::Route *pageRoute = nav.topRoute();
        const QStringList taken = steps.mid(1);
        for (qsizetype i = 0; i < taken.size(); ++i) {
            ui::Route *before = nav.topRoute();
            QWidget *top = before->widget();
            // The control may wait for the panel's answer.
            if (!QTest::qWaitFor([&] { return runStep(top, taken[i]); }, 10000)) {
                qWarning() << "no step" << taken[i] << "on" << top;
                return nullptr;
            }
            // The last step opens something over the page and what was on top (a menu it
            // chose from closes), maybe once the panel has answered.
            const auto opened = [&] {
                ui::Route *now = nav.topRoute();
                return now && now != before && now != pageRoute;
            };
            if (i == taken.size() - 1 && !QTest::qWaitFor(opened, 10000)) {
                qWarning() << "nothing opened by" << taken[i];
                return nullptr;
            }
            QTest::qWait(30);
            settledTexts(nav.topRoute()->widget());
        }
        return nav.topRoute()->widget();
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
        const QStringList english = visibleTexts(kept);
        switchLanguage(kJapanese);
        const QStringList switched = settledTexts(kept);
        drop();
        QWidget *fresh = build(page);
        QVERIFY2(fresh, qPrintable(page));
        const QStringList japanese = visibleTexts(fresh);
        QVERIFY(!japanese.isEmpty());
        QVERIFY2(japanese != english, "the page has no catalogue text to check");
        QVERIFY2(switched == japanese, qPrintable(QStringLiteral("after the switch:\n") +
                                                  difference(switched, japanese)));

        // And back, without losing what it shows.
        drop();
        kept = build(page);
        QVERIFY2(kept, qPrintable(page));
        switchLanguage(kEnglish);
        const QStringList back = settledTexts(kept);
        QVERIFY2(back == english,
                 qPrintable(QStringLiteral("back:\n") + difference(back, english)));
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
        // What the page shows when built in the new theme.
        applyUiTheme(to);
        QWidget *fresh = build(page);
        QVERIFY2(fresh, qPrintable(page));
        const Shot freshShot = shoot(fresh);
        QVERIFY(!freshShot.inks.isEmpty());
        QStringList faults;
        for (const Ink &ink : freshShot.inks) {
            const double least = ink.large ? 3.0 : 4.5;
            const double ratio = contrast(ink.color, ink.background);
            if (ratio < least)
                faults << QStringLiteral("%1: %2 on %3 is %4:1")
                              .arg(ink.name, describe(ink.color), describe(ink.background))
                              .arg(ratio, 0, 'f', 2);
        }
        drop();

        // The same page built in the old theme and kept through the change comes to show the
        // same: looked at until it does, since a loaded machine may take a while to paint it.
        applyUiTheme(from);
        QWidget *kept = build(page);
        QVERIFY2(kept, qPrintable(page));
        applyUiTheme(to);
        QStringList stale;
        QTest::qWaitFor(
            [&] {
                stale = changeFaults(shoot(kept), freshShot);
                return stale.isEmpty();
            },
            5000);
        faults << stale;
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
            << QStringLiteral("addedRules")
            << QStringLiteral("scripts")
            // A plan's detail and its payment, reached as the user reaches them.
            << QStringLiteral("purchase>choosePlan")
            << QStringLiteral("purchase>choosePlan>period_*_price>buyNow")
            // Menus, sheets and dialogs that stay open over their page.
            << QStringLiteral("referer>inviteReferFriend")
            << QStringLiteral("referer>inviteQr+menu")
            << QStringLiteral("proxies>proxiesMoreButton")
            << QStringLiteral("proxies>proxiesMoreButton>popupMenuRow#0")
            << QStringLiteral("userCenter>userCenterLogout")
            << QStringLiteral("userCenter>userCenterAutoRenewalHelp")
            << QStringLiteral("giftCard>cardCode=GIFTDEMO>cardRedeem")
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
