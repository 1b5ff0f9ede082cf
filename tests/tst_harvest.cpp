/*
 * Checks the loose reading of rating pages. harvest::findDelimiters finds where each record key
 * occurs, harvest::harvestPage cuts one value after each occurrence, and the values become Rating
 * records with a grade, a day and cleaned texts. Pages are written by hand or built with
 * ratingPage and generatedRatings, so every expected field is known. The cases pin down how a
 * value is cut, how records are counted, what a record gets when a key occurs fewer times than the
 * nickname key, and that a value met again is stored once and shared. Date reading and text
 * cleaning are also tested directly through dateOf, marketDay and cleanTexts.
 */
#include "collect/Harvest.h"
#include "tools/SamplePages.h"

#include <QTest>

// Registered so Grade can be a column type in ratingValues_data.
Q_DECLARE_METATYPE(Grade)

class TestHarvest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cutValue_data();
    void cutValue();
    void countRecords();
    void threeRecordsInPageOrder();
    void ratingValues_data();
    void ratingValues();
    void keyFewerTimesRepeatsPreviousValue();
    void repeatedValueIsCutOnceAndShared_data();
    void repeatedValueIsCutOnceAndShared();
    void valueRepeatedApartSharesOneString_data();
    void valueRepeatedApartSharesOneString();
    void missingKeyGivesEmptyValue();
    void quotedCommentKeepsCommas();
    void generatedPageRoundTrips();
    void fewerRecordsThanTheKey();
    void dates_data();
    void dates();
    void datesOnTheRunsDay_data();
    void datesOnTheRunsDay();
    void textsCleaned_data();
    void textsCleaned();
};

// Every record of a page, as a run reads the loose key form.
static QList<Rating> harvestAll(QStringView page, qint64 records = -1) {
    // With no count given, the number of nickname key occurrences is the record count. The fixed
    // run day of 2026-12-31 makes days without a year resolve the same way every time.
    const harvest::Delimiters found = harvest::findDelimiters(page);
    return harvest::harvestPage(page, found, records < 0 ? qint64(found.nick.size()) : records,
                                QDate(2026, 12, 31));
}

// Each piece follows the nickname key, so its cut value becomes the record's nickname. An unquoted
// value ends at the first ASCII comma and is empty when no comma follows. A quoted value ends at
// its closing quote and keeps commas inside it. It drops each backslash-quote pair whole and
// leaves other escapes, entities and tags as written. An unclosed quote falls back to cutting at a
// comma. Stray quotes inside an unquoted value are removed.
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
    // The only record's nickname piece runs to the end of the page.
    const QString page = QStringLiteral("\"displayUserNick\":") + piece;
    const QList<Rating> out = harvestAll(page);
    QCOMPARE(out.size(), 1);
    QCOMPARE(out[0].nickname, value);
}

void TestHarvest::countRecords() {
    const auto records = [](QStringView page) { return harvest::findDelimiters(page).nick.size(); };
    QCOMPARE(records(u"no records here"), 0);
    // The count follows the generated records one for one, here 20.
    QCOMPARE(records(ratingPage(generatedRatings(20))), 20);
    // The key must be followed by a quote and a colon.
    QCOMPARE(records(u"displayUserNick displayUserNick\" \"displayUserNick\":"), 1);
}

// Puts the grade word, comment, nickname and credit in a fixed order, so one comparison covers a
// whole record.
static QStringList fields(const Rating& r) {
    return {gradeWord(r.grade), r.comment, r.nickname, r.credit};
}

void TestHarvest::threeRecordsInPageOrder() {
    // Result values 1, 0 and -1 must come back as 好评, 中评 and 差评, in page order.
    const QString page = ratingPage(
        {{"甲评论", "甲", "1", "10"}, {"乙评论", "乙", "0", "20"}, {"丙评论", "丙", "-1", "30"}});
    const QList<Rating> out = harvestAll(page);
    QCOMPARE(out.size(), 3);
    QCOMPARE(fields(out[0]), QStringList({"好评", "甲评论", "甲", "10"}));
    QCOMPARE(fields(out[1]), QStringList({"中评", "乙评论", "乙", "20"}));
    QCOMPARE(fields(out[2]), QStringList({"差评", "丙评论", "丙", "30"}));
    // The variant and date come from ratingPage's defaults for a sample. The date text is kept
    // whole, and its day is read from it.
    QCOMPARE(out[0].variant, "颜色分类:黑色;尺码:XL");
    QCOMPARE(out[0].dateText, "2026-11-10 20:13:05");
    QCOMPARE(out[0].date, QDate(2026, 11, 10));
}

// The grade is read from the number, quoted or not. 1, 0 and -1 give the three grades. Any other
// value, such as 2 or null, gives Grade::None.
void TestHarvest::ratingValues_data() {
    QTest::addColumn<QString>("raw");
    QTest::addColumn<Grade>("grade");
    QTest::newRow("1") << "1" << Grade::Good;
    QTest::newRow("quoted 1") << "\"1\"" << Grade::Good;
    QTest::newRow("0") << "0" << Grade::Neutral;
    QTest::newRow("-1") << "-1" << Grade::Bad;
    QTest::newRow("2") << "2" << Grade::None;
    QTest::newRow("null") << "null" << Grade::None;
}

void TestHarvest::ratingValues() {
    QFETCH(QString, raw);
    QFETCH(Grade, grade);
    QCOMPARE(harvestAll(ratingPage({{"c", "n", raw, "5"}})).at(0).grade, grade);
}

void TestHarvest::keyFewerTimesRepeatsPreviousValue() {
    // The last record has no comment: it repeats the previous record's comment.
    const QString page =
        QStringLiteral("[{\"rateContent\":\"first\",\"displayUserNick\":\"a\",\"rateResult\":1,"
                       "\"dispalyRateSum\":1,\"anony\":false},"
                       "{\"rateContent\":\"second\",\"displayUserNick\":\"b***\",\"rateResult\":1,"
                       "\"dispalyRateSum\":2,\"anony\":true},"
                       "{\"displayUserNick\":\"c\",\"rateResult\":0,\"anony\":false}]");
    // The third record has no rateContent or dispalyRateSum of its own, so it takes "second" and 2
    // from the record before it. Its own rateResult of 0 still gives Neutral.
    const QList<Rating> out = harvestAll(page);
    QCOMPARE(out[2].nickname, "c");
    QCOMPARE(out[2].comment, "second");
    QCOMPARE(out[2].credit, "2");
    QCOMPARE(out[2].grade, Grade::Neutral);
    QCOMPARE(out[1].comment, "second");
    QCOMPARE(out[0].comment, "first");
}

void TestHarvest::repeatedValueIsCutOnceAndShared_data() {
    QTest::addColumn<QString>("head");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("value");
    // Keys that run out after the first records: every later record repeats their last value.
    const QString longComment(200'000, u'长');
    QTest::newRow("long comment") << "\"rateContent\":\"" + longComment + "\"," << 0 << longComment;
    // The stored value is the cut one: the page text a\"b reads back as ab, not as the raw escape.
    QTest::newRow("escaped comment") << QStringLiteral("\"rateContent\":\"a\\\"b\",") << 0 << "ab";
    QTest::newRow("credit") << QStringLiteral("\"dispalyRateSum\":42,") << 1 << "42";
}

void TestHarvest::repeatedValueIsCutOnceAndShared() {
    QFETCH(QString, head);
    QFETCH(int, column);
    QFETCH(QString, value);
    QString page = QStringLiteral("[");
    // Records 0 to 2 carry the head key before their nickname. Records 3 to 1999 carry only a
    // nickname and an x key, so 1997 records must repeat the last value.
    for (int i = 0; i < 3; ++i)
        page += u'{' + head + QStringLiteral("\"displayUserNick\":\"n%1\",\"x\":1},").arg(i);
    for (int i = 3; i < 2000; ++i)
        page += QStringLiteral("{\"displayUserNick\":\"n%1\",\"x\":1},").arg(i);
    page += u']';
    const QList<Rating> out = harvestAll(page);
    QCOMPARE(out.size(), 2000);
    const auto field = [column](const Rating& r) -> const QString& {
        return column == 0 ? r.comment : r.credit;
    };
    // The first record reads the value from its own key and the last by repetition, so both must
    // match.
    const QString& last = field(out.last());
    QCOMPARE(last, value);
    QCOMPARE(field(out.first()), value);
    // Records past the key's last occurrence hold one string between them, not a copy each.
    for (qsizetype i = 3; i < out.size(); ++i)
        QCOMPARE(field(out[i]).constData(), last.constData());
}

// Each row names a field, the text written into the page, and what the record should read. Only
// the escaped comment differs, because it loses its backslash-quote pairs.
void TestHarvest::valueRepeatedApartSharesOneString_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("value");
    QTest::newRow("credit") << "credit"
                            << "42"
                            << "42";
    QTest::newRow("date") << "date"
                          << "2026-11-12 08:00:01"
                          << "2026-11-12 08:00:01";
    QTest::newRow("variant") << "variant"
                             << "颜色分类:红色"
                             << "颜色分类:红色";
    QTest::newRow("default comment") << "comment"
                                     << "评价方未及时做出评价,系统默认好评!"
                                     << "评价方未及时做出评价,系统默认好评!";
    QTest::newRow("escaped comment") << "comment"
                                     << "他说\\\"好\\\""
                                     << "他说好";
    QTest::newRow("masked buyer") << "nick"
                                  << "寒***炙"
                                  << "寒***炙";
}

void TestHarvest::valueRepeatedApartSharesOneString() {
    QFETCH(QString, field);
    QFETCH(QString, written);
    QFETCH(QString, value);
    // Maps the row's field name to the Rating member that is read back. Any name other than the
    // four listed reads the nickname.
    const auto text = [&field](const Rating& r) -> const QString& {
        if (field == u"credit")
            return r.credit;
        if (field == u"date")
            return r.dateText;
        if (field == u"variant")
            return r.variant;
        return field == u"comment" ? r.comment : r.nickname;
    };
    // The value comes back every third record, other values in between.
    QList<SampleRating> ratings;
    for (int i = 0; i < 9; ++i) {
        SampleRating r(QStringLiteral("评论%1").arg(i), QStringLiteral("买家%1").arg(i),
                       QStringLiteral("1"), QString::number(100 + i));
        r.date = QStringLiteral("2026-11-%1 10:00:00").arg(10 + i);
        r.variant = QStringLiteral("尺码:%1").arg(i);
        // Binds to the sample member named by the row, so one assignment sets whichever field is
        // under test.
        QString& place = field == u"credit"    ? r.credit
                         : field == u"date"    ? r.date
                         : field == u"variant" ? r.variant
                         : field == u"comment" ? r.comment
                                               : r.nick;
        // Records 0, 3 and 6 hold the written value. The others keep their per-index values, which
        // all differ from it.
        if (i % 3 == 0)
            place = written;
        ratings.append(r);
    }
    const QList<Rating> out = harvestAll(ratingPage(ratings));
    QCOMPARE(out.size(), 9);
    for (int i = 0; i < 9; i += 3) {
        QCOMPARE(text(out[i]), value);
        // The same data pointer as record 0 shows that a value met again later reuses the string
        // cut the first time, not only at the tail of a key.
        QCOMPARE(text(out[i]).constData(), text(out[0]).constData());
        // The next record holds a different value, so the sharing cannot come from a run of equal
        // neighbours.
        QVERIFY(text(out[i + 1]) != value);
        // A shared date text still gives its day.
        if (field == u"date")
            QCOMPARE(out[i].date, QDate(2026, 11, 12));
    }
}

// Without comment, credit or date keys, those fields stay empty and the day stays invalid, while
// the grade still comes from rateResult.
void TestHarvest::missingKeyGivesEmptyValue() {
    const QString page = QStringLiteral("[{\"displayUserNick\":\"a\",\"rateResult\":1,\"x\":1},"
                                        "{\"displayUserNick\":\"b\",\"rateResult\":-1,\"x\":2}]");
    const QList<Rating> out = harvestAll(page);
    QCOMPARE(out.size(), 2);
    for (const Rating& r : out) {
        QCOMPARE(r.comment, QString());
        QCOMPARE(r.credit, QString());
        QCOMPARE(r.dateText, QString());
        QVERIFY(!r.date.isValid());
    }
    QCOMPARE(out[0].grade, Grade::Good);
    QCOMPARE(out[1].grade, Grade::Bad);
}

// The commas inside the quoted comment do not end it.
void TestHarvest::quotedCommentKeepsCommas() {
    const QString comment = QStringLiteral("这套衣服非常好,价格也实惠,穿上很合适");
    const QList<Rating> out = harvestAll(ratingPage({{comment, "\"引号\"", "1", "3"}}));
    QCOMPARE(out[0].comment, comment);
}

void TestHarvest::generatedPageRoundTrips() {
    const QList<SampleRating> ratings = generatedRatings(500, 7);
    const QList<Rating> out = harvestAll(ratingPage(ratings));
    QCOMPARE(out.size(), ratings.size());
    for (int i = 0; i < ratings.size(); ++i) {
        QCOMPARE(out[i].comment, ratings[i].comment);
        QCOMPARE(out[i].nickname, ratings[i].nick);
        QCOMPARE(out[i].credit, ratings[i].credit);
        QCOMPARE(out[i].grade, gradeOf(ratings[i].rating));
        // For all 500 generated records, isAnonymous must agree with the flag the sample was
        // generated with.
        QCOMPARE(isAnonymous(out[i]), ratings[i].anonymous);
        QVERIFY(!out[i].anonymous.has_value()); // the loose form carries no flag of its own
    }
}

void TestHarvest::fewerRecordsThanTheKey() {
    // A record count below the key's occurrences reads the first records only.
    const QList<Rating> out = harvestAll(ratingPage(generatedRatings(5, 3)), 2);
    QCOMPARE(out.size(), 2);
    // A count of zero on a page without records gives an empty list.
    QCOMPARE(harvestAll(u"no records", 0).size(), 0);
}

void TestHarvest::dates_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("day");
    QTest::newRow("date and time") << "2026-11-10 20:13:05" << QDate(2026, 11, 10);
    QTest::newRow("date") << "2026-11-10" << QDate(2026, 11, 10);
    QTest::newRow("chinese") << "2026年11月10日" << QDate(2026, 11, 10);
    QTest::newRow("chinese with a time") << "2024年03月05日 12:01" << QDate(2024, 3, 5);
    QTest::newRow("dots") << "2026.11.10" << QDate(2026, 11, 10);
    QTest::newRow("month and day of the year") << "11.10" << QDate(2026, 11, 10);
    QTest::newRow("impossible day") << "2026-02-30" << QDate();
    QTest::newRow("mixed separators") << "2026-11.10" << QDate();
    QTest::newRow("words after") << "2026-11-10x" << QDate();
    QTest::newRow("empty") << "" << QDate();
    QTest::newRow("words") << "昨天" << QDate();
}

void TestHarvest::dates() {
    QFETCH(QString, text);
    QFETCH(QDate, day);
    // The fixed run day of 2026-12-31 puts every day without a year in 2026, so 11.10 becomes
    // 2026-11-10.
    QCOMPARE(dateOf(text, QDate(2026, 12, 31)), day);
}

void TestHarvest::datesOnTheRunsDay_data() {
    QTest::addColumn<QDateTime>("run");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("day");
    // Builds run instants in UTC, so each row's local day in UTC+8 can be worked out by adding 8
    // hours.
    const auto utc = [](int y, int m, int d, int h, int min) {
        return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC);
    };
    // A day without a year is the latest not after the run's day in China's time (UTC+8).
    QTest::newRow("month and day still to come")
        << utc(2026, 12, 13, 4, 0) << "12.30" << QDate(2025, 12, 30);
    QTest::newRow("last year's, read in January")
        << utc(2027, 1, 3, 0, 0) << "12.30" << QDate(2026, 12, 30);
    // 16:30 UTC on 2026-12-31 is 00:30 on 2027-01-01 in UTC+8, so 01.01 is the run's own day. At
    // 15:59 UTC it is still 23:59 on 2026-12-31, so 01.01 falls back a year to 2026-01-01.
    QTest::newRow("new year's night, UTC still in the old year")
        << utc(2026, 12, 31, 16, 30) << "01.01" << QDate(2027, 1, 1);
    QTest::newRow("new year's eve, a minute before midnight")
        << utc(2026, 12, 31, 15, 59) << "01.01" << QDate(2026, 1, 1);
    QTest::newRow("today") << utc(2026, 12, 13, 4, 0) << "12.13" << QDate(2026, 12, 13);
    // Without a year, 02.29 takes the latest leap year not after the run's day. From 2027-03-01
    // that is 2024, and on 2028-02-29 it is that same day.
    QTest::newRow("leap day, read after a leap year")
        << utc(2027, 3, 1, 0, 0) << "02.29" << QDate(2024, 2, 29);
    QTest::newRow("leap day, read on it")
        << utc(2028, 2, 29, 12, 0) << "02.29" << QDate(2028, 2, 29);
    QTest::newRow("no such day") << utc(2027, 3, 1, 0, 0) << "02.30" << QDate();
    // A day before the marketplaces or after the run's is no day.
    QTest::newRow("after the run's day") << utc(2026, 12, 31, 15, 0) << "2027-01-01" << QDate();
    QTest::newRow("the run's day in China")
        << utc(2026, 12, 31, 16, 0) << "2027-01-01" << QDate(2027, 1, 1);
    // 2003-01-01 is the earliest day accepted. Years such as 0001 and 9999 are out of range even
    // though they are valid dates.
    QTest::newRow("year one") << utc(2026, 12, 13, 4, 0) << "0001-01-01" << QDate();
    QTest::newRow("year 9999") << utc(2026, 12, 13, 4, 0) << "9999-12-31" << QDate();
    QTest::newRow("before 2003") << utc(2026, 12, 13, 4, 0) << "2002-12-31" << QDate();
    QTest::newRow("2003") << utc(2026, 12, 13, 4, 0) << "2003-01-01" << QDate(2003, 1, 1);
}

void TestHarvest::datesOnTheRunsDay() {
    QFETCH(QDateTime, run);
    QFETCH(QString, text);
    QFETCH(QDate, day);
    // marketDay turns the run's instant into its calendar day in UTC+8 before dateOf reads the
    // text against it.
    QCOMPARE(dateOf(text, marketDay(run)), day);
}

// Unpaired surrogate halves and the noncharacters U+FFFE and U+FFFF become the replacement
// character, and valid pairs stay. Byte-order marks are removed only at the start, however many
// there are, and one later in the text stays.
void TestHarvest::textsCleaned_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("clean");
    const QChar high(0xD83D), low(0xDC41), replacement(QChar::ReplacementCharacter);
    QTest::newRow("a pair kept") << QString(u'x') + high + low << QString(u'x') + high + low;
    QTest::newRow("a lone high half")
        << QString(u'x') + high + u'A' << QString(u'x') + replacement + u'A';
    QTest::newRow("a lone low half") << QString(low) + u'A' << QString(replacement) + u'A';
    // The first high half is followed by another high half, so it is replaced. The second pairs
    // with the low half and stays.
    QTest::newRow("two high halves")
        << QString(high) + high + low << QString(replacement) + high + low;
    QTest::newRow("noncharacters")
        << QStringLiteral("a\uFFFFb\uFFFE") << QString(u'a') + replacement + u'b' + replacement;
    QTest::newRow("a leading byte-order mark")
        << QStringLiteral("\uFEFF开头\uFEFF") << QStringLiteral("开头\uFEFF");
    QTest::newRow("two leading byte-order marks")
        << QStringLiteral("\uFEFF\uFEFF开头") << QStringLiteral("开头");
    QTest::newRow("plain") << QStringLiteral("质量很好") << QStringLiteral("质量很好");
}

void TestHarvest::textsCleaned() {
    QFETCH(QString, text);
    QFETCH(QString, clean);
    Rating r;
    // The same text goes into all seven fields, so each of them must be cleaned by the same rule.
    r.comment = r.followUp = r.nickname = r.credit = r.variant = r.dateText = r.id = text;
    cleanTexts(r);
    for (const QString& field :
         {r.comment, r.followUp, r.nickname, r.credit, r.variant, r.dateText, r.id})
        QCOMPARE(field, clean);
}

QTEST_APPLESS_MAIN(TestHarvest)
#include "tst_harvest.moc"
