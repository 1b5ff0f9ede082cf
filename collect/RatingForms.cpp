#include "collect/RatingForms.h"

#include "collect/JsonValue.h"

#include <algorithm>
#include <optional>

namespace ratingforms {

namespace {

using jsonvalue::FastValue;
using jsonvalue::QtValue;

// A page number, from a number or a string of digits; none otherwise.
template <typename Value> std::optional<qint64> pageNumber(const Value& value) {
    bool ok = false;
    const qint64 number = value.text().toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

template <typename Value>
LastPage lastPageOf(qsizetype ratings, const Value& current, const Value& last) {
    if (ratings == 0)
        return LastPage::Yes;
    const std::optional<qint64> page = pageNumber(current);
    const std::optional<qint64> lastPage = pageNumber(last);
    if (!page || !lastPage)
        return LastPage::Unknown;
    return *page >= *lastPage ? LastPage::Yes : LastPage::No;
}

// The item's last page as the list names it; 0 when it names none.
template <typename Value> qint64 lastPageNumber(const Value& last) {
    return std::max<qint64>(0, pageNumber(last).value_or(0));
}

// Some lists' ratings carry the loose form's keys: where they hold a value, they are read.
template <typename Value> void takeLooseKeys(const Value& item, Rating& r, QString& grade) {
    const auto take = [&item](const char* key, QString& field) {
        const Value value = item[key];
        if (value.exists() && !value.isNull())
            field = value.text();
    };
    take("displayUserNick", r.nickname);
    take("rateContent", r.comment);
    take("rateResult", grade);
    take("dispalyRateSum", r.credit); // the marketplace's spelling
}

// The buyer's own anonymity flag, on the rating or on its user.
template <typename Value> std::optional<bool> anonymityIn(const Value& item) {
    if (const std::optional<bool> flag = flagOf(item["anony"].text()))
        return flag;
    return flagOf(item["user"]["anony"].text());
}

template <typename Value> Rating taobaoRating(const Value& item, const QDate& today) {
    Rating r;
    r.nickname = item["user"]["nick"].text();
    r.comment = item["content"].text();
    QString grade = item["rate"].text();
    r.credit = item["user"]["rank"].text();
    r.dateText = item["date"].text();
    r.variant = item["auction"]["sku"].text();
    r.followUp = item["append"]["content"].text();
    if (r.followUp.isEmpty())
        r.followUp = item["appendList"].first()["content"].text();
    r.id = item["rateId"].text();
    r.anonymous = anonymityIn(item);
    takeLooseKeys(item, r, grade);
    r.grade = gradeOf(grade);
    r.date = dateOf(r.dateText, today);
    return r;
}

template <typename Value> Rating tmallRating(const Value& item, const QDate& today) {
    Rating r;
    QString grade;
    // The buyer's credit points; older lists give only a level.
    r.credit = item["displayRateSum"].text();
    if (r.credit.isEmpty())
        r.credit = item["tamllSweetLevel"].text(); // the marketplace's spelling
    r.dateText = item["rateDate"].text();
    r.variant = item["auctionSku"].text();
    r.followUp = item["appendComment"]["content"].text();
    r.id = item["id"].text();
    r.anonymous = anonymityIn(item);
    takeLooseKeys(item, r, grade);
    r.grade = gradeOf(grade);
    r.date = dateOf(r.dateText, today);
    return r;
}

// The list of a page's top-level object, in either form.
template <typename Value> JsonPage listOf(const Value& top, const QDate& today) {
    JsonPage page;
    JsonList& list = page.list;
    page.kind = JsonPage::Kind::List;
    if (top["comments"].forEachItem(
            [&](const Value& item) { list.ratings.append(taobaoRating(item, today)); })) {
        list.lastPage = lastPageOf(list.ratings.size(), top["currentPageNum"], top["maxPage"]);
        list.lastPageNumber = lastPageNumber(top["maxPage"]);
        return page;
    }
    const Value detail = top["rateDetail"];
    if (detail["rateList"].forEachItem(
            [&](const Value& item) { list.ratings.append(tmallRating(item, today)); })) {
        list.lastPage = lastPageOf(list.ratings.size(), detail["paginator"]["page"],
                                   detail["paginator"]["lastPage"]);
        list.lastPageNumber = lastPageNumber(detail["paginator"]["lastPage"]);
        return page;
    }
    page.kind = top["comments"].isNull() ? JsonPage::Kind::NoRatings : JsonPage::Kind::NotAList;
    return page;
}

// Whether `key` opens a value that starts with `open` somewhere in the page.
bool opensWith(QStringView page, QStringView key, char16_t open) {
    for (qsizetype at = page.indexOf(key); at >= 0; at = page.indexOf(key, at + 1)) {
        qsizetype next = at + key.size();
        const auto skipBlanks = [&] {
            while (next < page.size() && QChar(page[next]).isSpace())
                ++next;
        };
        skipBlanks();
        if (next >= page.size() || page[next] != u':')
            continue;
        ++next;
        skipBlanks();
        if (next < page.size() && page[next] == open)
            return true;
    }
    return false;
}

// The list's JSON object. Tmall's list was once sent without its outer braces: such a body
// begins with its "rateDetail" member.
std::optional<QByteArray> listText(QStringView page) {
    const QStringView body = page.trimmed();
    if (!body.startsWith(u"\"rateDetail\""))
        return jsonvalue::objectText(page);
    const qsizetype last = body.lastIndexOf(u'}');
    if (last < 0)
        return std::nullopt;
    return '{' + body.first(last + 1).toUtf8() + '}';
}

} // namespace

JsonPage readJsonList(QStringView page, const QDate& today) {
    // Both forms name their list near the top; other pages are not parsed at all.
    if (!page.contains(u"\"comments\"") && !page.contains(u"\"rateDetail\""))
        return {};
    // A list that begins but does not parse was cut off or garbled: never another form.
    const auto broken = [page] {
        const bool begun =
            opensWith(page, u"\"comments\"", u'[') || opensWith(page, u"\"rateDetail\"", u'{');
        return JsonPage{begun ? JsonPage::Kind::Broken : JsonPage::Kind::NotAList, {}};
    };
    const std::optional<QByteArray> object = listText(page);
    if (!object)
        return broken();
    const std::optional<JsonPage> read =
        jsonvalue::readTop(*object, [today](const auto& top) -> JsonPage {
            if (!top.isObject())
                return {};
            return listOf(top, today);
        });
    return read ? *read : broken();
}

} // namespace ratingforms
