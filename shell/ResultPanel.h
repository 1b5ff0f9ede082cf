// The result list and what the user does with it: the comment balloon, the list menu, the
// comment viewer, the analysis window, clearing, and the export of the buyers' nicknames.
#pragma once

#include "collect/Collection.h"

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
class ResultListModel;

class ResultPanel : public QObject {
    Q_OBJECT
public:
    // Builds the list of `collection` inside `listContainer` and the clear and export buttons
    // in `window`.
    ResultPanel(Collection& collection, QWidget* window, QWidget* listContainer);

    // A busy cursor over the list while a page loads.
    void setBusy(bool busy);

    // Whether the export leaves out the names gathered before.
    void setExportLeavesOutGathered(bool leaveOut) { exportLeavesOutGathered_ = leaveOut; }

    int rowCount() const;
    // Whether the list menu offers the ratings library.
    void setLibraryEntryShown(bool shown);
    // The list menu's entries on the rows, the library and the analysis; and its restart.
    QList<QAction*> listActions() const {
        return {viewEntry_, newOnlyEntry_, libraryEntry_, analysisEntry_};
    }
    QAction* restartAction() const { return restartEntry_; }

Q_SIGNALS:
    void restartRequested();
    void libraryRequested();
    void statusTextChanged(const QString& text);

private:
    // Position of the selected row; 0 when none is selected.
    int selectedPosition() const;
    void showCommentBalloon();
    void removeBalloon();
    void showListMenu(Qt::MouseButton button, QPoint globalPos);
    void viewComment();
    // The analysis window over the rows the list shows.
    void openAnalysis();
    void askToClear();
    void showExportMenu();
    void exportBuyers();
    void writeBuyerNames();
    enum class TableFormat { Csv, Xlsx };
    void exportTable(TableFormat format);
    // Tells that the file at `path` was written, `message` first and its whole path below, and
    // opens the file's folder when the user asks.
    void tellExported(const QString& message, const QString& path);

    Collection& collection_;
    QWidget* window_ = nullptr;
    ResultListModel* model_ = nullptr;
    QTableView* list_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QMenu* listMenu_ = nullptr;
    QAction* viewEntry_ = nullptr;
    QAction* libraryEntry_ = nullptr;
    QAction* restartEntry_ = nullptr;
    QAction* analysisEntry_ = nullptr;
    QAction* newOnlyEntry_ = nullptr;
    QMenu* exportMenu_ = nullptr;
    // Made on first use.
    BalloonTip* balloon_ = nullptr;
    CommentViewer* viewer_ = nullptr;
    bool exportLeavesOutGathered_ = true;
};
