/*
 * Tests LogListModel, which mirrors a capped FixedList<Log> into item-model rows, and
 * LogsViewModel, which shows the store's logs through a text filter. The first test syncs a list
 * once, then records the rowsInserted, rowsRemoved and modelReset signals of a second sync. It
 * checks both the exact ranges and that the rows end up equal to the list. The second test feeds
 * lines through the runtime notifiers and reads the filtered shown() model and the unfiltered
 * lines() model.
 */
#include <QtTest>

#include "app/global_state.h"
#include "state/notifiers.h"
#include "viewmodel/logs/log_list_model.h"
#include "viewmodel/logs/logs_view_model.h"

using namespace ovra;

namespace {

Log line(int n, LogLevel level = LogLevel::info)
{
    return Log{level, QStringLiteral("line %1").arg(n), QStringLiteral("2026-01-01 00:00:%1").arg(n)};
}

// Reads the default display data of column 0, which the checks below compare with each log's
// payload.
QStringList payloads(const QAbstractItemModel &model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.index(row, 0).data().toString();
    return out;
}

// The row changes a model reports, as "+first..last", "-first..last" or "reset".
struct Changes
{
    QStringList seen;

    // Entries are recorded in emission order, so a removal followed by an insertion shows as two
    // entries and a reset as one.
    explicit Changes(QAbstractItemModel &model)
    {
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model,
                         [this](const QModelIndex &, int first, int last) {
                             seen << QStringLiteral("+%1..%2").arg(first).arg(last);
                         });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &model,
                         [this](const QModelIndex &, int first, int last) {
                             seen << QStringLiteral("-%1..%2").arg(first).arg(last);
                         });
        QObject::connect(&model, &QAbstractItemModel::modelReset, &model,
                         [this] { seen << QStringLiteral("reset"); });
    }
};

} // namespace

class TestLogListModel : public QObject
{
    Q_OBJECT

private slots:
    void reportsOnlyTheRowsThatChanged_data();
    void reportsOnlyTheRowsThatChanged();
    void followsTheStoreAndFilters();
};

void TestLogListModel::reportsOnlyTheRowsThatChanged_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("added");
    QTest::addColumn<QStringList>("changes");
    // A cap of 5.
    QTest::newRow("below the cap") << 2 << 2 << QStringList{"+2..3"};
    QTest::newRow("up to the cap") << 3 << 2 << QStringList{"+3..4"};
    // Five stored plus two new over a cap of 5: the oldest two, rows 0..1, are removed, and the
    // new lines are appended as rows 3..4 of the remaining five.
    QTest::newRow("past the cap") << 5 << 2 << QStringList{"-0..1", "+3..4"};
    // Five new lines replace all five: a full removal and a full insertion are expected, not a
    // reset.
    QTest::newRow("the whole cap anew") << 5 << 5 << QStringList{"-0..4", "+0..4"};
    // No new lines means no signal at all.
    QTest::newRow("nothing new") << 4 << 0 << QStringList{};
}

void TestLogListModel::reportsOnlyTheRowsThatChanged()
{
    QFETCH(int, before);
    QFETCH(int, added);
    QFETCH(QStringList, changes);
    FixedList<Log> logs(5);
    for (int i = 0; i < before; ++i)
        logs.add(line(i));
    LogListModel model;
    // The first sync fills the model before the recorder is attached, so only the second sync's
    // changes are seen.
    model.sync(logs);
    Changes seen(model);
    for (int i = before; i < before + added; ++i)
        logs.add(line(i));
    model.sync(logs);
    QCOMPARE(seen.seen, changes);
    QCOMPARE(payloads(model), [&logs] {
        QStringList out;
        for (const Log &log : logs.list())
            out << log.payload;
        return out;
    }());
}

void TestLogListModel::followsTheStoreAndFilters()
{
    GlobalState store{GlobalStateServices{}};
    Notifiers notifiers(store);
    SharedState shared(store, &notifiers);
    LogsViewModel model(shared.context());
    notifiers.runtime.logs.addLog(line(1));
    notifiers.runtime.logs.addLog(line(12, LogLevel::error));
    notifiers.runtime.logs.addLog(line(2));
    // Lines appear in arrival order, unfiltered while the query is empty.
    QCOMPARE(payloads(*model.shown()), (QStringList{"line 1", "line 12", "line 2"}));
    QCOMPARE(model.lines()->index(1, 0).data(LogListModel::LevelRole).toString(),
             QStringLiteral("error"));
    model.setQuery(QStringLiteral("LINE 1"));
    QCOMPARE(payloads(*model.shown()), (QStringList{"line 1", "line 12"}));
    // New lines are filtered as they come.
    notifiers.runtime.logs.addLog(line(13));
    notifiers.runtime.logs.addLog(line(3));
    QCOMPARE(payloads(*model.shown()), (QStringList{"line 1", "line 12", "line 13"}));
    model.setQuery(QString());
    // Clearing the query shows all five lines again.
    QCOMPARE(model.shown()->rowCount(), 5);
    // A cleared list empties the view.
    notifiers.runtime.logs.setValue(FixedList<Log>(store.appState.logs.maxLength()));
    QCOMPARE(model.shown()->rowCount(), 0);
}

QTEST_GUILESS_MAIN(TestLogListModel)
#include "tst_log_list_model.moc"
#include "viewmodel/shared_state.h"
