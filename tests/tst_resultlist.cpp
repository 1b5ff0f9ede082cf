#include "collect/ResultList.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

class TestResultList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void columns();
    void listOperations();
    void batchInsertAndRemoval();
};

static ResultRow row(const QString& no, const QString& nick) {
    ResultRow r;
    r.cells[ResultList::yhid] = no;
    r.cells[ResultList::yhm] = nick;
    return r;
}

void TestResultList::columns() {
    ResultList list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QStringList headers = {"序号", "评价", "用户评论", "淘宝用户名", "信用"};
    const QStringList keys = {"yhid", "pj", "spm", "yhm", "xiny"};
    const QList<int> widths = {1100, 600, 7000, 1440, 600};
    QCOMPARE(list.columnCount(), 5);
    for (int c = 0; c < 5; ++c) {
        QCOMPARE(list.headerData(c, Qt::Horizontal).toString(), headers[c]);
        QCOMPARE(ResultList::SubItemIndex(keys[c]), c);
        QCOMPARE(ResultList::ColumnWidthTwips(c), widths[c]);
    }
    QCOMPARE(ResultList::SubItemIndex(u"YHM"), -1);
}

void TestResultList::listOperations() {
    ResultList list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(list.Count(), 0);
    // Each new row goes on top.
    for (int n = 3; n >= 1; --n) {
        list.Add(1, QString(), QString::number(n));
        list.setSubItems(1, ResultList::SubItemIndex(u"yhm"), QStringLiteral("u%1").arg(n));
    }
    QCOMPARE(list.Count(), 3);
    QCOMPARE(list.item(1).text(), "1");
    QCOMPARE(list.item(3).SubItems(3), "u3");
    QCOMPARE(list.data(list.index(0, 3)).toString(), "u1");
    QVERIFY(!(list.flags(list.index(0, 0)) & Qt::ItemIsEditable));

    list.Remove(2);
    QCOMPARE(list.Count(), 2);
    QCOMPARE(list.item(2).text(), "3");

    list.Clear();
    QCOMPARE(list.Count(), 0);
}

void TestResultList::batchInsertAndRemoval() {
    ResultList list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    list.Add(1, QString(), QStringLiteral("old"));
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    list.insertTop({row("1", "a"), row("2", "b*"), row("3", "c"), row("4", "d**"), row("5", "e")});
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(list.Count(), 6);
    QCOMPARE(list.item(1).text(), "1");
    QCOMPARE(list.item(6).text(), "old");

    list.removeIf([](const ResultRow& r) { return r.SubItems(3).contains(u'*'); });
    QStringList left;
    for (int i = 1; i <= list.Count(); ++i)
        left << list.item(i).text();
    QCOMPARE(left, QStringList({"1", "3", "5", "old"}));
}

QTEST_APPLESS_MAIN(TestResultList)
#include "tst_resultlist.moc"
