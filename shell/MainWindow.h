// The main window: builds its parts and wires them to the item collector and the update check.
#pragma once

#include "app/ItemCollector.h"
#include "library/Library.h"
#include "shell/ScreenFit.h"
#include "shell/UpdateCheck.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

#include <QWidget>

class LinkPanel;
class QCheckBox;
class QCloseEvent;
class QResizeEvent;
class QShowEvent;
class ResultPanel;
class StatusBar;
class SummaryPanel;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    // Fetches through `fetcher` and saves the runs into `library` (none: not saved); both must
    // outlive the window.
    explicit MainWindow(fetch::Fetcher& fetcher, Library* library = nullptr,
                        QWidget* parent = nullptr);
    ~MainWindow() override;

    // Asks the download server for the current version. The link box and the collect button
    // unlock when the check ends without naming a newer version.
    void checkForUpdate();

    QString statusText() const;

    // Sizes and places the window within `available`, a screen's free area: a screen too small
    // for the whole window gets it smaller, the list giving up the room, and resizable.
    void fitInto(QRect available);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildCommandButtons();
    void buildOptions();
    // The 功能 button: every entry the right-click menus hold, in one menu.
    void buildFeaturesButton(QWidget* container);
    void setStatusText(const QString& text);

    // The page box's page for a run of the link's item; a page of another item goes back to 1.
    QString startPage();
    // A run of the link's item from the page box's page: that page, or every page on.
    void startRun(bool overPages);
    void runStarted(const Item& item);
    void pageAdded(qint64 page, qint64 ratings);
    void showProgress(const CollectionRun::Progress& progress);
    void showPagesSummary(qint64 firstPage, qint64 lastPage);
    // The buying advice, once the list holds the whole item.
    void showAdviceIfWhole();
    // No page loads any more: the busy signs go.
    void showIdle();
    void runEnded(const RunEnd& end, const ItemCollector::RunSummary& summary);
    // A fault of the library, told in a box the first time a fault of its kind comes.
    void showLibraryFault(const library::Problem& problem);
    // Ends a run in flight and gives the input back.
    void cancelCollection();
    // Forgets the collection: rows, buyers and summary.
    void resetCollection();
    // The reset behind the button, reported to the user.
    void resetAll();
    void updateCheckFinished(update::Outcome outcome, const QString& reply);

    void openForum();
    void restartProgram();
    // Ends a run in flight as the window closes; a run over many pages keeps its rows.
    void stopForClosing();
    // Asks before the window closes; false keeps it open.
    bool confirmClose();

    void editSession();
    void openLibrary();
    void showLibrary(const QList<Library::StoredItem>& items);
    // Lists an item's stored ratings as a run would have, fetching nothing: its counts and the
    // top of the list at once, the rest once read.
    void showStored(const Item& item);
    void showStoredHead(const std::optional<Library::StoredHead>& head, bool listAnonymous);
    void showStoredSummary();
    // Opens the analysis of an item's stored ratings once they are read.
    void analyseStored(const Item& item);

    fetch::Fetcher& fetcher_;
    Library* library_ = nullptr;
    bool libraryAsked_ = false; // the dialog opens once the library's writes are done
    QList<library::Fault> libraryFaultsTold_;
    // The titles of the items whose ratings are being read for their analysis, by read.
    QHash<Library::ReadId, QString> storedAnalyses_;
    ItemCollector* collector_ = nullptr;
    LinkPanel* linkPanel_ = nullptr;
    ResultPanel* resultPanel_ = nullptr;
    SummaryPanel* summaryPanel_ = nullptr;
    StatusBar* statusBar_ = nullptr;
    UpdateChecker* updateChecker_ = nullptr;
    QCheckBox* dropAnonymousBox_ = nullptr;
    QCheckBox* exportLeavesOutBox_ = nullptr;
    std::optional<screenfit::ShrinkPlan> shrinkPlan_;
    QSize leastSize_; // the window with the list at its least
    bool placed_ = false;
    double meanPauseSeconds_ = 0; // between the pages of the run going on
    bool runReadsNewOnly_ = false;
};
