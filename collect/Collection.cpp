#include "collect/Collection.h"

#include "collect/Summary.h"

#include <QCryptographicHash>

namespace {

// A page's ratings in order: two pages with the same fingerprint list the same ratings.
QByteArray fingerprint(const QList<Rating>& ratings) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const auto add = [&hash](const QString& text) {
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(text.utf16()),
                                    text.size() * qsizetype(sizeof(char16_t))));
        hash.addData(QByteArrayView("\0", 2));
    };
    for (const Rating& r : ratings) {
        add(r.nickname);
        add(r.comment);
        add(gradeWord(r.grade));
    }
    return hash.result();
}

} // namespace

Collection::Added Collection::addPage(qint64 page, QList<Rating> ratings, bool listAnonymous) {
    // The marketplace shifts its pages while new ratings arrive: one already listed goes.
    if (!ids_.isEmpty())
        ratings.removeIf(
            [this](const Rating& r) { return !r.id.isEmpty() && ids_.contains(r.id); });
    if (ratings.isEmpty())
        return {};
    // The marketplace answering past its end gives the page before again.
    QByteArray print = fingerprint(ratings);
    if (print == lastFingerprint_)
        return {0, true};
    lastFingerprint_ = std::move(print);

    ratings_.reserve(ratings_.size() + ratings.size());
    for (Rating& r : ratings) {
        if (!r.id.isEmpty())
            ids_.insert(r.id);
        buyerNames_.append(u"\r\n").append(r.nickname);
        switch (r.grade) {
        case Grade::Good:
            ++good_;
            break;
        case Grade::Neutral:
            ++neutral_;
            break;
        case Grade::Bad:
            ++bad_;
            break;
        case Grade::None:
            break;
        }
        r.page = page;
        if (listAnonymous || !isAnonymous(r.nickname))
            listed_.append(ratings_.size());
        ratings_.append(std::move(r));
    }
    records_ += ratings.size();
    if (firstPage_ == 0)
        firstPage_ = page;
    lastPage_ = page;
    return {ratings.size(), false};
}

std::optional<QString> Collection::advice() const {
    if (!isWhole())
        return std::nullopt;
    return buyingAdvice(good_, neutral_, bad_);
}

void Collection::clearList() {
    ratings_.clear();
    listed_.clear();
}
