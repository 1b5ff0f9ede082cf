#include "collect/Harvest.h"

#include <vector>

namespace harvest {

namespace {

// Start of each piece after an occurrence of `delimiter`, up to `limit` of them.
std::vector<qsizetype> pieceStarts(QStringView page, QStringView delimiter, qint64 limit) {
    std::vector<qsizetype> starts;
    starts.reserve(size_t(std::min<qint64>(limit, 1 << 20)) + 1);
    qsizetype from = 0;
    while (qint64(starts.size()) <= limit) {
        const qsizetype at = page.indexOf(delimiter, from);
        if (at < 0)
            break;
        starts.push_back(at + delimiter.size());
        from = at + delimiter.size();
    }
    return starts;
}

// Piece i (from 1) of a key: from its i-th occurrence to the next one or the end of the page.
// Past the last occurrence the previous piece stays, as `last`.
class KeyPieces {
public:
    KeyPieces(QStringView page, QStringView delimiter, qint64 records, const QString& carried)
        : page_(page), delimiterSize_(delimiter.size()),
          starts_(pieceStarts(page, delimiter, records)), last_(carried) {}

    QStringView piece(qint64 i) {
        if (i <= qint64(starts_.size())) {
            const qsizetype begin = starts_[size_t(i - 1)];
            const qsizetype end = i < qint64(starts_.size())
                                      ? starts_[size_t(i)] - delimiterSize_
                                      : page_.size();
            last_ = page_.sliced(begin, end - begin);
        }
        return last_;
    }

    QString lastPiece() const { return last_.toString(); }

private:
    QStringView page_;
    qsizetype delimiterSize_;
    std::vector<qsizetype> starts_;
    QStringView last_;
};

QString withoutCommasAndQuotes(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c != u',' && c != u'"')
            out.append(c);
    }
    return out;
}

} // namespace

QString CutValue(QStringView piece) {
    if (piece.startsWith(u'"')) {
        for (qsizetype i = 1; i < piece.size(); ++i) {
            if (piece[i] == u'\\' && i + 1 < piece.size()) {
                ++i;
                continue;
            }
            if (piece[i] == u'"') {
                // An escaped quote goes with its backslash; other escapes stay raw.
                QString out;
                out.reserve(i - 1);
                for (qsizetype j = 1; j < i; ++j) {
                    if (piece[j] == u'\\' && j + 1 < i) {
                        if (piece[j + 1] != u'"')
                            out.append(piece[j]).append(piece[j + 1]);
                        ++j;
                        continue;
                    }
                    out.append(piece[j]);
                }
                return out;
            }
        }
    }
    const qsizetype comma = piece.indexOf(u',');
    if (comma < 0)
        return {};
    return withoutCommasAndQuotes(piece.first(comma + 1));
}

qint64 countRecords(QStringView page) { return page.count(NickDelimiter); }

QString ratingWord(QStringView value) {
    if (value == u"1")
        return QStringLiteral("好评");
    if (value == u"0")
        return QStringLiteral("中评");
    if (value == u"-1")
        return QStringLiteral("差评");
    return {};
}

bool isAnonymous(const ResultRow& row) {
    return row.SubItems(ResultList::yhm).contains(u'*');
}

Outcome harvestPage(QStringView page, qint64 records, Pieces& pieces) {
    Outcome out;
    if (records <= 0)
        return out;
    KeyPieces nicks(page, NickDelimiter, records, pieces.nick);
    KeyPieces comments(page, CommentDelimiter, records, pieces.comment);
    KeyPieces credits(page, CreditDelimiter, records, pieces.credit);
    KeyPieces ratings(page, RatingDelimiter, records, pieces.rating);

    out.rows.resize(records);
    for (qint64 i = 1; i <= records; ++i) {
        const QString nick = CutValue(nicks.piece(i));
        const QString rating = CutValue(ratings.piece(i));
        out.buyerNames.append(u"\r\n").append(nick);

        // Each record goes on top, so record i ends at list position records - i.
        ResultRow& row = out.rows[records - i];
        row.cells[ResultList::yhid] = QString::number(records - i + 1);
        row.cells[ResultList::spm] = CutValue(comments.piece(i));
        row.cells[ResultList::yhm] = nick;
        row.cells[ResultList::xiny] = CutValue(credits.piece(i));
        row.cells[ResultList::pj] = ratingWord(rating);
        if (rating == u"1")
            ++out.good;
        else if (rating == u"0")
            ++out.neutral;
        else if (rating == u"-1")
            ++out.bad;
    }
    pieces.nick = nicks.lastPiece();
    pieces.comment = comments.lastPiece();
    pieces.credit = credits.lastPiece();
    pieces.rating = ratings.lastPiece();
    return out;
}

} // namespace harvest
