/*
 * Interns texts in an open-addressed table whose slots point into texts_. On a miss, find() leaves
 * the text's tag and the free slot it reached in tag_ and freeSlot_. add() writes there, so it
 * must directly follow a failed find().
 */
#include "core/TextPool.h"

#include <QHashFunctions>

namespace {

quint32 tagOf(QStringView text) {
    // Seeded per process: a page cannot choose texts that all fall into one slot.
    static const size_t seed = QHashSeed::globalSeed();
    const size_t hash = qHash(text, seed);
    // XORs the upper bits of the hash into the 32 bits kept as the tag.
    return quint32(hash ^ (hash >> 32));
}

} // namespace

qsizetype TextPool::find(QStringView text) {
    // Grows when one more text would fill over half the slots: 8 texts in 16 slots give 18 > 16,
    // so the table grows to 32.
    if (slots_.empty() ||
        (2 * (texts_.size() + 1) > slots_.size() && qsizetype(texts_.size()) < most_))
        grow();
    tag_ = tagOf(text);
    const size_t mask = slots_.size() - 1;
    for (size_t at = tag_ & mask;; at = (at + 1) & mask) {
        const quint64 slot = slots_[at];
        if (slot == 0) {
            freeSlot_ = at;
            return -1;
        }
        if (quint32(slot >> 32) == tag_) {
            const qsizetype index = qsizetype(quint32(slot)) - 1;
            if (QStringView(texts_[size_t(index)]) == text)
                return index;
        }
    }
}

qsizetype TextPool::add(const QString& text) {
    if (qsizetype(texts_.size()) >= most_)
        return -1;
    texts_.push_back(text);
    // After the push, texts_.size() is the new place plus one, so a stored slot is never 0.
    slots_[freeSlot_] = quint64(tag_) << 32 | quint64(texts_.size());
    return qsizetype(texts_.size()) - 1;
}

void TextPool::grow() {
    std::vector<quint64> old(std::max<size_t>(16, 2 * slots_.size()), 0);
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const quint64 slot : old) {
        if (slot == 0)
            continue;
        size_t at = quint32(slot >> 32) & mask;
        while (slots_[at] != 0)
            at = (at + 1) & mask;
        slots_[at] = slot;
    }
}
