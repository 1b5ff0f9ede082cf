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
    if (!rows_.isEmpty() && records > 0) {
        for (ResultRow& row : rows_)
            row.cells[Number] = QString::number(row.cells[Number].toLongLong() + records);
        Q_EMIT dataChanged(index(0, Number), index(int(rows_.size()) - 1, Number));
    }
    insertTop(std::move(rows));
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
