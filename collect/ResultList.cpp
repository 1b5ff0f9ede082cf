/*
 * Holds the result rows as a flat table model that only grows at the top, each batch going above
 * the rows already listed. insertPageTop wraps placePageOnTop's renumbering in Qt's insert
 * notifications, then reports the shifted Number cells as changed, so views see both the new rows
 * and the old rows' new numbers.
 */
#include "collect/ResultList.h"

namespace {
struct ColumnDef {
    const char16_t* header;
    int widthTwips;
};
constexpr ColumnDef kColumns[ResultList::ColumnCount] = {
    {u"序号", 1100}, {u"评价", 600}, {u"用户评论", 7000}, {u"淘宝用户名", 1440}, {u"信用", 600},
};
} // namespace

// Each old number is read as an integer and raised by `records` (a number that is not an integer
// reads as 0). With records 20, a row numbered 3 becomes 23, and the page's own rows go above it.
void placePageOnTop(QList<ResultRow>& listed, QList<ResultRow> page, qint64 records) {
    for (ResultRow& row : listed)
        row.cells[ResultList::Number] =
            QString::number(row.cells[ResultList::Number].toLongLong() + records);
    page.append(std::move(listed));
    listed = std::move(page);
}

ResultList::ResultList(QObject* parent) : QAbstractTableModel(parent) {}

QString ResultList::columnHeader(int column) {
    return QString::fromUtf16(kColumns[column].header);
}

int ResultList::columnWidthTwips(int column) {
    return kColumns[column].widthTwips;
}

void ResultList::clear() {
    if (rows_.isEmpty())
        return;
    beginResetModel();
    rows_.clear();
    endResetModel();
}

void ResultList::insertTop(QList<ResultRow> rows) {
    if (rows.isEmpty())
        return;
    beginInsertRows({}, 0, int(rows.size()) - 1);
    if (rows_.isEmpty()) {
        rows_ = std::move(rows);
    } else {
        rows.append(std::move(rows_));
        rows_ = std::move(rows);
    }
    endInsertRows();
}

void ResultList::insertPageTop(QList<ResultRow> rows, qint64 records) {
    const int older = int(rows_.size());
    const int added = int(rows.size());
    // An empty page inserts no rows, but the rows already listed may still be renumbered below.
    if (added > 0)
        beginInsertRows({}, 0, added - 1);
    placePageOnTop(rows_, std::move(rows), records);
    if (added > 0)
        endInsertRows();
    // After the insert the old rows sit at added to added+older-1; 20 added over 40 older marks
    // rows 20 to 59 in the Number column.
    if (older > 0 && records > 0)
        Q_EMIT dataChanged(index(added, Number), index(added + older - 1, Number));
}

int ResultList::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int ResultList::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ResultList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size() || index.column() >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return rows_.at(index.row()).cells[size_t(index.column())];
    return {};
}

QVariant ResultList::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < ColumnCount)
        return columnHeader(section);
    return {};
}

Qt::ItemFlags ResultList::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
