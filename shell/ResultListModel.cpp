/*
 * Presents the collection's rows to a table view, keeping its own count of the rows the view
 * knows. shown_ counts those rows. Rows the collection gained since then sit on top, unshown() of
 * them, and each position skips past them until sync inserts them. ratingsAdded runs sync,
 * listReset rebuilds the whole model, and newMarked repaints the new-row band or ends new-only
 * mode.
 */
#include "shell/ResultListModel.h"

#include <QColor>

namespace {
struct ColumnDef {
    const char16_t* header;
    int widthTwips;
};
// Widths are in twips, one per column in Column order; the panel turns them into pixels when it
// sizes the list.
constexpr ColumnDef kColumns[ResultListModel::ColumnCount] = {
    {u"序号", 1100}, {u"评价", 600}, {u"用户评论", 7000}, {u"淘宝用户名", 1440}, {u"信用", 600},
};
} // namespace

const QColor ResultListModel::NewRowColour(0xff, 0xf1, 0xb8);
const QColor ResultListModel::BadGradeColour(0xd4, 0x1c, 0x1c);
const QColor ResultListModel::NeutralGradeColour(0xe0, 0x7b, 0x00);

ResultListModel::ResultListModel(Collection& collection, QObject* parent)
    : QAbstractTableModel(parent), collection_(collection) {
    connect(&collection_, &Collection::ratingsAdded, this, &ResultListModel::sync);
    connect(&collection_, &Collection::listReset, this, &ResultListModel::reset);
    connect(&collection_, &Collection::newMarked, this, &ResultListModel::newMarked);
    reset();
}

void ResultListModel::setNewOnly(bool newOnly) {
    // New-only mode turns on only while the collection has new rows on top; a request at any other
    // time counts as off.
    newOnly = newOnly && collection_.newOnTop() > 0;
    if (newOnly == newOnly_)
        return;
    beginResetModel();
    newOnly_ = newOnly;
    endResetModel();
}

void ResultListModel::newMarked() {
    // Once the marks are gone, new-only mode ends by itself rather than listing nothing.
    if (newOnly_ && collection_.newOnTop() == 0) {
        setNewOnly(false);
        return;
    }
    // Only the background changes, repainted for every listed row since the marks may cover any of
    // them.
    if (shown_ > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1),
                           {Qt::BackgroundRole});
}

QString ResultListModel::columnHeader(int column) {
    return QString::fromUtf16(kColumns[column].header);
}

int ResultListModel::columnWidthTwips(int column) {
    return kColumns[column].widthTwips;
}

// Example: if 100 records were shown and 20 more have come in whose rows are still unshown, each
// number is the collection's row number less 20.
qint64 ResultListModel::number(int position) const {
    // Numbered as the view last heard: the rows above it only count once they are shown.
    return collection_.rowNumber(unshown() + position - 1) -
           (collection_.records() - shownRecords_);
}

void ResultListModel::sync() {
    const int older = shown_;
    // New rows go in at the top in one insert, so every row the view already had moves down by
    // added.
    const int added = int(unshown());
    if (added > 0) {
        beginInsertRows({}, 0, added - 1);
        shown_ += added;
        endInsertRows();
    }
    const bool renumbered = collection_.records() != shownRecords_;
    shownRecords_ = collection_.records();
    // The older rows, now after the added ones, repaint only their number column, and only when
    // the record count moved, since their numbers depend on it.
    if (older > 0 && renumbered)
        Q_EMIT dataChanged(index(added, Number), index(added + older - 1, Number));
}

void ResultListModel::reset() {
    beginResetModel();
    // Afterwards the view knows every row, so unshown() is 0.
    shown_ = int(collection_.rowCount());
    shownRecords_ = collection_.records();
    endResetModel();
}

int ResultListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    // The new rows are the first rows, so new-only mode just caps the count at their number.
    return newOnly_ ? int(std::min<qsizetype>(shown_, collection_.newOnTop())) : shown_;
}

int ResultListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
    // Rows past shown_ and a collection that has fewer rows than the view knows of give no data.
    if (!index.isValid() || index.row() >= shown_ || unshown() < 0)
        return {};
    const Rating& r = rating(index.row() + 1);
    if (role == Qt::BackgroundRole)
        return collection_.isNew(unshown() + index.row()) ? QVariant(NewRowColour) : QVariant();
    if (role == Qt::ForegroundRole) {
        if (index.column() != Grade)
            return {};
        if (r.grade == Grade::Bad)
            return BadGradeColour;
        if (r.grade == Grade::Neutral)
            return NeutralGradeColour;
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Number:
        return QString::number(number(index.row() + 1));
    case Grade:
        return gradeWord(r.grade);
    case Comment:
        return r.comment;
    case Nickname:
        return r.nickname;
    case Credit:
        return r.credit;
    default:
        return {};
    }
}

QVariant ResultListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < ColumnCount)
        return columnHeader(section);
    return {};
}

Qt::ItemFlags ResultListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
