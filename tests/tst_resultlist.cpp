/*
 * Tests ResultList, a read-only item model of result rows with five headed columns whose widths
 * are given in twips. insertTop puts each batch of rows above the rows already there in one step,
 * keeping the batch's order, and clear empties the model with a reset. A QAbstractItemModelTester
 * checks the model's rules on every change.
 */
#include "collect/ResultList.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

class TestResultList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void columns();
    void batchInsertAndClear();
};

// Builds a row with only its number and nickname cells filled.
static ResultRow row(const QString& no, const QString& nick) {
    ResultRow r;
    r.cells[ResultList::Number] = no;
    r.cells[ResultList::Nickname] = nick;
    return r;
}

void TestResultList::columns() {
    ResultList list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QStringList headers = {"序号", "评价", "用户评论", "淘宝用户名", "信用"};
    const QList<int> widths = {1100, 600, 7000, 1440, 600};
    QCOMPARE(list.columnCount(), 5);
    for (int c = 0; c < 5; ++c) {
        QCOMPARE(list.headerData(c, Qt::Horizontal).toString(), headers[c]);
        QCOMPARE(ResultList::columnWidthTwips(c), widths[c]);
    }
}

void TestResultList::batchInsertAndClear() {
    ResultList list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(list.count(), 0);
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    list.insertTop({row("3", "old")});
    list.insertTop({row("1", "a"), row("2", "b*")});
    // Each batch goes on top in one step, keeping its order.
    QCOMPARE(inserted.size(), 2);
    QCOMPARE(list.count(), 3);
    // item() counts from 1 while model indexes count from 0: item(1) is the row that index row 0
    // shows.
    QCOMPARE(list.item(1).number(), "1");
    QCOMPARE(list.item(3).cell(ResultList::Nickname), "old");
    QCOMPARE(list.data(list.index(1, ResultList::Nickname)).toString(), "b*");
    QVERIFY(!(list.flags(list.index(0, 0)) & Qt::ItemIsEditable));

    QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
    list.clear();
    QCOMPARE(list.count(), 0);
    // clear signals a single model reset rather than removing rows.
    QCOMPARE(reset.size(), 1);
}

QTEST_APPLESS_MAIN(TestResultList)
#include "tst_resultlist.moc"
