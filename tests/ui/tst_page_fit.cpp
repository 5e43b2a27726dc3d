#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QScopeGuard>
#include <QTest>

#include <memory>

#include "app/global_state.h"
#include "common/enum_table.h"
#include "fakes/fake_panel.h"
#include "fakes/panel_launch.h"
#include "l10n/app_localizations.h"
#include "support/program_pages.h"
#include "support/test_support.h"
#include "support/ui_test_support.h"
#include "ui/shell/page_registry.h"
#include "ui/widgets/scaffold.h"
#include "ui/widgets/scaffold_navigator.h"
#include "ui/widgets/theme.h"
#include "viewmodel/shared_state.h"
#include "viewmodel/view_model_context.h"

// Every page fits the window from its narrowest width up: nothing of it lies beyond the page's
// sides, no text is cut by a box narrower than it, and a floating button leaves room below the
// content it floats over.

using namespace ovra;
using namespace ovra::test;

namespace {

// The narrowest window, then narrow, medium and wide; as low as a main page of the lowest
// window is (its title bar and the bottom bar take the rest), where content runs under a
// floating button.
constexpr int kFitWidths[] = {380, 420, 680, 1200};
constexpr int kFitHeight = 300;

const l10n::Locale kFitEnglish{QStringLiteral("en"), std::nullopt, std::nullopt};

QString fitName(QWidget *w)
{
    QString text;
    if (auto *label = qobject_cast<QLabel *>(w))
        text = label->text();
    else if (auto *button = qobject_cast<QAbstractButton *>(w))
        text = button->text().isEmpty() ? button->accessibleName() : button->text();
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        name += QLatin1Char('#') + w->objectName();
    if (!text.isEmpty())
        name += QStringLiteral(" \"%1\"").arg(text.left(30));
    return name;
}

// Whether `w` lies in a scroll area that scrolls sideways (a row of tabs or chips): such an
// area shows its content a part at a time, and only the area itself must fit.
bool inSidewaysScroll(QWidget *w, QWidget *page)
{
    for (QWidget *up = w->parentWidget(); up && up != page; up = up->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(up->parentWidget());
        if (area && area->viewport() == up &&
            area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
            return true;
    }
    return false;
}

QRect placedIn(QWidget *w, QWidget *page)
{
    return {w->mapTo(page, QPoint(0, 0)), w->size()};
}

bool beyondSides(QWidget *w, QWidget *page)
{
    const QRect at = placedIn(w, page);
    return at.left() < 0 || at.right() >= page->width();
}

// What of the page does not fit its width: of widgets beyond its sides, the outermost ones.
QStringList overflowOf(QWidget *page)
{
    QStringList faults;
    for (QWidget *w : page->findChildren<QWidget *>()) {
        if (w->isWindow() || !w->isVisibleTo(page) || w->size().isEmpty())
            continue;
        if (inSidewaysScroll(w, page))
            continue;
        const QRect at = placedIn(w, page);
        QWidget *parent = w->parentWidget();
        if (beyondSides(w, page) && (parent == page || !beyondSides(parent, page)))
            faults << QStringLiteral("%1 spans %2..%3")
                          .arg(fitName(w))
                          .arg(at.left())
                          .arg(at.right() + 1);
        // A one-line label narrower or lower than its text shows only a part of it.
        auto *label = qobject_cast<QLabel *>(w);
        if (label && !label->wordWrap() && !label->text().isEmpty()) {
            const QSize needs = label->minimumSizeHint();
            if (needs.width() > label->width() || needs.height() > label->height())
                faults << QStringLiteral("%1 cut: %2x%3 of %4x%5")
                              .arg(fitName(w))
                              .arg(label->width())
                              .arg(label->height())
                              .arg(needs.width())
                              .arg(needs.height());
        }
    }
    return faults;
}

// What a floating button covers of the content it floats over, with that content scrolled to
// its end: there must be room below the last of it.
QStringList coveredByFloatingButton(QWidget *page)
{
    QStringList faults;
    for (auto *scaffold : page->findChildren<ui::CommonScaffold *>()) {
        QWidget *fab = scaffold->floatingActionButton();
        if (!fab || !fab->isVisibleTo(page) || !scaffold->isVisibleTo(page))
            continue;
        const QRect button = placedIn(fab, page);
        for (auto *area : scaffold->findChildren<QScrollArea *>()) {
            if (!area->widget() || !area->isVisibleTo(page) ||
                !placedIn(area->viewport(), page).intersects(button))
                continue;
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
            QApplication::processEvents();
            QWidget *content = area->widget();
            const auto under = [&](QWidget *w) {
                return w != content && placedIn(w, page).intersects(button);
            };
            // The outermost of what lies under it.
            for (QWidget *w : content->findChildren<QWidget *>()) {
                if (w->isVisibleTo(content) && !w->size().isEmpty() && under(w) &&
                    !under(w->parentWidget()))
                    faults << QStringLiteral("%1 under the floating button").arg(fitName(w));
            }
            area->verticalScrollBar()->setValue(0);
        }
    }
    return faults;
}

// Clicks what `name` (wildcards allowed) names in `root`: a button, or any widget.
bool clickNamedOn(QWidget *root, const QString &name)
{
    const QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression(name));
    for (QWidget *w : root->findChildren<QWidget *>(pattern)) {
        if (!w->isVisibleTo(root) || !w->isEnabled())
            continue;
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            button->click();
        else
            QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        return true;
    }
    return false;
}

} // namespace

class TestPageFit : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ProgramPages> m_pages;

    // The page of a row, shown at the navigator's width: "page", then ">name" for each control
    // to press on what is on top after it ("purchase>choosePlan" is the plan's detail page);
    // "out/" before it for the program signed out.
    QWidget *build(const QString &row)
    {
        const QStringList steps = row.split(QLatin1Char('>'));
        if (!m_pages->open(steps.first()))
            return nullptr;
        ui::Navigator &nav = m_pages->navigator();
        for (const QString &step : steps.mid(1)) {
            QWidget *top = nav.topRoute()->widget();
            // The control may wait for the panel's answer.
            if (!QTest::qWaitFor([&] { return clickNamedOn(top, step); }, 10000)) {
                qWarning() << "nothing to press named" << step << "on" << top;
                return nullptr;
            }
            QTest::qWait(400);
        }
        return nav.topRoute()->widget();
    }

    void drop() { m_pages->dropAll(); }

private slots:
    void initTestCase()
    {
        if (!PanelLaunch::coreBuilt())
            QSKIP("the stand-in core is not built");
        AppLocalizations::load(kFitEnglish);
        applyUiTheme(UiTheme::light);
        m_pages = std::make_unique<ProgramPages>();
        m_pages->navigator().resize(1200, kFitHeight);
    }

    void cleanupTestCase() { m_pages.reset(); }

    void cleanup() { drop(); }

    void pagesFitEveryWidth_data()
    {
        QTest::addColumn<QString>("page");
        for (PageLabel label : enumValues<PageLabel>()) {
            const QString name = QString::fromStdString(enumName(label));
            QTest::newRow(qPrintable(name)) << name;
        }
        for (const QString &id : m_pages->registry().subPageIds()) {
            // The support chat shows in the web view's own window; the plan and the payment
            // take the plan chosen (below).
            if (id != QLatin1String("chat") && id != QLatin1String("planDetail") &&
                id != QLatin1String("payment"))
                QTest::newRow(qPrintable(id)) << id;
        }
        const char *more[] = {
            // A plan's detail and its payment, reached as the user reaches them.
            "purchase>choosePlan",
            "purchase>choosePlan>period_*_price>buyNow",
            // Open parts: the account card's switches, the top-up form, an answer.
            "userInfo>userCenterHeaderButton>userCenterDepositTile",
            "faq>faqQuestion",
            // Signed out: the sign-in prompts.
            "out/purchase",
            "out/userInfo",
            "out/referer",
        };
        for (const char *row : more)
            QTest::newRow(row) << QString::fromLatin1(row);
    }
    void pagesFitEveryWidth()
    {
        QFETCH(QString, page);
        QStringList faults;
        for (int width : kFitWidths) {
            m_pages->navigator().resize(width, kFitHeight);
            QWidget *shown = build(page);
            QVERIFY2(shown, qPrintable(page));
            QTest::qWait(50);
            for (const QString &fault : overflowOf(shown) + coveredByFloatingButton(shown))
                faults << QStringLiteral("%1 px: %2").arg(width).arg(fault);
            drop();
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The user centre's links keep each label on one line in every language: side by side
    // where they fit, one under the other where they do not.
    void userCentreLinksKeepTheirLabelsWhole()
    {
        const auto english = qScopeGuard([] { AppLocalizations::load(kFitEnglish); });
        QStringList faults;
        for (const char *language : {"en", "ja", "ru", "zh"}) {
            AppLocalizations::load(
                l10n::Locale{QString::fromLatin1(language), std::nullopt, std::nullopt});
            for (int width : kFitWidths) {
                m_pages->navigator().resize(width, kFitHeight);
                QWidget *shown = build(QStringLiteral("userInfo"));
                QVERIFY(shown);
                QTest::qWait(50);
                auto *links = shown->findChild<QWidget *>(QStringLiteral("userCenterLinks"));
                QVERIFY(links);
                const QList<QLabel *> labels = links->findChildren<QLabel *>();
                QVERIFY(!labels.isEmpty());
                for (QLabel *label : labels) {
                    const int needs = label->fontMetrics().horizontalAdvance(label->text());
                    if (needs > label->contentsRect().width())
                        faults << QStringLiteral("%1 at %2 px: \"%3\" %4 of %5 wide")
                                      .arg(QString::fromLatin1(language))
                                      .arg(width)
                                      .arg(label->text())
                                      .arg(label->contentsRect().width())
                                      .arg(needs);
                }
                drop();
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestPageFit)
#include "tst_page_fit.moc"
