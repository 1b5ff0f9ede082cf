// The result list: the listed ratings of the window's collection, one row each. It follows the
// collection as ratings are added and the list is emptied.
#pragma once

#include "collect/Collection.h"

#include <QAbstractTableModel>
#include <QColor>

class ResultListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Number = 0, Grade = 1, Comment = 2, Nickname = 3, Credit = 4 };
    static constexpr int ColumnCount = 5;

    ResultListModel(Collection& collection, QObject* parent = nullptr);

    // A band behind the rows new to the library; 差评 and 中评 in their own colours.
    static const QColor NewRowColour, BadGradeColour, NeutralGradeColour;

    static QString columnHeader(int column);
    // Column widths in twips, as the list shows them.
    static int columnWidthTwips(int column);

    Collection& collection() { return collection_; }
    const Collection& collection() const { return collection_; }
    // The rows listed. Positions count from 1 at the top.
    int count() const { return shown_; }
    // Shows only the rows on top that are new to the library, while any are.
    void setNewOnly(bool newOnly);
    bool isNewOnly() const { return newOnly_; }
    const Rating& rating(int position) const { return collection_.row(unshown() + position - 1); }
    qint64 number(int position) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // Shows the rows a page added on top, in one step, and the rows below renumbered.
    void sync();
    // Shows the collection anew: after it was emptied or made anew.
    void reset();
    void newMarked();
    // Rows the collection gained that the view does not know of yet: they are on top.
    qsizetype unshown() const { return collection_.rowCount() - shown_; }

    Collection& collection_;
    int shown_ = 0;           // rows the view knows of
    qint64 shownRecords_ = 0; // the collection's records when they were shown
    bool newOnly_ = false;
};
