#include <QAbstractButton>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

#include "support/navigator_window.h"
#include "support/ui_test_support.h"
#include "viewmodel/support/proxies_fakes.h"

#include "l10n/app_localizations.h"
#include "state/derived_notifiers.h"
#include "state/notifiers.h"
#include "ui/proxies/providers_view.h"
#include "ui/proxies/proxies_items_view.h"
#include "ui/proxies/proxies_page.h"
#include "ui/proxies/proxies_setting.h"
#include "ui/proxies/proxies_tab_view.h"
#include "ui/proxies/proxy_card_delegate.h"
#include "ui/widgets/icon.h"
#include "ui/widgets/scaffold.h"
#include "ui/widgets/target_icon_cache.h"
#include "viewmodel/proxies/providers_view_model.h"
#include "viewmodel/proxies/proxies_view_model.h"

using namespace ovra;
using namespace ovra::test;
using namespace ovra::ui;

namespace {

struct PageFixture : ProxiesFixture
{
    Notifiers notifiers{*state};
    DerivedNotifiers derived{*state, notifiers.runtime, notifiers.settings};
    NavigatorWindow window{900, 700};
    ProxiesPage *page = nullptr;

    explicit PageFixture(QList<Group> groups = {})
    {
        state->appState.viewSize = QSizeF(500, 700); // 2 columns
        core.groups = groups;
        state->appState.groups = groups;
        state->notifyChanged();
        page = new ProxiesPage(*state, notifiers, derived, window.home);
        page->resize(900, 700);
        page->show();
    }
    ProxiesViewModel *vm() const { return page->viewModel(); }
    void setStyle(ProxiesType type)
    {
        vm()->updateStyle([type](ProxiesStyle s) {
            s.type = type;
            return s;
        });
    }
};

QList<Group> twoGroups(int firstCount = 5)
{
    QStringList names;
    for (int i = 0; i < firstCount; ++i)
        names << QStringLiteral("a%1").arg(i);
    return {makeGroup("A", GroupType::Selector, names),
            makeGroup("B", GroupType::Selector, {"b0"})};
}

// Types into the page's search field as a user does (replacing what is there).
void search(ProxiesPage *page, const QString &text)
{
    if (!page->scaffold()->isSearching())
        page->scaffold()->enterSearching();
    QLineEdit *field = page->scaffold()->searchField();
    field->selectAll();
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        QTest::keyClicks(field, text);
}

// Pixels of the list's header of `group` that are (nearly) pure red.
int redPixelsInHeader(ProxiesItemsView *list, int group)
{
    const QImage image = list->viewport()->grab().toImage();
    const QRect area = list->headerRect(group).toAlignedRect() & image.rect();
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += c.red() > 230 && c.green() < 30 && c.blue() < 30;
        }
    return count;
}

void click(ProxiesItemsView *view, const QRectF &rect)
{
    const QPoint at = rect.center().toPoint();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

class TstProxiesPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        AppLocalizations::load(l10n::Locale{QStringLiteral("en"), std::nullopt, std::nullopt});
        applyUiTheme(UiTheme::light);
    }

    void tabViewFollowsTheGroups()
    {
        PageFixture f(twoGroups());
        ProxiesTabView *tabs = f.page->tabView();
        QCOMPARE(tabs->strip()->tabs(), (QStringList{"A", "B"}));
        // The first tab's group becomes current once the change settles.
        QTRY_COMPARE(f.vm()->currentGroupName(), std::optional<QString>("A"));

        // Pressing a card chooses the proxy; its delay area tests it.
        ProxiesItemsView *grid = tabs->grid();
        click(grid, grid->cardRect(0, 1));
        QCOMPARE(*f.state->config.profiles[0].selectedMap.find("A"), QStringLiteral("a1"));
        f.core.holdDelays = true;
        const QRectF card = grid->cardRect(0, 2);
        ProxyCardDelegate delegate;
        click(grid, delegate.delayRect(card));
        QCOMPARE(f.delay("a2", "https://app.test/204"), std::optional<int>(0));
        f.core.releaseDelays();
        QTRY_COMPARE(f.delay("a2", "https://app.test/204"), std::optional<int>(42));

        // A search that leaves only B: B is the tab and the current group.
        search(f.page, "b");
        QCOMPARE(tabs->strip()->tabs(), QStringList{"B"});
        QTRY_COMPARE(f.vm()->currentGroupName(), std::optional<QString>("B"));
        search(f.page, "zz");
        QVERIFY(tabs->isEmpty());
        OVRA_VERIFY_RENDERS(f.page);
    }

    void floatingButtonTestsTheCurrentGroupOnce()
    {
        PageFixture f(twoGroups(3));
        QTRY_COMPARE(f.vm()->currentGroupName(), std::optional<QString>("A"));
        f.core.holdDelays = true;
        f.core.failingDelays = {"a0", "a1", "a2"};
        DelayTestButton *fab = f.page->testButton();
        fab->click();
        fab->click();
        QCOMPARE(f.core.delayRequests.size(), 3);
        QVERIFY(fab->isRunning());
        f.core.releaseDelays();
        QTRY_VERIFY(!fab->isRunning());
        QCOMPARE(f.delay("a1", "https://app.test/204"), std::optional<int>(-1));
        QCOMPARE(f.state->appState.sortNum, 1);
    }

    void typeSwitchAndMenu()
    {
        PageFixture f(twoGroups());
        QVERIFY(f.page->adjustButton()->isVisible());
        QVERIFY(f.page->testButton()->isVisible());
        f.setStyle(ProxiesType::list);
        QVERIFY(!f.page->adjustButton()->isVisible());
        QVERIFY(!f.page->testButton()->isVisible());
        QVERIFY(f.page->listView()->isVisible());
        f.setStyle(ProxiesType::tab);
        QVERIFY(f.page->adjustButton()->isVisible());

        QCOMPARE(f.page->menuEntries(), QStringList{appLocalizations.settings()});
        ExternalProvider provider;
        provider.name = "p";
        provider.type = "Proxy";
        f.notifiers.runtime.providers.setValue({provider});
        QCOMPARE(f.page->menuEntries(),
                 (QStringList{appLocalizations.settings(), appLocalizations.providers()}));

        // Leaving the page closes the search and shows every group again.
        f.notifiers.runtime.currentPageLabel.setValue(QStringLiteral("proxies"));
        search(f.page, "b");
        QCOMPARE(f.vm()->model()->groupCount(), 1);
        f.notifiers.runtime.currentPageLabel.setValue(QStringLiteral("dashboard"));
        QVERIFY(!f.page->scaffold()->isSearching());
        QCOMPARE(f.vm()->model()->groupCount(), 2);
    }

    void listGeometryAndPinnedHeader()
    {
        QList<Group> groups = twoGroups(5);
        for (int i = 1; i < 40; ++i)
            groups[1].all.push_back(Proxy{QStringLiteral("b%1").arg(i), "Vmess", std::nullopt});
        PageFixture f(groups);
        f.setStyle(ProxiesType::list);
        f.vm()->setTextHeights(TextHeights{20, 16, 14, 22});
        f.vm()->updateStyle([](ProxiesStyle s) {
            s.cardType = ProxyCardType::shrink;
            return s;
        });
        f.vm()->toggleUnfold("A");
        ProxiesItemsView *list = f.page->listView();
        const double H = 68, C = 84;
        QCOMPARE(list->headerOffsets(), (std::vector<double>{0, H + 3 * C + 32}));

        const double next = H + 3 * C + 32;
        QCOMPARE(list->pinnedStateFor(0), (PinnedHeaderState{0, 0}));
        QCOMPARE(list->pinnedStateFor(next - 1), (PinnedHeaderState{H + 7, 0}));
        QCOMPARE(list->pinnedStateFor(next), (PinnedHeaderState{0, 1}));
        QCOMPARE(list->pinnedStateFor(-5), (PinnedHeaderState{0, -1}));

        // Scrolled into B, then a search leaves only A: the pinned header follows at once.
        f.vm()->toggleUnfold("B");
        list->jumpTo(next + 10);
        QCOMPARE(list->pinnedState().currentIndex, 1);
        f.vm()->setQuery("a");
        QCOMPARE(f.vm()->model()->groupCount(), 1);
        QCOMPARE(list->pinnedState().currentIndex, 0);

        // The header's fold button folds A.
        f.vm()->setQuery(QString());
        list->jumpTo(0);
        ProxiesItemsView::Hit hit = list->hitAt(list->headerRect(0).topRight() + QPointF(-20, 30));
        QCOMPARE(hit.kind, ProxiesItemsView::Hit::headerExpand);
        list->activate(hit);
        QVERIFY(!f.vm()->isUnfolded("A"));
        QCOMPARE(list->headerOffsets().at(1), H + 8);
    }

    void groupIconsFromDataAndUrls()
    {
        QImage red(8, 8, QImage::Format_ARGB32);
        red.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
        QList<Group> groups;
        for (const char *name : {"data", "url", "failing", "none", "junk"})
            groups << makeGroup(QString::fromLatin1(name), GroupType::Selector, {"p"});
        groups[0].icon =
            QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
        groups[1].icon = QStringLiteral("https://icons.test/red.png");
        groups[2].icon = QStringLiteral("https://icons.test/missing.png");
        groups[4].icon = QStringLiteral("data:image/png;base64,") +
                         QString::fromLatin1(QByteArray("no picture").toBase64());
        PageFixture f(groups);
        f.setStyle(ProxiesType::list);
        ProxiesItemsView *list = f.page->listView();

        QTemporaryDir dir;
        DownloadCache cache(dir.path());
        QStringList fetched;
        cache.setFetcher([&](QString url) -> QCoro::Task<QByteArray> {
            fetched << url;
            if (url.endsWith(QStringLiteral("missing.png")))
                throw std::runtime_error("404");
            co_return png;
        });
        list->iconCache()->setDownloadCache(&cache);
        for (const ProxiesIconStyle style : {ProxiesIconStyle::standard, ProxiesIconStyle::icon}) {
            f.vm()->updateStyle([style](ProxiesStyle s) {
                s.iconStyle = style;
                return s;
            });
            QVERIFY(redPixelsInHeader(list, 0) > 20);
            QTRY_VERIFY(redPixelsInHeader(list, 1) > 20);
            for (int plain : {2, 3, 4})
                QCOMPARE(redPixelsInHeader(list, plain), 0);
        }
        // Each URL is asked for once however often the headers are painted; the downloaded one
        // is kept in the cache.
        QCOMPARE(fetched,
                 (QStringList{"https://icons.test/red.png", "https://icons.test/missing.png"}));
        QVERIFY(cache.lookup(QStringLiteral("https://icons.test/red.png")).has_value());
        f.vm()->updateStyle([](ProxiesStyle s) {
            s.iconStyle = ProxiesIconStyle::none;
            return s;
        });
        QCOMPARE(redPixelsInHeader(list, 0), 0);
    }

    void settingsSheetSections()
    {
        PageFixture f;
        ProxiesSetting sheet(f.vm());
        QCOMPARE(sheet.sectionTitles().size(), 4);
        f.setStyle(ProxiesType::list);
        QCOMPARE(sheet.sectionTitles().size(), 5);
        QCOMPARE(sheet.sectionTitles().last(), appLocalizations.iconStyle());
        f.setStyle(ProxiesType::tab);
        QCOMPARE(sheet.sectionTitles().size(), 4);
    }

    void delayTexts_data()
    {
        QTest::addColumn<int>("delay");
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("color");
        QTest::newRow("fast") << 599 << "599 ms" << 0xFF4CAF50u;
        QTest::newRow("slow") << 600 << "600 ms" << 0xFFC57F0Au;
        QTest::newRow("timeout") << -1 << "Timeout" << 0xFFF44336u;
    }

    void delayTexts()
    {
        QFETCH(int, delay);
        QFETCH(QString, text);
        QFETCH(quint32, color);
        QCOMPARE(ProxyCardDelegate::delayText(delay), text);
        QCOMPARE(ProxyCardDelegate::delayColor(delay), QColor::fromRgba(color));
    }
};

QTEST_MAIN(TstProxiesPage)
#include "tst_proxies_page.moc"
