// The main window: builds its parts and wires them to the collection run and the update
// check.
#pragma once

#include "collect/CollectionRun.h"
#include "library/Library.h"
#include "shell/UpdateCheck.h"

#include <QString>
#include <QStringList>

#include <QWidget>
#include <optional>

class LinkPanel;
class QCheckBox;
class QCloseEvent;
class QShowEvent;
class ResultPanel;
class SessionStore;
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

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildCommandButtons();
    void buildOptions();
    void setStatusText(const QString& text);

    // The page box's page for a run of the link's item; a page of another item goes back to 1.
    QString startPage();
    void startCollection();
    void startAllPages();
    void runStarted(const Item& item);
    void pageHarvested(qint64 page, qint64 ratings);
    void showProgress(const CollectionRun::Progress& progress);
    // The pages the list's ratings came from: "3", "1-3".
    QString pagesText() const;
    void showPagesSummary(const QString& pages);
    // The buying advice, once the list holds the whole item.
    void showAdviceIfWhole();
    // No page loads any more: the busy signs go.
    void showIdle();
    void runEnded(const RunEnd& end);
    // Closes the library's record of the run under way, if it keeps one.
    void endSavedRun(const RunEnd& end);
    // A fault of the library, told in a box the first time that kind of fault comes.
    void showLibraryFault(const library::Problem& problem);
    // How many of `ratings` of the collection's item the library does not hold.
    qint64 countNotHeld(const QList<Rating>& ratings) const;
    // Ends a run in flight and gives the input back.
    void cancelCollection();
    // Forgets the collection: rows, buyers and summary.
    void resetCollection();
    // The reset behind the button, reported to the user.
    void resetAll();
    void updateCheckFinished(update::Outcome outcome, const QString& reply);

    void openForum();
    void restartProgram();
    // Ends a run in flight before the closing question; a run over many pages keeps its rows.
    void stopForClosing();
    // Asks before the window closes; false keeps it open.
    bool confirmClose();

    // The rating source the link frame's menu chose, and the rating API's app key.
    void chooseSource(CollectionRun::Request& request) const;
    void editSession();
    void openLibrary();
    void showLibrary();
    // Lists an item's stored ratings as a run would have, fetching nothing.
    void showStored(const Library::StoredRatings& stored);
    // Puts the stored ratings in the list in place of what it held, as the library orders
    // them: those of its latest run on top.
    void listStored(const Library::StoredRatings& stored);
    // After an only-new run: its new ratings on top, the ones the library held before below.
    void showNewFirst(Market market, const QString& itemId,
                      const std::optional<Library::StoredRatings>& stored);

    fetch::Fetcher& fetcher_;
    Library* library_ = nullptr;
    bool libraryAsked_ = false; // the dialog opens once the library's writes are done
    // The library's record of the run under way.
    std::optional<qint64> savedRun_;
    // An only-new run whose item is being read back from the library for the list.
    std::optional<qint64> newFirstRun_;
    // Whether the library opened for saving.
    bool librarySaving_ = false;
    // A run of only new ratings: its record in the library, what the library added for it as
    // it saved each page (none until it saved one), and whether its saving stopped.
    struct NewOnly {
        std::optional<qint64> run;
        std::optional<qint64> added;
        bool stopped = false;
    };
    std::optional<NewOnly> newOnly_;
    QList<library::Fault> libraryFaultsTold_;
    // What the runs gathered for the item in the list.
    Collection collection_;
    LinkPanel* linkPanel_ = nullptr;
    SessionStore* sessionStore_ = nullptr;
    // The shopper's session for the runs; empty when none is kept.
    QByteArray sessionCookie_;
    ResultPanel* resultPanel_ = nullptr;
    SummaryPanel* summaryPanel_ = nullptr;
    StatusBar* statusBar_ = nullptr;
    CollectionRun* run_ = nullptr;
    UpdateChecker* updateChecker_ = nullptr;
    QCheckBox* dropAnonymousBox_ = nullptr;
    QCheckBox* exportLeavesOutBox_ = nullptr;
    // The title of the last item page that had one: a page without a title keeps it.
    QString titlePiece_;

    // The item of the run under way, or of the last one.
    QString runItemId_;
    // A run over many pages that stopped: the same link continues from `nextPage`.
    struct Resumable {
        QString link;
        qint64 nextPage = 0;
    };
    std::optional<Resumable> resumable_;
    bool continuing_ = false;
    bool centred_ = false;
};
