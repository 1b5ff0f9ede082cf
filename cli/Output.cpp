#include "cli/Output.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QStringList>

namespace {

// A cell on one TSV line: tabs and line breaks would split it.
QString tsvCell(QString text) {
    for (QChar& c : text) {
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    }
    return text;
}

// One JSON value as compact text.
QString json(const QJsonValue& value) {
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// Keys in a fixed order, which QJsonObject would sort.
QString jsonObject(const QList<QPair<const char*, QString>>& members) {
    QStringList parts;
    for (const auto& [key, value] : members)
        parts << json(QString::fromLatin1(key)) + u':' + value;
    return u'{' + parts.join(u',') + u'}';
}

// The nicknames of the CR LF + nickname entries.
QStringList buyerNameList(const QString& buyerNames) {
    if (buyerNames.isEmpty())
        return {};
    return buyerNames.sliced(2).split(QStringLiteral("\r\n"));
}

} // namespace

QString tsv(const Collected& collected) {
    QString out =
        QStringLiteral("number\trating\tcomment\tnickname\tcredit\tdate\tsku\tfollow_up\tid\n");
    for (const ResultRow& row : collected.rows) {
        QStringList cells;
        for (const QString& cell : row.cells)
            cells << tsvCell(cell);
        for (const QString& field : {row.date, row.variant, row.followUp, row.id})
            cells << tsvCell(field);
        out += cells.join(u'\t') + u'\n';
    }
    return out;
}

QString jsonDocument(const Collected& collected) {
    QStringList rows;
    for (const ResultRow& row : collected.rows) {
        rows << jsonObject({{"no", json(row.cells[0])},
                            {"rating", json(row.cells[1])},
                            {"comment", json(row.cells[2])},
                            {"nick", json(row.cells[3])},
                            {"credit", json(row.cells[4])},
                            {"date", json(row.date)},
                            {"sku", json(row.variant)},
                            {"follow_up", json(row.followUp)},
                            {"id", json(row.id)}});
    }
    const CollectionRun::Item& item = collected.item;
    QList<QPair<const char*, QString>> members = {
        {"item_id", json(item.itemId)},
        {"seller_id", json(item.sellerId)},
        {"title", json(item.title)},
        {"page", json(item.page)},
        {"rating_address", json(item.ratingAddress)},
        {"rows", u'[' + rows.join(u',') + u']'},
        {"users", QString::number(collected.rows.size())},
        {"good", QString::number(collected.good)},
        {"neutral", QString::number(collected.neutral)},
        {"bad", QString::number(collected.bad)},
        {"buyer_names", json(QJsonArray::fromStringList(buyerNameList(collected.buyerNames)))}};
    if (collected.overPages) {
        const QString pages =
            collected.firstPage == 0
                ? QStringLiteral("null")
                : json(QStringLiteral("%1-%2").arg(collected.firstPage).arg(collected.lastPage));
        members.append({"pages", pages});
        members.append({"last_page_reached", collected.lastPageReached ? QStringLiteral("true")
                                                                       : QStringLiteral("false")});
        members.append(
            {"advice", collected.advice ? json(*collected.advice) : QStringLiteral("null")});
        // Some items' ratings carry no class at all: no advice can be read from them.
        const bool unclassified =
            !collected.buyerNames.isEmpty() &&
            collected.good + collected.neutral + collected.bad == 0;
        members.append(
            {"classes", unclassified ? QStringLiteral("false") : QStringLiteral("true")});
        members.append({"stopped_at", collected.stoppedAt ? QString::number(*collected.stoppedAt)
                                                          : QStringLiteral("null")});
    }
    return jsonObject(members) + u'\n';
}
