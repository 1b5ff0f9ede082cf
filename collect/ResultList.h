// ResultList and ResultRow: the rows of the result list ListView1.
#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include <array>
#include <functional>

// One buyer rating. Cell 0 is the row's own text (the row number); cells 1 to 4 are
// rating, comment, nickname and credit.
struct ResultRow {
    std::array<QString, 5> cells;

    const QString& text() const { return cells[0]; }
    const QString& SubItems(int index) const { return cells[index]; }
    void setSubItems(int index, const QString& value) { cells[index] = value; }
};

class ResultList : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { yhid = 0, pj = 1, spm = 2, yhm = 3, xiny = 4 };
    static constexpr int ColumnCount = 5;

    explicit ResultList(QObject* parent = nullptr);

    // Cell index of the column with this key ("yhid", "pj", "spm", "yhm", "xiny"); -1 if none.
    static int SubItemIndex(QStringView key);
    static QString ColumnKey(int column);
    static QString ColumnHeader(int column);
    // Column widths in twips, as the list shows them.
    static int ColumnWidthTwips(int column);

    int Count() const { return int(rows_.size()); }
    // Positions count from 1 at the top.
    const ResultRow& item(int position) const { return rows_.at(position - 1); }
    // Creates a row at `position` with the given key (always empty) and text; returns its position.
    int Add(int position, const QString& key, const QString& text);
    void setSubItems(int position, int index, const QString& value);
    void Remove(int position);
    void Clear();

    // Places rows at the top in one step, keeping their order; rows[0] ends on top.
    void insertTop(QList<ResultRow> rows);
    // Removes every row for which `drop` holds, in one step; the others keep their order.
    void removeIf(const std::function<bool(const ResultRow&)>& drop);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QList<ResultRow> rows_;
};
