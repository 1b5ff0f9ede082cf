#include "collect/Collection.h"
#include "shell/ResultListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

// One item's collection, and the list that shows it.
class TestCollection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pagesGoOnTopNumberedOverAllPages();
    void idsListedBeforeGo();
    void samePageAgainAddsNothing();
    void lookAlikePages_data();
    void lookAlikePages();
    void storedRatingsAllAdded();
    void clearingKeepsWhatARunNeeds();
    void lastPageAdded();
    void advice_data();
    void advice();
    void listColumns();
    void listShowsNewRowsInOneStep();
};

static Rating rating(const QString& nick, Grade grade = Grade::Good, const QString& id = {}) {
    Rating r;
    r.nickname = nick;
    r.grade = grade;
    r.comment = nick + QStringLiteral("的评论");
    r.id = id;
    return r;
}

// Nicknames and numbers of the listed rows, top first.
static QStringList listed(const Collection& c) {
    QStringList out;
    for (qsizetype row = 0; row < c.rowCount(); ++row)
        out << QStringLiteral("%1 %2").arg(c.rowNumber(row)).arg(c.row(row).nickname);
    return out;
}

void TestCollection::pagesGoOnTopNumberedOverAllPages() {
    Collection c;
    // Anonymous buyers are counted, named and numbered, but not listed.
    QCOMPARE(c.addPage(1, {rating("a"), rating("b***", Grade::Bad), rating("c")}, false).ratings,
             3);
    QCOMPARE(listed(c), QStringList({"1 c", "3 a"}));
    c.addPage(2, {rating("d", Grade::Neutral), rating("e***")}, false);
    // The last page's last rating on top as 1; the rows below move down by the page's ratings.
    QCOMPARE(listed(c), QStringList({"2 d", "3 c", "5 a"}));
    QCOMPARE(c.row(0).page, 2);
    QCOMPARE(c.records(), 5);
    QCOMPARE(QList<qint64>({c.good(), c.neutral(), c.bad()}), QList<qint64>({3, 1, 1}));
    QCOMPARE(c.buyerNames(), "\r\na\r\nb***\r\nc\r\nd\r\ne***");
    QCOMPARE(c.firstPage(), 1);
    QCOMPARE(c.lastPage(), 2);
    // Listed when asked: the anonymous buyer too.
    c.addPage(3, {rating("f***")}, true);
    QCOMPARE(listed(c).first(), "1 f***");
}

void TestCollection::idsListedBeforeGo() {
    // The marketplace shifts its pages while new ratings arrive.
    Collection c;
    c.addPage(1, {rating("a", Grade::Good, "1"), rating("b", Grade::Good, "2")}, true);
    const Collection::Added added = c.addPage(
        2, {rating("b", Grade::Good, "2"), rating("x"), rating("c", Grade::Bad, "3")}, true);
    QCOMPARE(added.ratings, 2);
    QCOMPARE(listed(c), QStringList({"1 c", "2 x", "3 b", "4 a"}));
    QCOMPARE(c.bad(), 1);
    // A page of ratings all listed before adds nothing.
    QCOMPARE(c.addPage(3, {rating("a", Grade::Good, "1")}, true).ratings, 0);
    QCOMPARE(c.lastPage(), 2);
}

void TestCollection::samePageAgainAddsNothing() {
    Collection c;
    c.addPage(1, {rating("a"), rating("b")}, true);
    const Collection::Added again = c.addPage(2, {rating("a"), rating("b")}, true);
    QVERIFY(again.samePageAgain);
    QCOMPARE(again.ratings, 0);
    QCOMPARE(c.records(), 2);
    // Another grade makes another page.
    QCOMPARE(c.addPage(2, {rating("a"), rating("b", Grade::Bad)}, true).ratings, 2);
    // The list emptied in between: the page read last is still known.
    c.clearList();
    QVERIFY(c.addPage(3, {rating("a"), rating("b", Grade::Bad)}, true).samePageAgain);
    QCOMPARE(c.addPage(3, {rating("a")}, true).ratings, 1);
}

void TestCollection::lookAlikePages_data() {
    QTest::addColumn<QString>("otherId");   // the next page's id of the rating, or none
    QTest::addColumn<QString>("otherDate"); // the next page's date of the rating
    QTest::addColumn<bool>("again");
    // Default ratings by anonymous buyers: the same buyer, words and grade on every page.
    QTest::newRow("no ids, the same day") << QString() << "2026-11-10 20:13:05" << true;
    QTest::newRow("no ids, another day") << QString() << "2026-11-09 20:13:05" << false;
    QTest::newRow("no ids, another time") << QString() << "2026-11-10 08:00:00" << false;
    QTest::newRow("other ids") << "2"
                               << "2026-11-10 20:13:05" << false;
}

void TestCollection::lookAlikePages() {
    QFETCH(QString, otherId);
    QFETCH(QString, otherDate);
    QFETCH(bool, again);
    const auto page = [](const QString& id, const QString& date) {
        Rating r = rating(QStringLiteral("t***1"));
        r.comment = QStringLiteral("此用户没有填写评价。");
        r.id = id;
        r.dateText = date;
        Rating second = r;
        if (!id.isEmpty())
            second.id = id + u'0';
        return QList<Rating>{r, second};
    };
    Collection c;
    c.addPage(1,
              page(otherId.isEmpty() ? QString() : QStringLiteral("1"),
                   QStringLiteral("2026-11-10 20:13:05")),
              true);
    const Collection::Added next = c.addPage(2, page(otherId, otherDate), true);
    QCOMPARE(next.samePageAgain, again);
    QCOMPARE(next.ratings, again ? 0 : 2);
}

void TestCollection::storedRatingsAllAdded() {
    // Read back from the library: pages that look alike are all kept, each with its page.
    QList<Rating> stored;
    for (const qint64 page : {1, 2, 2, 3}) {
        Rating r = rating(QStringLiteral("t***1"));
        r.page = page;
        stored.append(r);
    }
    Collection c;
    c.addStored(stored, true);
    QCOMPARE(c.records(), 4);
    QCOMPARE(c.rowCount(), 4);
    QCOMPARE(c.row(0).page, 3);
    QCOMPARE(c.row(3).page, 1);
    QCOMPARE(c.firstPage(), 1);
    QCOMPARE(c.lastPage(), 3);
}

void TestCollection::clearingKeepsWhatARunNeeds() {
    Collection c;
    c.addPage(1, {rating("a", Grade::Good, "1")}, true);
    c.clearList();
    QCOMPARE(c.rowCount(), 0);
    QCOMPARE(c.buyerNames(), "\r\na");
    QCOMPARE(c.good(), 1);
    // Numbers start over with the rows the list shows; a rating listed before still goes.
    c.addPage(2, {rating("a", Grade::Good, "1"), rating("b")}, true);
    QCOMPARE(listed(c), QStringList({"1 b"}));
}

// Nicknames and pages of ratings, in the order given.
static QStringList named(const QList<Rating>& ratings) {
    QStringList out;
    for (const Rating& r : ratings)
        out << QStringLiteral("%1@%2").arg(r.nickname).arg(r.page);
    return out;
}

void TestCollection::lastPageAdded() {
    Collection c;
    QVERIFY(c.lastPageAdded().isEmpty());
    c.addPage(1, {rating("a", Grade::Good, "1"), rating("b***")}, false);
    QCOMPARE(named(c.lastPageAdded()), QStringList({"a@1", "b***@1"}));
    // Only what the page added: a rating listed before is no part of it.
    c.addPage(2, {rating("a", Grade::Good, "1"), rating("c"), rating("d")}, false);
    QCOMPARE(named(c.lastPageAdded()), QStringList({"c@2", "d@2"}));
    // A page that adds nothing leaves the one before as the last added.
    c.addPage(3, {rating("a", Grade::Good, "1")}, false);
    QCOMPARE(named(c.lastPageAdded()), QStringList({"c@2", "d@2"}));
    // Still known once the list was emptied.
    c.clearList();
    QCOMPARE(named(c.lastPageAdded()), QStringList({"c@2", "d@2"}));
    c.addPage(4, {rating("e")}, false);
    QCOMPARE(named(c.lastPageAdded()), QStringList({"e@4"}));
}

void TestCollection::advice_data() {
    QTest::addColumn<qint64>("firstPage");
    QTest::addColumn<bool>("reached");
    QTest::addColumn<bool>("graded");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<QString>("advice");
    QTest::newRow("whole item") << qint64(1) << true << true << true
                                << "购买建议:好评率100.0%,可以放心购买";
    QTest::newRow("not from page 1") << qint64(2) << true << true << false << "";
    QTest::newRow("end not reached") << qint64(1) << false << true << false << "";
    QTest::newRow("no grades") << qint64(1) << true << false << true << "";
}

void TestCollection::advice() {
    QFETCH(qint64, firstPage);
    QFETCH(bool, reached);
    QFETCH(bool, graded);
    QFETCH(bool, whole);
    QFETCH(QString, advice);
    Collection c;
    c.addPage(firstPage, {rating("a", graded ? Grade::Good : Grade::None)}, true);
    c.setLastPageReached(reached);
    QCOMPARE(c.isWhole(), whole);
    QCOMPARE(c.hasGrades(), graded);
    QCOMPARE(c.advice().value_or(QString()), advice);
}

void TestCollection::listColumns() {
    Collection c;
    ResultListModel list(c);
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QStringList headers = {"序号", "评价", "用户评论", "淘宝用户名", "信用"};
    const QList<int> widths = {1100, 600, 7000, 1440, 600};
    QCOMPARE(list.columnCount(), 5);
    for (int column = 0; column < 5; ++column) {
        QCOMPARE(list.headerData(column, Qt::Horizontal).toString(), headers[column]);
        QCOMPARE(ResultListModel::columnWidthTwips(column), widths[column]);
    }
    Rating r = rating("甲", Grade::Neutral);
    r.credit = QStringLiteral("12");
    c.addPage(1, {r}, true);
    QStringList shown;
    for (int column = 0; column < 5; ++column)
        shown << list.data(list.index(0, column)).toString();
    QCOMPARE(shown, QStringList({"1", "中评", "甲的评论", "甲", "12"}));
    QVERIFY(!(list.flags(list.index(0, 0)) & Qt::ItemIsEditable));
}

void TestCollection::listShowsNewRowsInOneStep() {
    Collection c;
    ResultListModel list(c);
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    c.addPage(1, {rating("a"), rating("b")}, true);
    c.addPage(2, {rating("c"), rating("d"), rating("e")}, true);
    QCOMPARE(inserted.size(), 2);
    QCOMPARE(inserted.last().at(1).toInt(), 0);
    QCOMPARE(inserted.last().at(2).toInt(), 2);
    // The older rows' numbers changed, in one signal.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(list.data(list.index(4, 0)).toString(), "5");
    QCOMPARE(list.number(1), 1);
    QCOMPARE(list.rating(1).nickname, "e");

    QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
    c.clear();
    QCOMPARE(list.count(), 0);
    QCOMPARE(list.rowCount(), 0);
    QCOMPARE(reset.size(), 1);
}

QTEST_APPLESS_MAIN(TestCollection)
#include "tst_collection.moc"
