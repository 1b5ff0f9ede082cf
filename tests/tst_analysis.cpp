#include "analysis/AnalyserThread.h"
#include "analysis/Analysis.h"
#include "analysis/Figures.h"
#include "analysis/Terms.h"
#include "core/Rates.h"

#include <QTest>

// The months, variants and complaint terms counted from an item's ratings, and the shares and
// ratios shown beside them.
class TestAnalysis : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void monthOfADate_data();
    void monthOfADate();
    void shownVariant_data();
    void shownVariant();
    void termsOfAComment_data();
    void termsOfAComment();
    void phraseRule_data();
    void phraseRule();
    void leftToPhrase_data();
    void leftToPhrase();
    void phrases_data();
    void phrases();
    void stopList();
    void gradedRatings();
    void ungradedRatings();
    void ungradedBeforeTheGraded();
    void countedOnAThread();
    void thirtyTermsListed();
    void variantsBeyondTheShown();
    void nothingToCount();
    void tenths_data();
    void tenths();
    void percentShares_data();
    void percentShares();
    void shareRatio_data();
    void shareRatio();
    void figuresOfGradedRatings();
};

namespace {

Rating rating(Grade grade, const QString& dateText, const QString& variant, const QString& comment,
              const QString& followUp = {}) {
    Rating r;
    r.grade = grade;
    r.dateText = dateText;
    // As the harvest reads it in a run of 2026.
    r.date = dateOf(dateText, QDate(2026, 12, 31));
    r.variant = variant;
    r.comment = comment;
    r.followUp = followUp;
    return r;
}

QStringList termsOf(const QString& text) {
    analysis::TermFinder finder;
    QList<QStringView> found;
    finder.appendTerms(text, found);
    QStringList terms;
    for (const QStringView term : found)
        terms << term.toString();
    return terms;
}

// A month's counts as good/neutral/bad/unclassified, for one comparison.
QString counts(const analysis::MonthCounts& m) {
    return m.month.toString(u"yyyy-MM") +
           QStringLiteral(" %1/%2/%3/%4").arg(m.good).arg(m.neutral).arg(m.bad).arg(m.unclassified);
}

QString counts(const analysis::VariantCounts& v) {
    return v.variant + QStringLiteral(" %1/%2").arg(v.count).arg(v.neutralBad);
}

QString counts(const analysis::TermCounts& t) {
    QStringList places;
    for (const qsizetype place : t.ratings)
        places << QString::number(place);
    return t.term + QStringLiteral(" %1/%2 [").arg(t.neutralBad).arg(t.good) + places.join(u',') +
           u']';
}

// A figure in tenths as shown, empty for none.
QString shown(std::optional<qint64> tenths) {
    return tenths ? tenthsText(*tenths) : QString();
}

// Six ratings over four months and two variants, one of them undated and one without a grade.
QList<Rating> gradedSample() {
    return {
        // An anonymous buyer's rating counts as any other.
        [] {
            Rating r =
                rating(Grade::Bad, "2025-11-03 10:00:00", "颜色:黑 尺码:L", "尺码偏小，起球严重");
            r.nickname = "买***1";
            return r;
        }(),
        rating(Grade::Neutral, "2026年02月14日", "颜色:黑&nbsp;尺码:L",
               "质量一般，起球了，客服态度很差", "追评：又起球了"),
        rating(Grade::Good, "2026-02-20", "颜色:白 尺码:M", "质量很好，物流很快"),
        rating(Grade::Good, "02.21", "颜色:白 尺码:M", "客服态度好，没有起球"),
        rating(Grade::Good, "昨天", "颜色:白 尺码:M", "质量很好"),
        // Without a grade among graded ones: counted in its month and variant only.
        rating(Grade::None, "2025.12.31", "颜色:黑 尺码:L", "起球"),
    };
}

template <typename Row> QStringList countsOf(const QList<Row>& rows) {
    QStringList out;
    for (const Row& row : rows)
        out << counts(row);
    return out;
}

} // namespace

void TestAnalysis::monthOfADate_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("month"); // invalid: undated
    QTest::newRow("date and time") << "2026-11-10 20:13:05" << QDate(2026, 11, 1);
    QTest::newRow("date") << "2026-11-10" << QDate(2026, 11, 1);
    QTest::newRow("chinese") << "2026年11月10日" << QDate(2026, 11, 1);
    QTest::newRow("chinese with a time") << "2024年03月05日 12:01" << QDate(2024, 3, 1);
    QTest::newRow("dots") << "2026.11.10" << QDate(2026, 11, 1);
    QTest::newRow("month and day of the run's year") << "11.10" << QDate(2026, 11, 1);
    QTest::newRow("last day of the year") << "2025-12-31" << QDate(2025, 12, 1);
    QTest::newRow("first day of the year") << "2026-01-01" << QDate(2026, 1, 1);
    QTest::newRow("impossible day") << "2026-02-30" << QDate();
    QTest::newRow("leap day") << "2024-02-29" << QDate(2024, 2, 1);
    QTest::newRow("no leap day") << "2026.02.29" << QDate();
    QTest::newRow("words") << "昨天" << QDate();
    QTest::newRow("empty") << "" << QDate();
}

void TestAnalysis::monthOfADate() {
    QFETCH(QString, text);
    QFETCH(QDate, month);
    const analysis::Analysis a = analysis::analyse({rating(Grade::Bad, text, {}, {})});
    if (!month.isValid()) {
        QCOMPARE(a.undated, 1);
        QVERIFY(a.months.isEmpty());
        return;
    }
    QCOMPARE(a.undated, 0);
    QCOMPARE(a.months.size(), 1);
    QCOMPARE(a.months[0].month, month);
    QCOMPARE(a.months[0].bad, 1);
}

void TestAnalysis::shownVariant_data() {
    QTest::addColumn<QString>("variant");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << "颜色分类:黑色;尺码:XL"
                           << "颜色分类:黑色;尺码:XL";
    QTest::newRow("non-breaking space") << "颜色:黑&nbsp;尺码:L"
                                        << "颜色:黑 尺码:L";
    QTest::newRow("two in a row") << "A&nbsp;&nbsp;B"
                                  << "A  B";
    QTest::newRow("escaped entity stays") << "A&amp;nbsp;B"
                                          << "A&amp;nbsp;B";
    QTest::newRow("none") << ""
                          << "";
}

void TestAnalysis::shownVariant() {
    QFETCH(QString, variant);
    QFETCH(QString, shown);
    QCOMPARE(::shownVariant(variant), shown);
    // The chart's bar carries the same text as the list.
    const analysis::Analysis a = analysis::analyse({rating(Grade::Good, {}, variant, {})});
    QCOMPARE(a.variants.size(), 1);
    QCOMPARE(a.variants[0].variant, shown);
}

void TestAnalysis::termsOfAComment_data() {
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QStringList>("terms");
    // ICU's dictionary splits 尺码 and 起球 into single characters.
    QTest::newRow("four single characters, one term") << "尺码偏小" << QStringList{"尺码偏小"};
    QTest::newRow("two single characters, then a word")
        << "起球严重" << QStringList{"起球", "严重"};
    QTest::newRow("runs end at a word") << "客服态度" << QStringList{"客服", "态度"};
    QTest::newRow("an adverb on the stop list ends a run")
        << "起球很严重" << QStringList{"起球", "严重"};
    QTest::newRow("a longer run, two characters at a time")
        << "尺码偏小起球" << QStringList{"尺码", "偏小", "起球"};
    QTest::newRow("an odd run leaves its last character")
        << "尺码偏小多" << QStringList{"尺码", "偏小"};
    QTest::newRow("a one-character stop word ends a run") << "漏液了" << QStringList{"漏液"};
    QTest::newRow("a lone character is no term") << "物流慢" << QStringList{"物流"};
    QTest::newRow("stop words") << "这个宝贝非常好" << QStringList{};
    QTest::newRow("generic words of shopping comments")
        << "开始时间建议第一东西感觉一下" << QStringList{};
    QTest::newRow("a joined stop word") << "追评：又起球了" << QStringList{"起球"};
    QTest::newRow("latin, numbers, emoji and punctuation")
        << "XL码 123 😀 ，做工粗糙!!" << QStringList{"做工", "粗糙"};
    QTest::newRow("entities and escapes as the page writes them")
        << "包装破损&hellip;\\n漏液<br/>" << QStringList{"包装", "破损", "漏液"};
    QTest::newRow("repeats kept") << "破损，破损" << QStringList{"破损", "破损"};
    QTest::newRow("empty") << "" << QStringList{};
}

void TestAnalysis::termsOfAComment() {
    QFETCH(QString, comment);
    QFETCH(QStringList, terms);
    QCOMPARE(termsOf(comment), terms);
}

void TestAnalysis::phraseRule_data() {
    QTest::addColumn<qint64>("together");
    QTest::addColumn<qint64>("left");
    QTest::addColumn<qint64>("right");
    QTest::addColumn<qint64>("units");
    QTest::addColumn<bool>("phrase");
    // Chance would put 4 and 6 of 100 units side by side 0.24 times: 8 times that is 1.92.
    QTest::newRow("three times, far above chance") << 3LL << 4LL << 6LL << 100LL << true;
    QTest::newRow("twice is too few however rare") << 2LL << 2LL << 2LL << 1'000'000LL << false;
    QTest::newRow("exactly eight times chance") << 3LL << 6LL << 10LL << 160LL << true;
    QTest::newRow("just under eight times chance") << 3LL << 6LL << 10LL << 159LL << false;
    QTest::newRow("always together in a short list") << 3LL << 3LL << 3LL << 9LL << false;
    QTest::newRow("a million ratings' counts")
        << 40'000LL << 50'000LL << 60'000LL << 8'000'000LL << true;
}

void TestAnalysis::phraseRule() {
    QFETCH(qint64, together);
    QFETCH(qint64, left);
    QFETCH(qint64, right);
    QFETCH(qint64, units);
    QFETCH(bool, phrase);
    QCOMPARE(analysis::isPhrase(together, left, right, units), phrase);
}

void TestAnalysis::leftToPhrase_data() {
    QTest::addColumn<qint64>("wordRatings");
    QTest::addColumn<qint64>("phraseRatings");
    QTest::addColumn<bool>("left");
    QTest::newRow("always in the phrase") << 3LL << 3LL << true;
    QTest::newRow("nine in ten") << 10LL << 9LL << true;
    QTest::newRow("a little under nine in ten") << 100LL << 89LL << false;
    QTest::newRow("three in four") << 4LL << 3LL << false;
}

void TestAnalysis::leftToPhrase() {
    QFETCH(qint64, wordRatings);
    QFETCH(qint64, phraseRatings);
    QFETCH(bool, left);
    QCOMPARE(analysis::isLeftToPhrase(wordRatings, phraseRatings), left);
}

void TestAnalysis::phrases_data() {
    QTest::addColumn<QStringList>("complaints");
    QTest::addColumn<QStringList>("terms"); // with the complaints that use each
    QTest::newRow("written together three times")
        << QStringList{"建议拍大一码", "偏小，拍大一码", "拍大一码正好"}
        << QStringList{"拍大一码 3", "偏小 1", "正好 1"};
    // 色 alone is no term, and 不掉 without it is not what they said.
    QTest::newRow("a single character joins its word")
        << QStringList{"洗了不掉色", "不掉色，很满意", "衣服不掉色"}
        << QStringList{"不掉色 3", "洗了 1", "满意 1", "衣服 1"};
    QTest::newRow("twice is too few")
        << QStringList{"建议拍大一码", "拍大一码"} << QStringList{"一码 2", "拍大 2"};
    QTest::newRow("parted by a comma")
        << QStringList{"拍大，一码", "拍大，一码", "拍大，一码"} << QStringList{"一码 3", "拍大 3"};
    QTest::newRow("parted by a stop word")
        << QStringList{"拍大了一码", "拍大了一码", "拍大了一码"} << QStringList{"一码 3", "拍大 3"};
    // Each is a quarter of the units: side by side three times is as often as chance would.
    QStringList common(3, QStringLiteral("质量物流"));
    for (int i = 0; i < 7; ++i)
        common << QStringLiteral("质量") << QStringLiteral("物流");
    QTest::newRow("frequent words side by side by chance")
        << common << QStringList{"物流 10", "质量 10"};
    // 拍大 is said in the phrase alone, 一码 also apart from it: it stays a term of its own.
    QTest::newRow("a word of the phrase also said apart")
        << QStringList{"拍大一码", "拍大一码", "拍大一码", "偏小一码", "拉链坏了，线头多"}
        << QStringList{"一码 4", "拍大一码 3", "偏小 1", "拉链 1", "线头多 1"};
    // The word break reads 线头多 whole here and as 线头 and 多 after 领口: one term all the same.
    QTest::newRow("a phrase written as a word elsewhere")
        << QStringList{"领口线头多", "领口线头多", "领口线头多",
                       "线头多",     "线头多",     "拉链坏了，线头多"}
        << QStringList{"线头多 6", "领口线头 3", "拉链 1"};
}

void TestAnalysis::phrases() {
    QFETCH(QStringList, complaints);
    QFETCH(QStringList, terms);
    // What the 好评 say goes into how often each word is written, and into no listed term.
    QList<Rating> ratings;
    for (const char* good : {"包装完好，做工精细", "面料舒服，款式好看", "客服态度好，发货速度快",
                             "价格实惠，性价比高", "穿着合身，尺码标准", "颜色正，没有色差"})
        ratings << rating(Grade::Good, {}, {}, QString::fromUtf8(good));
    for (const QString& comment : complaints)
        ratings << rating(Grade::Bad, {}, {}, comment);
    QStringList counted;
    for (const analysis::TermCounts& t : analysis::analyse(ratings).terms)
        counted << QStringLiteral("%1 %2").arg(t.term).arg(t.neutralBad);
    QCOMPARE(counted, terms);
}

void TestAnalysis::stopList() {
    // Shipped with the program: a missing resource would leave every word a term.
    for (const char16_t* word :
         {u"的", u"了", u"这个", u"就是", u"还是", u"非常", u"感觉", u"宝贝", u"东西"})
        QVERIFY2(analysis::isStopWord(word), qPrintable(QString::fromUtf16(word)));
    QVERIFY(!analysis::isStopWord(u"起球"));
    QVERIFY(!analysis::isStopWord(u""));
}

void TestAnalysis::gradedRatings() {
    const analysis::Analysis a = analysis::analyse(gradedSample());
    QVERIFY(a.graded);
    QCOMPARE(countsOf(a.months), QStringList({"2025-11 0/0/1/0", "2025-12 0/0/0/1",
                                              "2026-01 0/0/0/0", "2026-02 2/1/0/0"}));
    QCOMPARE(a.undated, 1);
    QCOMPARE(countsOf(a.variants), QStringList({"颜色:白 尺码:M 3/0", "颜色:黑 尺码:L 3/2"}));
    // 起球 once per rating however often; 质量 is in a larger share of the 好评 (2 of 3)
    // than of the complaints (1 of 2), and 客服 in a smaller one (1 of 3 against 1 of 2).
    QCOMPARE(countsOf(a.terms), QStringList({"起球 2/1 [0,1]", "一般 1/0 [1]", "严重 1/0 [0]",
                                             "尺码偏小 1/0 [0]", "客服 1/1 [1]", "态度 1/1 [1]"}));
}

void TestAnalysis::ungradedBeforeTheGraded() {
    // Counted as they come: an ungraded rating before the first graded one is no complaint.
    QList<Rating> ratings = gradedSample();
    ratings.prepend(ratings.takeLast());
    QCOMPARE(countsOf(analysis::analyse(ratings).terms),
             QStringList({"起球 2/1 [1,2]", "一般 1/0 [2]", "严重 1/0 [1]", "尺码偏小 1/0 [1]",
                          "客服 1/1 [2]", "态度 1/1 [2]"}));
}

void TestAnalysis::countedOnAThread() {
    // More ratings than one batch holds, the last batch part-filled.
    QList<Rating> ratings;
    while (ratings.size() < 2500)
        ratings += gradedSample();
    analysis::AnalyserThread thread;
    for (const Rating& r : std::as_const(ratings))
        thread.add(r);
    const analysis::Analysis counted = thread.result();
    const analysis::Analysis inLine = analysis::analyse(ratings);
    QCOMPARE(countsOf(counted.months), countsOf(inLine.months));
    QCOMPARE(countsOf(counted.variants), countsOf(inLine.variants));
    QCOMPARE(countsOf(counted.terms), countsOf(inLine.terms));
    QCOMPARE(counted.undated, 417);
}

void TestAnalysis::ungradedRatings() {
    // No rating has a grade: every comment is taken.
    const analysis::Analysis a = analysis::analyse({
        rating(Grade::None, "11.10", "净含量:250ml*24", "起球严重"),
        rating(Grade::None, "11.12", "净含量:250ml*24", "质量很好"),
        rating(Grade::None, "11.30", "净含量:250ml*24", "起球"),
    });
    QVERIFY(!a.graded);
    QCOMPARE(countsOf(a.months), QStringList({"2026-11 0/0/0/3"}));
    QCOMPARE(countsOf(a.variants), QStringList({"净含量:250ml*24 3/0"}));
    QCOMPARE(countsOf(a.terms),
             QStringList({"起球 2/0 [0,2]", "严重 1/0 [0]", "很好 1/0 [1]", "质量 1/0 [1]"}));
    // Without grades a share tells nothing: none is shown.
    QVERIFY(!a.months[0].neutralBadShare);
    QVERIFY(!a.variants[0].neutralBadShare);
    for (const analysis::TermCounts& t : a.terms)
        QVERIFY2(!t.shareRatio, qPrintable(t.term));
    QVERIFY(!a.goodRate);
}

void TestAnalysis::thirtyTermsListed() {
    // 35 terms of complaints, the i-th in 35 - i of them: the 30 used most are listed.
    const QStringList words = {"质量", "物流", "客服", "包装", "破损", "做工", "粗糙",
                               "严重", "颜色", "尺码", "线头", "掉色", "起球", "发货",
                               "速度", "漏水", "异味", "刺鼻", "褪色", "开线", "偏小",
                               "偏大", "变形", "划痕", "污渍", "退货", "换货", "售后",
                               "价格", "面料", "材质", "味道", "气味", "缝线", "拉链"};
    QList<Rating> ratings = {rating(Grade::Good, {}, {}, "满意")};
    for (qsizetype n = 1; n <= words.size(); ++n)
        ratings << rating(Grade::Bad, {}, {}, words.first(n).join(u'，'));
    QStringList expected;
    for (qsizetype i = 0; i < 30; ++i)
        expected << QStringLiteral("%1 %2/0").arg(words[i]).arg(words.size() - i);
    QStringList listed;
    for (const analysis::TermCounts& t : analysis::analyse(ratings).terms)
        listed << QStringLiteral("%1 %2/%3").arg(t.term).arg(t.neutralBad).arg(t.good);
    QCOMPARE(listed, expected);
}

void TestAnalysis::variantsBeyondTheShown() {
    QList<Rating> ratings;
    for (int i = 1; i <= 17; ++i) {
        const QString variant = QStringLiteral("V%1").arg(i, 2, 10, QLatin1Char('0'));
        const int count = i == 5 ? 3 : i > 15 ? 1 : 2;
        for (int n = 0; n < count; ++n)
            ratings << rating(i == 17 ? Grade::Bad : Grade::Good, {}, variant, {});
    }
    QStringList expected = {"V05 3/0"};
    for (int i = 1; i <= 15; ++i) {
        if (i != 5)
            expected << QStringLiteral("V%1 2/0").arg(i, 2, 10, QLatin1Char('0'));
    }
    expected << "其他 2/1";
    const analysis::Analysis a = analysis::analyse(ratings);
    QCOMPARE(countsOf(a.variants), expected);
    QCOMPARE(a.undated, 33);
    QVERIFY(a.months.isEmpty());
}

void TestAnalysis::nothingToCount() {
    const analysis::Analysis a = analysis::analyse({});
    QVERIFY(!a.graded);
    QVERIFY(a.months.isEmpty());
    QVERIFY(a.variants.isEmpty());
    QVERIFY(a.terms.isEmpty());
    QCOMPARE(a.undated, 0);
    QVERIFY(!a.goodRate);
}

void TestAnalysis::tenths_data() {
    QTest::addColumn<qint64>("numerator");
    QTest::addColumn<qint64>("denominator");
    QTest::addColumn<QString>("text"); // empty: none
    QTest::newRow("0 of 0") << 0LL << 0LL << "";
    QTest::newRow("none of some") << 0LL << 7LL << "0.0";
    QTest::newRow("whole") << 7LL << 7LL << "1.0";
    QTest::newRow("a third rounds down") << 1LL << 3LL << "0.3";
    QTest::newRow("two thirds round up") << 2LL << 3LL << "0.7";
    QTest::newRow("0.05 rounds up") << 1LL << 20LL << "0.1";
    // As doubles these lie just below the half and rounded down.
    QTest::newRow("1.15 rounds up") << 23LL << 20LL << "1.2";
    QTest::newRow("0.65 rounds up") << 13LL << 20LL << "0.7";
    QTest::newRow("2.35 rounds up") << 47LL << 20LL << "2.4";
    QTest::newRow("just below a half") << 499LL << 10000LL << "0.0";
    QTest::newRow("past what 20 times the numerator holds")
        << 1'000'000'000'000'000'000LL << 3LL << "333333333333333333.3";
}

void TestAnalysis::tenths() {
    QFETCH(qint64, numerator);
    QFETCH(qint64, denominator);
    QFETCH(QString, text);
    QCOMPARE(shown(tenthsOf(numerator, denominator)), text);
}

void TestAnalysis::percentShares_data() {
    QTest::addColumn<qint64>("part");
    QTest::addColumn<qint64>("whole");
    QTest::addColumn<QString>("text"); // empty: none
    QTest::newRow("0 of 0") << 0LL << 0LL << "";
    QTest::newRow("none of 5") << 0LL << 5LL << "0.0";
    QTest::newRow("all") << 5LL << 5LL << "100.0";
    QTest::newRow("1 of 8 needs no rounding") << 1LL << 8LL << "12.5";
    QTest::newRow("1 of 3") << 1LL << 3LL << "33.3";
    QTest::newRow("2 of 3") << 2LL << 3LL << "66.7";
    QTest::newRow("0.15 rounds up") << 3LL << 2000LL << "0.2";
    QTest::newRow("0.25 rounds up") << 1LL << 400LL << "0.3";
    QTest::newRow("97.95 rounds up") << 1959LL << 2000LL << "98.0";
    QTest::newRow("97.94 rounds down") << 9794LL << 10000LL << "97.9";
}

void TestAnalysis::percentShares() {
    QFETCH(qint64, part);
    QFETCH(qint64, whole);
    QFETCH(QString, text);
    QCOMPARE(shown(percentTenths(part, whole)), text);
    // The good-rating rate: `part` 好评 among `whole` graded ratings.
    QCOMPARE(shown(goodRate(part, whole - part)), text);
    // A month's share of 中评 and 差评 among all its ratings, unclassified ones included.
    analysis::MonthCounts month;
    month.neutral = part / 2;
    month.bad = part - month.neutral;
    month.unclassified = (whole - part) / 2;
    month.good = whole - part - month.unclassified;
    QCOMPARE(shown(analysis::neutralBadShare(month)), text);
    analysis::VariantCounts variant;
    variant.count = whole;
    variant.neutralBad = part;
    QCOMPARE(shown(analysis::neutralBadShare(variant)), text);
}

void TestAnalysis::shareRatio_data() {
    QTest::addColumn<qint64>("termComplaints");
    QTest::addColumn<qint64>("termGood");
    QTest::addColumn<qint64>("complaints");
    QTest::addColumn<qint64>("good");
    QTest::addColumn<QString>("text"); // empty: none, which the window shows as 仅中差评
    QTest::newRow("3 of 3 against 1 of 4") << 3LL << 1LL << 3LL << 4LL << "4.0";
    QTest::newRow("1 of 2 against 1 of 3") << 1LL << 1LL << 2LL << 3LL << "1.5";
    QTest::newRow("1 of 3 against 3 of 3") << 1LL << 3LL << 3LL << 3LL << "0.3";
    QTest::newRow("0.65 rounds up") << 1LL << 10LL << 2LL << 13LL << "0.7";
    QTest::newRow("no 好评 uses it") << 2LL << 0LL << 3LL << 4LL << "";
    QTest::newRow("no 好评 at all") << 2LL << 0LL << 3LL << 0LL << "";
    QTest::newRow("many 好评") << 100'000LL << 1LL << 100'000LL << 1'000'000LL << "1000000.0";
}

void TestAnalysis::shareRatio() {
    QFETCH(qint64, termComplaints);
    QFETCH(qint64, termGood);
    QFETCH(qint64, complaints);
    QFETCH(qint64, good);
    QFETCH(QString, text);
    analysis::TermCounts term;
    term.neutralBad = termComplaints;
    term.good = termGood;
    QCOMPARE(shown(analysis::shareRatio(term, complaints, good)), text);
}

void TestAnalysis::figuresOfGradedRatings() {
    const analysis::Analysis a = analysis::analyse(gradedSample());
    QStringList months;
    for (const analysis::MonthCounts& m : a.months)
        months << m.month.toString(u"yyyy-MM") + u' ' + shown(m.neutralBadShare);
    // Unclassified ratings count in their month's share; a month without ratings has none.
    QCOMPARE(months, QStringList({"2025-11 100.0", "2025-12 0.0", "2026-01 ", "2026-02 33.3"}));
    QStringList variants;
    for (const analysis::VariantCounts& v : a.variants)
        variants << v.variant + u' ' + shown(v.neutralBadShare);
    QCOMPARE(variants, QStringList({"颜色:白 尺码:M 0.0", "颜色:黑 尺码:L 66.7"}));
    // Of 2 complaints and 3 好评: 起球 in 2 and 1, 客服 and 态度 in 1 and 1, the others in no 好评.
    QStringList terms;
    for (const analysis::TermCounts& t : a.terms)
        terms << t.term + u' ' + shown(t.shareRatio);
    QCOMPARE(terms,
             QStringList({"起球 3.0", "一般 ", "严重 ", "尺码偏小 ", "客服 1.5", "态度 1.5"}));
    // 3 好评 among 5 graded ratings; the one without a grade is not among them.
    QCOMPARE(shown(a.goodRate), "60.0");
}

QTEST_APPLESS_MAIN(TestAnalysis)
#include "tst_analysis.moc"
