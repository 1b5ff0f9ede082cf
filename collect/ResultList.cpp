#include "collect/ResultList.h"

#include <algorithm>

namespace {
struct ColumnDef {
    const char16_t* key;
    const char16_t* header;
    int widthTwips;
};
constexpr ColumnDef kColumns[ResultList::ColumnCount] = {
    {u"yhid", u"序号", 1100}, {u"pj", u"评价", 600},     {u"spm", u"用户评论", 7000},
    {u"yhm", u"淘宝用户名", 1440}, {u"xiny", u"信用", 600},
};
} // namespace

ResultList::ResultList(QObject* parent) : QAbstractTableModel(parent) {}

int ResultList::SubItemIndex(QStringView key) {
    for (int i = 0; i < ColumnCount; ++i) {
        if (key == QStringView(kColumns[i].key))
            return i;
    }
    return -1;
}

QString ResultList::ColumnKey(int column) { return QString::fromUtf16(kColumns[column].key); }

QString ResultList::ColumnHeader(int column) {
    return QString::fromUtf16(kColumns[column].header);
}

int ResultList::ColumnWidthTwips(int column) { return kColumns[column].widthTwips; }

int ResultList::Add(int position, const QString& key, const QString& text) {
    Q_UNUSED(key); // rows carry no key
    const int row = position - 1;
    beginInsertRows({}, row, row);
    ResultRow r;
    r.cells[0] = text;
    rows_.insert(row, std::move(r));
    endInsertRows();
    return position;
}

void ResultList::setSubItems(int position, int index, const QString& value) {
    const int row = position - 1;
    rows_[row].cells[index] = value;
    const QModelIndex cell = this->index(row, index);
    Q_EMIT dataChanged(cell, cell, {Qt::DisplayRole});
}

void ResultList::Remove(int position) {
    const int row = position - 1;
    beginRemoveRows({}, row, row);
    rows_.removeAt(row);
    endRemoveRows();
}

void ResultList::Clear() {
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

void ResultList::removeIf(const std::function<bool(const ResultRow&)>& drop) {
    if (std::none_of(rows_.cbegin(), rows_.cend(), drop))
        return;
    beginResetModel();
    rows_.removeIf(drop);
    endResetModel();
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
        return rows_.at(index.row()).cells[index.column()];
    return {};
}

QVariant ResultList::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < ColumnCount)
        return ColumnHeader(section);
    return {};
}

Qt::ItemFlags ResultList::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
