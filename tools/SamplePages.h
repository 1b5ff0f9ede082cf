// Rating pages in the marketplace's format, for the sample marketplace, tests and benchmarks.
#pragma once

#include <QList>
#include <QString>

#include <utility>

struct SampleRating {
    SampleRating() = default;
    SampleRating(QString comment, QString nick, QString rating, QString credit,
                 bool anonymous = false, QString followUp = {})
        : comment(std::move(comment)), nick(std::move(nick)), rating(std::move(rating)),
          credit(std::move(credit)), anonymous(anonymous), followUp(std::move(followUp)) {}

    QString comment; // written into the page as it stands (escapes and entities raw)
    QString nick;
    QString rating; // the raw JSON value: 1, 0, -1, or anything else
    QString credit; // the raw JSON value
    bool anonymous = false;
    QString followUp; // the buyer's later comment, if any
    QString id;       // the JSON lists' id; empty: one made from the page and the place
    QString date;     // empty: a day of November 2026 made from the place
    QString variant;  // empty: the form's own
};

// The rating host's reply: a JavaScript assignment of the rating list.
QString ratingPage(const QList<SampleRating>& ratings, int currentPage = 1, int maxPage = 1);

// The Taobao JSON list, wrapped as JSONP. Ratings alternate between a numeric and a text
// "rate"; a follow-up goes in "append" and, every other one, in "appendList" instead.
QString taobaoJsonPage(const QList<SampleRating>& ratings, int currentPage = 1, int maxPage = 1);

// The Tmall JSON list, wrapped as JSONP; it has no rating class. Its ratings give the buyer's
// credit as a level, and with `creditPoints` also as points (displayRateSum), as today's do.
QString tmallJsonPage(const QList<SampleRating>& ratings, int currentPage = 1, int lastPage = 1,
                      bool creditPoints = false);

// The rating API's answer: the page's ratings in `data.rateList`, wrapped as mtopjsonp1(...).
// Every other rating names its variant in skuMap instead of skuValueStr.
QString apiJsonPage(const QList<SampleRating>& ratings, int page, bool hasNext);

// The rating API's answer that carries only `ret`, such as "FAIL_SYS_TOKEN_EMPTY::令牌为空".
QString apiFailure(const QString& ret);

// A loose key list of `records` records whose credit and rating keys stop after the fifth:
// every later record repeats the fifth one's values.
QString runOutPage(int records);

// The reply for an item without ratings.
QString emptyRatingPage();

// Today's lists mask every buyer's nickname (寒***炙, x**9) and say with a flag who chose to be
// anonymous: the nicknames of `ratings` masked so, their flags kept.
void maskNicknames(QList<SampleRating>& ratings);

// `count` realistic ratings (about 700 bytes of page each), the same for the same seed.
QList<SampleRating> generatedRatings(int count, unsigned seed = 1);
