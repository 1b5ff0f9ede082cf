/*
 * Writes a collection's output. rowsOf, totalsOf and buyersOf wrap a Collection in callbacks, so
 * the writers pull rows and names one at a time instead of holding a list. writeTsv writes a
 * header and then one line per row. writeJson streams a single JSON object by cutting the braces
 * off jsonObject pieces so they join up. analysisJson builds its whole object in memory. Every
 * write is converted to UTF-8, and each writer returns false at the first short write.
 */
#include "cli/Output.h"

#include "cli/JsonText.h"
#include "collect/Summary.h"
#include "core/Rates.h"

#include <QStringList>

#include <algorithm>

namespace {

bool splitsTsvLine(QChar c) {
    return c == u'\t' || c == u'\r' || c == u'\n';
}

// A cell on one TSV line: tabs and line breaks would split it.
QString tsvCell(const QString& text) {
    // Text with no tab or line break is returned without copying; otherwise each such character
    // becomes a space.
    if (std::none_of(text.cbegin(), text.cend(), splitsTsvLine))
        return text;
    QString cell = text;
    std::replace_if(cell.begin(), cell.end(), splitsTsvLine, u' ');
    return cell;
}

// Keys in a fixed order, which QJsonObject would sort.
QString jsonObject(const QList<QPair<const char*, QString>>& members) {
    // Values must already be JSON text; only keys are escaped. For example,
    // {"a","1"},{"b","\"x\""} gives {"a":1,"b":"x"}. A size above 1 means a member is already
    // written, so a comma is needed.
    QString out(1, u'{');
    for (const auto& [key, value] : members) {
        if (out.size() > 1)
            out += u',';
        out += jsonString(QString::fromLatin1(key)) + u':' + value;
    }
    return out + u'}';
}

bool write(QIODevice& to, QStringView text) {
    const QByteArray bytes = text.toUtf8();
    // A partial write counts as a failure.
    return to.write(bytes) == bytes.size();
}

} // namespace

RatingRows rowsOf(const Collection& collection) {
    // The callback holds the collection by reference, so the collection must outlive it; the loop
    // stops at the first row put refuses.
    return [&collection](const std::function<bool(const Rating&, qint64)>& put) {
        for (qsizetype row = 0; row < collection.rowCount(); ++row) {
            if (!put(collection.row(row), collection.rowNumber(row)))
                return false;
        }
        return true;
    };
}

OutputTotals totalsOf(const Collection& collection) {
    return {collection.records(),         collection.good(),
            collection.neutral(),         collection.bad(),
            collection.firstPage(),       collection.lastPage(),
            collection.lastPageReached(), collection.resumePage()};
}

BuyerNames buyersOf(const Collection& collection) {
    return [&collection](const std::function<void(const QString&)>& put) {
        // One CR LF + nickname entry per buyer.
        const QString& names = collection.buyerNames();
        if (names.isEmpty())
            return true;
        // The names are one string of CR LF + nickname entries: sliced(2) drops the leading CR LF,
        // then splitting on CR LF gives each name, so "\r\nA\r\nB" gives A and B. The isEmpty()
        // test above keeps sliced(2) off an empty string.
        for (const QStringView name : QStringView(names).sliced(2).tokenize(u"\r\n"))
            put(name.toString());
        return true;
    };
}

bool writeTsv(QIODevice& to, const RatingRows& rows) {
    if (!write(to, u"number\trating\tcomment\tnickname\tcredit\tdate\tsku\tfollow_up\tid\n"))
        return false;
    // One line buffer is reused for every row.
    QString line;
    return rows([&](const Rating& r, qint64 number) {
        line.clear();
        for (const QString& field :
             {QString::number(number), gradeWord(r.grade), r.comment, r.nickname, r.credit,
              r.dateText, r.variant, r.followUp, r.id}) {
            line += tsvCell(field);
            line += u'\t';
        }
        // The tab after the ninth cell becomes the newline, so each line has nine cells.
        line.back() = u'\n';
        return write(to, line);
    });
}

bool writeJson(QIODevice& to, const Item& item, const RunReport& report, const RatingRows& rows,
               const std::function<OutputTotals()>& totals, const BuyerNames& buyers) {
    const QString head = jsonObject({{"item_id", jsonString(item.itemId)},
                                     {"seller_id", jsonString(item.sellerId)},
                                     {"title", jsonString(item.title)},
                                     {"page", jsonString(QString::number(report.page))},
                                     {"rating_address", jsonString(report.ratingAddress)}});
    // The head's closing brace is cut off so the rows array continues the same object.
    if (!write(to, QString(QStringView(head).chopped(1) + QStringLiteral(",\"rows\":["))))
        return false;
    qint64 users = 0;
    QString row;
    const bool rowsWritten = rows([&](const Rating& r, qint64 number) {
        row = jsonObject({{"no", jsonString(QString::number(number))},
                          {"rating", jsonString(gradeWord(r.grade))},
                          {"comment", jsonString(r.comment)},
                          {"nick", jsonString(r.nickname)},
                          {"credit", jsonString(r.credit)},
                          {"date", jsonString(r.dateText)},
                          {"sku", jsonString(r.variant)},
                          {"follow_up", jsonString(r.followUp)},
                          {"id", jsonString(r.id)}});
        // users counts the rows written; every row after the first is preceded by a comma.
        if (users++ > 0)
            row.prepend(u',');
        return write(to, row);
    });
    if (!rowsWritten)
        return false;
    const OutputTotals all = totals();
    const QString counts = jsonObject({{"users", QString::number(users)},
                                       {"good", QString::number(all.good)},
                                       {"neutral", QString::number(all.neutral)},
                                       {"bad", QString::number(all.bad)}});
    // Both braces of the counts object are cut off so its members join the outer object, giving
    // ],"users":N,...,"buyer_names":[.
    if (!write(to, QString(QStringLiteral("],") + QStringView(counts).sliced(1).chopped(1) +
                           QStringLiteral(",\"buyer_names\":["))))
        return false;
    // The names go out in blocks: a million of them are not held at once.
    QString names;
    bool firstName = true, namesWritten = true;
    const bool buyersRead = buyers([&](const QString& name) {
        if (!firstName)
            names += u',';
        firstName = false;
        names += jsonString(name);
        // A block is flushed at 32K code units. After one failed write namesWritten stays false
        // and later blocks are skipped, though the names are still read.
        if (names.size() >= 32 * 1024) {
            namesWritten = namesWritten && write(to, names);
            names.clear();
        }
    });
    // The last, partial block is written here.
    if (!buyersRead || !namesWritten || !write(to, names))
        return false;
    QList<QPair<const char*, QString>> members;
    if (report.overPages) {
        const QString pages =
            all.firstPage == 0
                ? QStringLiteral("null")
                : jsonString(QStringLiteral("%1-%2").arg(all.firstPage).arg(all.lastPage));
        // Advice only when the run covered page 1 through the item's last page. Pages 1-12 with
        // the last page reached get it; 3-12 gets null.
        const bool whole = all.lastPageReached && all.firstPage == 1;
        const std::optional<QString> advice =
            whole ? buyingAdvice(all.good, all.neutral, all.bad) : std::nullopt;
        members.append({"pages", pages});
        members.append({"last_page_reached",
                        all.lastPageReached ? QStringLiteral("true") : QStringLiteral("false")});
        members.append({"advice", advice ? jsonString(*advice) : QStringLiteral("null")});
        // Some items' ratings carry no grade at all: no advice can be read from them.
        const bool ungraded = all.records > 0 && all.good + all.neutral + all.bad == 0;
        members.append({"classes", ungraded ? QStringLiteral("false") : QStringLiteral("true")});
        // A resume page of 0 is written as null.
        members.append({"stopped_at", all.resumePage != 0 ? QString::number(all.resumePage)
                                                          : QStringLiteral("null")});
    }
    if (report.library)
        members.append({"new_ratings", report.newRatings ? QString::number(*report.newRatings)
                                                         : QStringLiteral("null")});
    // Without extra members the array and object close with "]}". Otherwise the members object
    // loses its opening brace, so its members continue the outer object.
    return write(to, members.isEmpty()
                         ? QStringLiteral("]}\n")
                         : QString(QStringLiteral("],") + jsonObject(members).sliced(1) + u'\n'));
}

QString analysisJson(const analysis::Analysis& figures) {
    const auto number = [](qint64 n) { return QString::number(n); };
    // A share, ratio or rate with its one decimal, as the window shows it.
    const auto tenths = [](std::optional<qint64> t) {
        return t ? tenthsText(*t) : QStringLiteral("null");
    };
    QStringList months;
    for (const analysis::MonthCounts& m : figures.months)
        months << jsonObject({{"month", jsonString(m.month.toString(u"yyyy-MM"))},
                              {"good", number(m.good)},
                              {"neutral", number(m.neutral)},
                              {"bad", number(m.bad)},
                              {"unclassified", number(m.unclassified)},
                              {"neutral_bad_share", tenths(m.neutralBadShare)}});
    QStringList variants;
    for (const analysis::VariantCounts& v : figures.variants)
        variants << jsonObject({{"variant", jsonString(v.variant)},
                                {"count", number(v.count)},
                                {"neutral_bad", number(v.neutralBad)},
                                {"neutral_bad_share", tenths(v.neutralBadShare)}});
    QStringList terms;
    for (const analysis::TermCounts& t : figures.terms)
        terms << jsonObject({{"term", jsonString(t.term)},
                             {"neutral_bad", number(t.neutralBad)},
                             {"good", number(t.good)},
                             {"ratio", tenths(t.shareRatio)}});
    return jsonObject(
               {{"months", u'[' + months.join(u',') + u']'},
                {"undated", number(figures.undated)},
                {"variants", u'[' + variants.join(u',') + u']'},
                {"terms", u'[' + terms.join(u',') + u']'},
                {"classes", figures.graded ? QStringLiteral("true") : QStringLiteral("false")},
                {"good_rate", tenths(figures.goodRate)}}) +
           u'\n';
}
