// vantor-collect: one collection run without a window, for scripts and batch use.
#include "collect/CollectionRun.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <cstdio>

namespace {

enum ExitStatus { Finished = 0, Refused = 2, NoRatings = 3, Failed = 4 };

void write(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

// A cell on one TSV line: tabs and line breaks would split it.
QString tsvCell(QString text) {
    for (QChar& c : text) {
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    }
    return text;
}

QString tsv(const CollectionRun::Result& result) {
    QString out =
        QStringLiteral("number\trating\tcomment\tnickname\tcredit\tdate\tsku\tfollow_up\tid\n");
    for (const ResultRow& row : result.rows) {
        QStringList cells;
        for (const QString& cell : row.cells)
            cells << tsvCell(cell);
        for (const QString& field : {row.date, row.variant, row.followUp, row.id})
            cells << tsvCell(field);
        out += cells.join(u'\t') + u'\n';
    }
    return out;
}

// The nicknames of the CR LF + nickname entries.
QStringList buyerNameList(const CollectionRun::Result& result) {
    if (result.buyerNames.isEmpty())
        return {};
    return result.buyerNames.sliced(2).split(QStringLiteral("\r\n"));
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

QString jsonDocument(const CollectionRun::Result& result) {
    QStringList rows;
    for (const ResultRow& row : result.rows) {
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
    const CollectionRun::Item& item = result.item;
    return jsonObject({{"item_id", json(item.itemId)},
                       {"seller_id", json(item.sellerId)},
                       {"title", json(item.title)},
                       {"page", json(item.page)},
                       {"rating_address", json(item.ratingAddress)},
                       {"rows", u'[' + rows.join(u',') + u']'},
                       {"users", QString::number(result.rows.size())},
                       {"good", QString::number(result.good)},
                       {"neutral", QString::number(result.neutral)},
                       {"bad", QString::number(result.bad)},
                       {"buyer_names", json(QJsonArray::fromStringList(buyerNameList(result)))}}) +
           u'\n';
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Collects the buyer ratings of one rating page of a Taobao or Tmall item."));
    parser.addHelpOption();
    const QCommandLineOption page(QStringLiteral("page"),
                                  QStringLiteral("Rating page to collect (default 1)."),
                                  QStringLiteral("TEXT"), QStringLiteral("1"));
    const QCommandLineOption keepAnonymous(QStringLiteral("keep-anonymous"),
                                           QStringLiteral("Keep the rows of anonymous buyers."));
    const QCommandLineOption format(QStringLiteral("format"),
                                    QStringLiteral("Output format: tsv (default) or json."),
                                    QStringLiteral("tsv|json"), QStringLiteral("tsv"));
    parser.addOptions({page, keepAnonymous, format});
    parser.addPositionalArgument(QStringLiteral("LINK"), QStringLiteral("The item link."));

    if (!parser.parse(app.arguments())) {
        write(stderr, parser.errorText() + u'\n');
        return Refused;
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(Finished);
    const QString formatName = parser.value(format);
    if (parser.positionalArguments().size() != 1 ||
        (formatName != u"tsv" && formatName != u"json")) {
        write(stderr, parser.helpText());
        return Refused;
    }

    CollectionRun run;
    int status = Finished;
    QObject::connect(&run, &CollectionRun::finished, &app,
                     [&](const CollectionRun::Result& result) {
                         write(stdout, formatName == u"json" ? jsonDocument(result) : tsv(result));
                         QCoreApplication::exit(Finished);
                     });
    QObject::connect(&run, &CollectionRun::stopped, &app, [&](const CollectionRun::Stop& stop) {
        write(stderr, stop.reason.isEmpty() ? stop.message + u'\n'
                                            : stop.message + u' ' + stop.reason + u'\n');
        status = stop.kind == CollectionRun::StopKind::Refused     ? Refused
                 : stop.kind == CollectionRun::StopKind::NoRatings ? NoRatings
                                                                   : Failed;
        QCoreApplication::exit(status);
    });
    run.start({parser.positionalArguments().first(), parser.value(page),
               !parser.isSet(keepAnonymous), QString()});
    // A refusal arrives before the loop runs.
    if (status != Finished)
        return status;
    return QCoreApplication::exec();
}
