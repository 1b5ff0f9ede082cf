// vantor-collect: one collection run without a window, for scripts and batch use.
#include "collect/HeadlessRun.h"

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

QString tsv(const headless::Result& result) {
    QString out = QStringLiteral("number\trating\tcomment\tnickname\tcredit\n");
    for (const ResultRow& row : result.rows) {
        QStringList cells;
        for (const QString& cell : row.cells)
            cells << tsvCell(cell);
        out += cells.join(u'\t') + u'\n';
    }
    return out;
}

// One JSON value as compact text.
QString json(const QJsonValue& value) {
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// Keys in a fixed order, which QJsonObject would sort.
QString jsonObject(const QList<QPair<QString, QString>>& members) {
    QStringList parts;
    for (const auto& [key, value] : members)
        parts << json(key) + u':' + value;
    return u'{' + parts.join(u',') + u'}';
}

QString jsonDocument(const headless::Result& result) {
    QStringList rows;
    for (const ResultRow& row : result.rows) {
        rows << jsonObject({{"no", json(row.cells[0])},
                            {"rating", json(row.cells[1])},
                            {"comment", json(row.cells[2])},
                            {"nick", json(row.cells[3])},
                            {"credit", json(row.cells[4])}});
    }
    return jsonObject({{"item_id", json(result.itemId)},
                       {"seller_id", json(result.sellerId)},
                       {"title", json(result.title)},
                       {"page", json(result.page)},
                       {"rating_address", json(result.ratingAddress)},
                       {"rows", u'[' + rows.join(u',') + u']'},
                       {"users", QString::number(result.rows.size())},
                       {"good", QString::number(result.good)},
                       {"neutral", QString::number(result.neutral)},
                       {"bad", QString::number(result.bad)},
                       {"buyer_names", json(QJsonArray::fromStringList(result.buyerNames))}}) +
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

    const headless::Result result = headless::run(
        {parser.positionalArguments().first(), parser.value(page), parser.isSet(keepAnonymous)});
    switch (result.outcome) {
    case headless::Outcome::Finished:
        write(stdout, formatName == u"json" ? jsonDocument(result) : tsv(result));
        return Finished;
    case headless::Outcome::Refused:
        write(stderr, result.message + u'\n');
        return Refused;
    case headless::Outcome::NoRatings:
        write(stderr, result.message + u'\n');
        return NoRatings;
    case headless::Outcome::Failed:
        break;
    }
    write(stderr, result.message + u'\n');
    return Failed;
}
