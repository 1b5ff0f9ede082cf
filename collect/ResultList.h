// The rows of the result list: one buyer rating each.
#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include <array>

// One buyer rating: the row number, then rating, comment, nickname and credit as the list
// shows them, and what the list leaves out.
struct ResultRow {
    std::array<QString, 5> cells;
    QString date;
    QString variant;
    QString followUp;
    QString id;   // the marketplace's own identifier of the rating
    QString page; // the rating page it came from

    const QString& number() const { return cells[0]; }
    const QString& cell(int column) const { return cells[size_t(column)]; }
};

// Places a later page's rows on top of `listed` and moves every row already listed down by
// the page's `records`, so that the numbers count the records over all the pages.
void placePageOnTop(QList<ResultRow>& listed, QList<ResultRow> page, qint64 records);

class ResultList : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Number = 0, Rating = 1, Comment = 2, Nickname = 3, Credit = 4 };
    static constexpr int ColumnCount = 5;

    explicit ResultList(QObject* parent = nullptr);

    static QString columnHeader(int column);
    // Column widths in twips, as the list shows them.
    static int columnWidthTwips(int column);

    int count() const { return int(rows_.size()); }
    // Positions count from 1 at the top.
    const ResultRow& item(int position) const { return rows_.at(position - 1); }
    void clear();

    // Places rows at the top in one step, keeping their order; rows[0] ends on top.
    void insertTop(QList<ResultRow> rows);
    // Places a later page's rows at the top and moves every row already listed down by the
    // page's `records`, so that the numbers count the records over all the pages.
    void insertPageTop(QList<ResultRow> rows, qint64 records);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QList<ResultRow> rows_;
};
