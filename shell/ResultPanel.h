// The result list and what the user does with it: the comment balloon, the list menu, the
// comment viewer, clearing, and the export of the buyers' nicknames.
#pragma once

#include "collect/ResultList.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>

class BalloonTip;
class CommentViewer;
class QAction;
class QMenu;
class QPushButton;
class QTableView;
class QWidget;

class ResultPanel : public QObject {
    Q_OBJECT
public:
    // Builds the list inside `listContainer` and the clear and export buttons in `window`.
    ResultPanel(QWidget* window, QWidget* listContainer);

    // Puts a run's rows on top of the list in one step and keeps its buyers for the export.
    void addRun(QList<ResultRow> rows, const QString& buyerNames);
    // Puts a later page's rows on top of a run over many pages, renumbering the rows already
    // listed so that the numbers count the records over the whole run.
    void addPage(QList<ResultRow> rows, const QString& buyerNames, qint64 records);
    // A busy cursor over the list while a page loads.
    void setBusy(bool busy);
    // Empties the list and forgets the buyers gathered.
    void clear();

    // The item's title, for the table exports.
    void setItemTitle(const QString& title) { itemTitle_ = title; }

    // Whether the export leaves out the names gathered before.
    void setExportLeavesOutGathered(bool leaveOut) { exportLeavesOutGathered_ = leaveOut; }

    // The CR LF + nickname entries gathered for the export.
    const QString& buyerNames() const { return buyerNames_; }
    int rowCount() const { return model_->count(); }

Q_SIGNALS:
    void restartRequested();
    void statusTextChanged(const QString& text);

private:
    // Position of the selected row; 0 when none is selected.
    int selectedPosition() const;
    void showCommentBalloon();
    void removeBalloon();
    void showListMenu(Qt::MouseButton button, QPoint globalPos);
    void viewComment();
    void askToClear();
    void showExportMenu();
    void exportBuyers();
    void writeBuyerNames();
    enum class TableFormat { Csv, Xlsx };
    void exportTable(TableFormat format);

    QWidget* window_ = nullptr;
    ResultList* model_ = nullptr;
    QTableView* list_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QMenu* listMenu_ = nullptr;
    QMenu* exportMenu_ = nullptr;
    // Made on first use.
    BalloonTip* balloon_ = nullptr;
    CommentViewer* viewer_ = nullptr;
    QString buyerNames_;
    QString itemTitle_;
    bool exportLeavesOutGathered_ = true;
};
