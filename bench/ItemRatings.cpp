/*
 * Turns generated sample ratings into benchmark ratings, each given an id, date, variant and page
 * from its position i = first + n among `total` ratings of one item.
 */
#include "bench/ItemRatings.h"

#include "tools/SamplePages.h"

#include <QStringList>

QList<Rating> itemRatings(qsizetype first, int count, qsizetype total, unsigned seed) {
    static const QStringList colours = {QStringLiteral("黑色"), QStringLiteral("白色"),
                                        QStringLiteral("藏青"), QStringLiteral("浅灰")};
    static const QStringList sizes = {QStringLiteral("S"),   QStringLiteral("M"),
                                      QStringLiteral("L"),   QStringLiteral("XL"),
                                      QStringLiteral("2XL"), QStringLiteral("3XL")};
    const QList<SampleRating> samples = generatedRatings(count, seed);
    QList<Rating> out;
    out.reserve(samples.size());
    for (qsizetype n = 0; n < samples.size(); ++n) {
        const qsizetype i = first + n;
        const SampleRating& sample = samples[n];
        Rating r;
        // Ids grow with the position, so each position has its own id.
        r.id = QString::number(1'300'000'000'000LL + i);
        r.grade = gradeOf(sample.rating);
        // Dates spread back over 730 days in step with the position; `total` must not be 0. With
        // total 1000, i 500 is 365 days before the fixed day.
        const QDate day = QDate(2026, 11, 28).addDays(-(i * 730 / total));
        r.dateText = day.toString(u"yyyy-MM-dd") + QStringLiteral(" 20:13:05");
        r.date = dateOf(r.dateText, QDate(2026, 12, 31));
        r.comment = sample.comment;
        r.followUp = sample.followUp;
        r.nickname = sample.nick;
        r.credit = sample.credit;
        // `pick` lies in 0..23 and chooses one of 4 colours and 6 sizes: i 10 gives 100 % 97 = 3,
        // so colour 0 and size 3, "XL".
        const qsizetype pick = (i * i) % 97 % 24;
        r.variant =
            QStringLiteral("颜色分类:%1;尺码:%2").arg(colours[pick / 6 % 4], sizes[pick % 6]);
        // Twenty ratings to a page: positions 0–19 are page 1, position 20 starts page 2.
        r.page = 1 + i / 20;
        out.append(r);
    }
    return out;
}
