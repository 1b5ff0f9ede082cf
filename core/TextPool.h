// Equal texts held as one string: the ratings of a page that repeat a text (a credit, a
// variant, a day, a default comment, a masked buyer) share its characters.
#pragma once

#include <QString>
#include <QStringView>

#include <vector>

class TextPool {
public:
    // A pool of at most `most` texts: past them a new text is looked up but not kept, so that
    // a key whose values seldom repeat keeps a small pool.
    explicit TextPool(qsizetype most) : most_(most) {}

    // The place of the text equal to `text`; -1 when the pool has none.
    qsizetype find(QStringView text);
    // Keeps `text`, which the find() just before did not find, sharing its characters; its
    // place, or -1 when the pool is full.
    qsizetype add(const QString& text);

    const QString& at(qsizetype index) const { return texts_[size_t(index)]; }

private:
    void grow();

    qsizetype most_;
    std::vector<QString> texts_; // in the order first seen
    // Open addressing over texts_, at most half full: a text's hash tag above its place plus
    // one; 0 for a free slot.
    std::vector<quint64> slots_;
    // Where the text the last find() did not find goes.
    size_t freeSlot_ = 0;
    quint32 tag_ = 0;
};
