#include "collect/Harvest.h"
#include "tools/SamplePages.h"

#include <QTest>

class TestHarvest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cutValue_data();
    void cutValue();
    void countRecords();
    void threeRecordsListedInReverse();
    void ratingValues_data();
    void ratingValues();
    void keyFewerTimesRepeatsPreviousValue();
    void repeatedValueIsCutOnceAndShared_data();
    void repeatedValueIsCutOnceAndShared();
    void missingKeyGivesEmptyValue();
    void missingKeyKeepsCarriedPiece();
    void quotedCommentKeepsCommas();
    void buyerNamesHoldEveryRecord();
    void generatedPageRoundTrips();
    void droppedAnonymousRowsMatchRemovedOnes_data();
    void droppedAnonymousRowsMatchRemovedOnes();
};

void TestHarvest::cutValue_data() {
    QTest::addColumn<QString>("piece");
    QTest::addColumn<QString>("value");
    QTest::newRow("unquoted number") << "1,\"useful\":true"
                                     << "1";
    QTest::newRow("quoted number") << "\"1\",\"useful\":true"
                                   << "1";
    QTest::newRow("negative") << "-1,\"x\":2"
                              << "-1";
    QTest::newRow("no comma") << "5}]}"
                              << "";
    QTest::newRow("empty piece") << ""
                                 << "";
    QTest::newRow("quoted with commas")
        << "\"这套衣服非常好,价格也实惠,穿上很合适\",\"rateDate\":\"x\""
        << "这套衣服非常好,价格也实惠,穿上很合适";
    QTest::newRow("full-width comma does not cut") << "\"好，很好\",\"a\":1"
                                                   << "好，很好";
    QTest::newRow("escaped quote dropped") << "\"他说\\\"好\\\",对\",\"a\""
                                           << "他说好,对";
    QTest::newRow("other escapes raw") << "\"a\\u0001b\\nc\\\\d\",x"
                                       << "a\\u0001b\\nc\\\\d";
    QTest::newRow("entities and tags raw") << "\"x&hellip;<br/>y\",x"
                                           << "x&hellip;<br/>y";
    QTest::newRow("empty quoted") << "\"\",\"a\":1"
                                  << "";
    QTest::newRow("unclosed quote cuts at comma") << "\"abc,def"
                                                  << "abc";
    QTest::newRow("unclosed quote, no comma") << "\"abc"
                                              << "";
    QTest::newRow("quote later in value removed") << "ab\"c,d"
                                                  << "abc";
    QTest::newRow("trailing backslash unclosed") << "\"ab\\"
                                                 << "";
}

void TestHarvest::cutValue() {
    QFETCH(QString, piece);
    QFETCH(QString, value);
    QCOMPARE(harvest::cutValue(piece), value);
}

void TestHarvest::countRecords() {
    QCOMPARE(harvest::countRecords(u"no records here"), 0);
    QCOMPARE(harvest::countRecords(ratingPage(generatedRatings(20))), 20);
    // The key must be followed by a quote and a colon.
    QCOMPARE(harvest::countRecords(u"displayUserNick displayUserNick\" \"displayUserNick\":"), 1);
}

static QStringList cells(const ResultRow& row) {
    return {row.cells.begin(), row.cells.end()};
}

void TestHarvest::threeRecordsListedInReverse() {
    const QString page = ratingPage(
        {{"甲评论", "甲", "1", "10"}, {"乙评论", "乙", "0", "20"}, {"丙评论", "丙", "-1", "30"}});
    harvest::Pieces pieces;
    const harvest::Outcome out = harvest::harvestPage(page, 3, pieces);
    QCOMPARE(out.rows.size(), 3);
    QCOMPARE(cells(out.rows[0]), QStringList({"1", "差评", "丙评论", "丙", "30"}));
    QCOMPARE(cells(out.rows[1]), QStringList({"2", "中评", "乙评论", "乙", "20"}));
    QCOMPARE(cells(out.rows[2]), QStringList({"3", "好评", "甲评论", "甲", "10"}));
    QCOMPARE(out.good, 1);
    QCOMPARE(out.neutral, 1);
    QCOMPARE(out.bad, 1);
}

void TestHarvest::ratingValues_data() {
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("good");
    QTest::addColumn<int>("neutral");
    QTest::addColumn<int>("bad");
    QTest::newRow("1") << "1"
                       << "好评" << 1 << 0 << 0;
    QTest::newRow("quoted 1") << "\"1\""
                              << "好评" << 1 << 0 << 0;
    QTest::newRow("0") << "0"
                       << "中评" << 0 << 1 << 0;
    QTest::newRow("-1") << "-1"
                        << "差评" << 0 << 0 << 1;
    QTest::newRow("2") << "2"
                       << "" << 0 << 0 << 0;
    QTest::newRow("null") << "null"
                          << "" << 0 << 0 << 0;
}

void TestHarvest::ratingValues() {
    QFETCH(QString, raw);
    QFETCH(QString, word);
    harvest::Pieces pieces;
    const auto out = harvest::harvestPage(ratingPage({{"c", "n", raw, "5"}}), 1, pieces);
    QCOMPARE(out.rows.at(0).cell(ResultList::Rating), word);
    QTEST(int(out.good), "good");
    QTEST(int(out.neutral), "neutral");
    QTEST(int(out.bad), "bad");
}

void TestHarvest::keyFewerTimesRepeatsPreviousValue() {
    // The last record has no comment: it repeats the previous record's comment.
    const QString page = QStringLiteral(
        "[{\"rateContent\":\"first\",\"displayUserNick\":\"a\",\"rateResult\":1,"
        "\"dispalyRateSum\":1,\"anony\":false},"
        "{\"rateContent\":\"second\",\"displayUserNick\":\"b\",\"rateResult\":1,"
        "\"dispalyRateSum\":2,\"anony\":false},"
        "{\"displayUserNick\":\"c\",\"rateResult\":0,\"dispalyRateSum\":3,\"anony\":false}]");
    harvest::Pieces pieces;
    const auto out = harvest::harvestPage(page, 3, pieces);
    QCOMPARE(out.rows[0].cell(ResultList::Nickname), "c");
    QCOMPARE(out.rows[0].cell(ResultList::Comment), "second");
    QCOMPARE(out.rows[1].cell(ResultList::Comment), "second");
    QCOMPARE(out.rows[2].cell(ResultList::Comment), "first");
}

void TestHarvest::repeatedValueIsCutOnceAndShared_data() {
    QTest::addColumn<QString>("head");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("value");
    // Keys that run out after the first records: every later record repeats their last value.
    const QString longComment(200'000, u'长');
    QTest::newRow("long comment") << "\"rateContent\":\"" + longComment + "\","
                                  << int(ResultList::Comment) << longComment;
    QTest::newRow("escaped comment")
        << QStringLiteral("\"rateContent\":\"a\\\"b\",") << int(ResultList::Comment) << "ab";
    QTest::newRow("credit") << QStringLiteral("\"dispalyRateSum\":42,") << int(ResultList::Credit)
                            << "42";
}

void TestHarvest::repeatedValueIsCutOnceAndShared() {
    QFETCH(QString, head);
    QFETCH(int, column);
    QFETCH(QString, value);
    QString page = QStringLiteral("[");
    for (int i = 0; i < 3; ++i)
        page += u'{' + head + QStringLiteral("\"displayUserNick\":\"n%1\",\"x\":1},").arg(i);
    for (int i = 3; i < 2000; ++i)
        page += QStringLiteral("{\"displayUserNick\":\"n%1\",\"x\":1},").arg(i);
    page += u']';
    harvest::Pieces pieces;
    const auto out = harvest::harvestPage(page, harvest::countRecords(page), pieces);
    QCOMPARE(out.rows.size(), 2000);
    const QString& first = out.rows.first().cell(column);
    QCOMPARE(first, value);
    QCOMPARE(out.rows.last().cell(column), value);
    // Rows past the key's last occurrence hold one string between them, not a copy each.
    for (qsizetype i = 0; i < 1997; ++i)
        QCOMPARE(out.rows[i].cell(column).constData(), first.constData());
}

void TestHarvest::missingKeyGivesEmptyValue() {
    const QString page = QStringLiteral("[{\"displayUserNick\":\"a\",\"rateResult\":1,\"x\":1},"
                                        "{\"displayUserNick\":\"b\",\"rateResult\":-1,\"x\":2}]");
    harvest::Pieces pieces;
    const auto out = harvest::harvestPage(page, 2, pieces);
    QCOMPARE(out.rows.size(), 2);
    for (const ResultRow& row : out.rows) {
        QCOMPARE(row.cell(ResultList::Comment), QString());
        QCOMPARE(row.cell(ResultList::Credit), QString());
    }
    QCOMPARE(out.good, 1);
    QCOMPARE(out.bad, 1);
}

void TestHarvest::missingKeyKeepsCarriedPiece() {
    // Pieces survive on the window until a reset; a key absent from the page reuses them.
    harvest::Pieces pieces;
    pieces.credit = QStringLiteral("77,\"x\":1");
    const auto out = harvest::harvestPage(u"{\"displayUserNick\":\"a\",\"z\":1}", 1, pieces);
    QCOMPARE(out.rows[0].cell(ResultList::Credit), "77");
    QCOMPARE(pieces.nick, "\"a\",\"z\":1}");
}

void TestHarvest::quotedCommentKeepsCommas() {
    const QString comment = QStringLiteral("这套衣服非常好,价格也实惠,穿上很合适");
    harvest::Pieces pieces;
    const auto out = harvest::harvestPage(ratingPage({{comment, "\"引号\"", "1", "3"}}), 1, pieces);
    QCOMPARE(out.rows[0].cell(ResultList::Comment), comment);
}

void TestHarvest::buyerNamesHoldEveryRecord() {
    const QString page =
        ratingPage({{"x", "a", "1", "1"}, {"y", "b***", "1", "1", true}, {"z", "c", "1", "1"}});
    harvest::Pieces pieces;
    const auto out = harvest::harvestPage(page, 3, pieces);
    QCOMPARE(out.buyerNames, "\r\na\r\nb***\r\nc");
    QVERIFY(harvest::isAnonymous(out.rows[1]));
    QVERIFY(!harvest::isAnonymous(out.rows[0]));
}

void TestHarvest::generatedPageRoundTrips() {
    const QList<SampleRating> ratings = generatedRatings(500, 7);
    const QString page = ratingPage(ratings);
    harvest::Pieces pieces;
    const auto out = harvest::harvestPage(page, harvest::countRecords(page), pieces);
    QCOMPARE(out.rows.size(), ratings.size());
    qint64 good = 0;
    for (int i = 0; i < ratings.size(); ++i) {
        const ResultRow& row = out.rows[ratings.size() - 1 - i];
        QCOMPARE(row.number(), QString::number(ratings.size() - i));
        QCOMPARE(row.cell(ResultList::Comment), ratings[i].comment);
        QCOMPARE(row.cell(ResultList::Nickname), ratings[i].nick);
        QCOMPARE(row.cell(ResultList::Credit), ratings[i].credit);
        good += ratings[i].rating == "1";
    }
    QCOMPARE(out.good, good);
}

void TestHarvest::droppedAnonymousRowsMatchRemovedOnes_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("numbers");
    QTest::newRow("first and last anonymous") << ratingPage({{"w", "a***", "1", "1", true},
                                                             {"x", "b", "0", "2"},
                                                             {"y", "c", "-1", "3"},
                                                             {"z", "d***", "1", "4", true}})
                                              << QStringList{"2", "3"};
    // The dropped second record holds the last comment and credit, which the third repeats.
    QTest::newRow("key runs out at a dropped record")
        << QStringLiteral(
               "[{\"rateContent\":\"first\",\"displayUserNick\":\"a\",\"rateResult\":1,"
               "\"dispalyRateSum\":1,\"anony\":false},"
               "{\"rateContent\":\"second\",\"displayUserNick\":\"b***\",\"rateResult\":1,"
               "\"dispalyRateSum\":2,\"anony\":true},"
               "{\"displayUserNick\":\"c\",\"rateResult\":0,\"anony\":false}]")
        << QStringList{"1", "3"};
    QTest::newRow("all anonymous")
        << ratingPage({{"x", "a***", "1", "1", true}, {"y", "b***", "1", "1", true}})
        << QStringList{};
    const QList<SampleRating> ratings = generatedRatings(500, 11);
    QStringList numbers;
    for (qsizetype i = ratings.size() - 1; i >= 0; --i) {
        if (!ratings[i].anonymous)
            numbers << QString::number(ratings.size() - i);
    }
    QTest::newRow("generated") << ratingPage(ratings) << numbers;
}

void TestHarvest::droppedAnonymousRowsMatchRemovedOnes() {
    QFETCH(QString, page);
    QFETCH(QStringList, numbers);
    const qint64 records = harvest::countRecords(page);
    harvest::Pieces keptPieces, droppedPieces;
    harvest::Outcome kept = harvest::harvestPage(page, records, keptPieces);
    const harvest::Outcome dropped =
        harvest::harvestPage(page, records, droppedPieces, harvest::Anonymous::Drop);
    kept.rows.removeIf(harvest::isAnonymous);

    QVERIFY(kept.rows.size() < records);
    QCOMPARE(dropped.rows.size(), kept.rows.size());
    for (qsizetype i = 0; i < kept.rows.size(); ++i)
        QCOMPARE(dropped.rows[i].cells, kept.rows[i].cells);
    QCOMPARE(dropped.good, kept.good);
    QCOMPARE(dropped.neutral, kept.neutral);
    QCOMPARE(dropped.bad, kept.bad);
    QCOMPARE(dropped.buyerNames, kept.buyerNames);
    QCOMPARE(droppedPieces.nick, keptPieces.nick);
    QCOMPARE(droppedPieces.rating, keptPieces.rating);
    QStringList shown;
    for (const ResultRow& row : dropped.rows)
        shown << row.number();
    QCOMPARE(shown, numbers);
}

QTEST_APPLESS_MAIN(TestHarvest)
#include "tst_harvest.moc"
