/*
 * Tests ProvidersViewModel over the ProxiesFixture fakes. The fake core answers provider updates
 * and side-loads from tables the test fills in, and the fake UI records messages and notifiers.
 * Each test puts providers into the store with setProviders and runs a view-model coroutine to
 * completion with awaitTask. It then checks the core requests, the user-facing text, the stored
 * provider fields and, for side-loads, the files under the view model's home directory. The
 * refusal cases lay out real files and symbolic links and verify that none of them is touched.
 */
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include "support/proxies_fakes.h"

#include "app/group_selection.h"
#include "l10n/app_localizations.h"
#include "viewmodel/shared_state.h"
#include "viewmodel/view_model_context.h"
#include "viewmodel/proxies/providers_view_model.h"

using namespace ovra;
using namespace ovra::test;

namespace {

// The defaults make a proxy provider fetched over HTTP with a count of 1 and a fixed update time,
// so each test varies only what it checks.
ExternalProvider provider(const QString &name, const QString &type = QStringLiteral("Proxy"),
                          const QString &vehicle = QStringLiteral("HTTP"))
{
    ExternalProvider p;
    p.name = name;
    p.type = type;
    p.vehicleType = vehicle;
    p.count = 1;
    p.updateAt = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    return p;
}

// shared is declared before vm, so it is built first and vm receives a context over the fixture's
// state.
struct ProvidersFixture : ProxiesFixture
{
    SharedState shared{*state};
    ProvidersViewModel vm{shared.context()};

    QString home() const { return vm.homeDir(); }
    void setProviders(const QList<ExternalProvider> &list)
    {
        state->appState.providers = list;
        state->notifyChanged();
    }
    // Returns a default ExternalProvider when no name matches, so a check on a missing provider
    // reads default fields.
    ExternalProvider stored(const QString &name) const
    {
        for (const ExternalProvider &p : state->appState.providers)
            if (p.name == name)
                return p;
        return {};
    }
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        // A file that cannot be opened reads as empty, which a comparison against expected content
        // then reports as a mismatch.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void write(const QString &path, const QByteArray &bytes)
    {
        // Parent folders are created first; a failed open records a test failure but returns only
        // from this helper.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

} // namespace

class TstProvidersViewModel : public QObject
{
    Q_OBJECT

private slots:
    // Loads the English strings so that message titles can be compared with appLocalizations
    // texts.
    void initTestCase() { AppLocalizations::load(l10n::Locale{QStringLiteral("en"), std::nullopt, std::nullopt}); }

    void updateAllCollectsFailuresInOneMessage()
    {
        ProvidersFixture f;
        f.setProviders({provider("a"), provider("b"), provider("c", "Rule", "File"),
                        provider("gone")});
        // a and c fail with these texts, b succeeds with a count of 7, and gone is not known to
        // the core at all.
        f.core.updateAnswers = {{"a", "timeout"}, {"c", "bad file"}};
        ExternalProvider fresh = provider("b");
        fresh.count = 7;
        f.core.knownProviders = {{"a", provider("a")}, {"b", fresh}, {"c", provider("c", "Rule", "File")}};
        // Holding the updates lets the test see the store between the start of the updates and
        // their answers.
        f.core.holdUpdates = true;

        auto run = f.vm.updateProviders();
        // Every provider spins while its update runs.
        for (const QString name : {"a", "b", "c", "gone"})
            QVERIFY(f.stored(name).isUpdating);
        f.core.updatesReleased.complete(true);
        awaitTask(std::move(run));

        // All four are requested, the rule provider c and the unknown gone included, so the bulk
        // update here skips none by type or vehicle.
        QCOMPARE(f.core.updateRequests.size(), 4);
        // The two failures are joined into a single message under the tip title, one "name: error"
        // line each; the test does not fix the order of the lines.
        QCOMPARE(f.ui.messages.size(), 1);
        QCOMPARE(f.ui.messages[0].title, appLocalizations.tip());
        const QStringList lines = f.ui.messages[0].text.split(u'\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.contains("a: timeout"));
        QVERIFY(lines.contains("c: bad file"));
        // The others' results are kept; one the core no longer reports stops spinning.
        QCOMPARE(f.stored("b").count, 7);
        QVERIFY(!f.stored("gone").isUpdating);
        for (const QString name : {"a", "b", "c"})
            QVERIFY(!f.stored(name).isUpdating);
    }

    void listFollowsTheProvidersOnly()
    {
        ProvidersFixture f;
        QSignalSpy changed(&f.vm, &ProvidersViewModel::providersChanged);
        // One list write gives one rebuild, with proxy and rule providers landing in separate
        // lists.
        f.setProviders({provider("a"), provider("r", "Rule", "File")});
        QCOMPARE(changed.count(), 1);
        QCOMPARE(f.vm.proxyProviders().size(), 1);
        QCOMPARE(f.vm.ruleProviders().size(), 1);
        // Another field of the store: no rebuild of the rows.
        f.state->appState.sortNum += 1;
        f.state->notifyChanged();
        QCOMPARE(changed.count(), 1);
        // A provider written by the controller (an update's record).
        ExternalProvider a = provider("a");
        a.count = 9;
        f.controller->groupSelection().setProvider(a);
        // The controller's write is waited for with QTRY_COMPARE, which runs the event loop until
        // the second rebuild arrives.
        QTRY_COMPARE(changed.count(), 2);
        QCOMPARE(f.vm.proxyProviders().value(0).count, 9);
    }

    void updateOneShowsTheCoreText()
    {
        ProvidersFixture f;
        f.setProviders({provider("a"), provider("f", "Proxy", "File")});
        // The core refuses a, and its text must reach the message.
        f.core.updateAnswers = {{"a", "refused"}};
        f.core.knownProviders = {{"a", provider("a")}};
        awaitTask(f.vm.updateProvider("a"));
        QCOMPARE(f.ui.messages.size(), 1);
        QVERIFY(f.ui.messages[0].text.contains("refused"));
        QVERIFY(!f.stored("a").isUpdating);
        // A provider not fetched over HTTP is not updated one by one.
        awaitTask(f.vm.updateProvider("f"));
        // Only a was requested: f has a File vehicle, so the single update skips it.
        QCOMPARE(f.core.updateRequests, QStringList{"a"});
    }

    void sideLoadWritesAfterTheCoreAccepts()
    {
        ProvidersFixture f;
        // The target lies under home in the providers folder, where an accepted side-load is
        // expected to write.
        const QString target = f.home() + "/profiles/providers/1/p.yaml";
        ExternalProvider p = provider("p", "Proxy", "File");
        p.path = target;
        f.setProviders({p});
        ExternalProvider loaded = p;
        loaded.count = 3;
        f.core.knownProviders = {{"p", loaded}};
        // Non-ASCII UTF-8 bytes check that the core receives the text decoded as UTF-8 while the
        // file gets the same bytes.
        const QByteArray content = "proxies:\n  - name: \xc3\xa9t\xc3\xa9\n";

        awaitTask(f.vm.sideLoadProvider("p", content));
        QCOMPARE(f.core.sideLoads.size(), 1);
        QCOMPARE(f.core.sideLoads[0].second, QString::fromUtf8(content));
        QCOMPARE(ProvidersFixture::read(target), content);
        // The stored count of 3 comes from the core's record of the provider after the load.
        QCOMPARE(f.stored("p").count, 3);

        // Refused by the core: the file stays as it was.
        f.core.sideLoadAnswers = {{"p", "not a provider file"}};
        // The refused load still counts as a side-load request, yet the file keeps the first
        // content.
        awaitTask(f.vm.sideLoadProvider("p", QByteArray("other")));
        QCOMPARE(ProvidersFixture::read(target), content);
        QVERIFY(f.ui.notifiers.last().contains("not a provider file"));

        // A cancelled pick changes nothing.
        awaitTask(f.vm.sideLoadProvider("p", std::nullopt));
        // Two requests, the accepted one and the refused one; a nullopt pick sends nothing.
        QCOMPARE(f.core.sideLoads.size(), 2);
    }

    void sideLoadRefusals_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // Paths are given relative to home; each message is a fragment the last notifier text must
        // contain.
        QTest::newRow("invalid utf-8") << "profiles/providers/1/p.yaml" << QByteArray("a\xff\xfe")
                                       << "UTF-8";
        // ../outside.yaml resolves to the parent of home, where the test writes the outside file.
        QTest::newRow("outside home") << "../outside.yaml" << QByteArray("x") << "outside";
        QTest::newRow("config") << "config.yaml" << QByteArray("x") << "file of the program";
        QTest::newRow("profile") << "profiles/1.yaml" << QByteArray("x") << "profile";
        // link.yaml is a symbolic link to the outside file, and linked is a link to a folder
        // elsewhere in home, so both rows reach real files through a link.
        QTest::newRow("link") << "profiles/providers/link.yaml" << QByteArray("x") << "link";
        QTest::newRow("linked folder") << "profiles/linked/p.yaml" << QByteArray("x") << "link";
    }

    void sideLoadRefusals()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        ProvidersFixture f;
        const QString home = f.home();
        const QString outside = QFileInfo(home).absolutePath() + "/outside.yaml";
        // Files the refusals must leave untouched.
        const QByteArray before = "before";
        // All five files hold the same bytes, so any write by a refusal shows up in the final
        // comparison.
        for (const QString &file : {home + "/config.yaml", home + "/profiles/1.yaml",
                                    home + "/profiles/providers/1/p.yaml", outside,
                                    home + "/elsewhere/p.yaml"})
            ProvidersFixture::write(file, before);
        QVERIFY(QFile::link(outside, home + "/profiles/providers/link.yaml"));
        QVERIFY(QFile::link(home + "/elsewhere", home + "/profiles/linked"));
        QFile::remove(outside + ".keep");

        ExternalProvider p = provider("p", "Proxy", "File");
        p.path = path;
        f.setProviders({p});
        awaitTask(f.vm.sideLoadProvider("p", bytes));
        // No refusal reaches the core.
        QVERIFY(f.core.sideLoads.isEmpty());
        // On failure, the message lists every notifier text seen.
        QVERIFY2(!f.ui.notifiers.isEmpty() && f.ui.notifiers.last().contains(message),
                 qPrintable(f.ui.notifiers.join(" | ")));
        for (const QString &file : {home + "/config.yaml", home + "/profiles/1.yaml",
                                    home + "/profiles/providers/1/p.yaml", outside,
                                    home + "/elsewhere/p.yaml"})
            QCOMPARE(ProvidersFixture::read(file), before);
        // outside lies beside home rather than in it, so it is removed here by hand.
        QFile::remove(outside);
    }
};

QTEST_GUILESS_MAIN(TstProvidersViewModel)
#include "tst_providers_view_model.moc"
