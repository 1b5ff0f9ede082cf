// The main window's controls, found by their object names as a test tool finds them.
#pragma once

#include "collect/CollectionRun.h"
#include "shell/Balloon.h"
#include "shell/CommentViewer.h"
#include "shell/ResultListModel.h"
#include "shell/ResultPanel.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QWidget>

#include <algorithm>

// Holds the window by reference, so the window must outlive these controls.
struct MainWindowControls {
    explicit MainWindowControls(QWidget& window) : window(window) {}

    // findChild searches every descendant by object name and type. A control that is missing, or
    // is of another type, stops the test through qFatal instead of leaving a null to check.
    template <typename T> T* find(const char* name) const {
        T* found = window.findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("the main window has no %s", name);
        return found;
    }

    QWidget& window;
    // These initializers run in declaration order after `window` is bound. Each lookup therefore
    // happens when the struct is built, and any missing control fails the test at once.
    QLineEdit* linkBox = find<QLineEdit>("Text1");
    QLineEdit* pageBox = find<QLineEdit>("Text6");
    QScrollBar* pageArrows = find<QScrollBar>("VScroll1");
    QPushButton* collectButton = find<QPushButton>("Command1");
    QPushButton* resetButton = find<QPushButton>("Command2");
    QPushButton* clearButton = find<QPushButton>("Command3");
    QPushButton* exportButton = find<QPushButton>("Command4");
    QPushButton* pasteButton = find<QPushButton>("Command6");
    QPushButton* quitButton = find<QPushButton>("Command8");
    QPushButton* forumButton = find<QPushButton>("Command9");
    QCheckBox* exportLeavesOutBox = find<QCheckBox>("Check1");
    QCheckBox* showAnonymousBox = find<QCheckBox>("Check2");
    QCheckBox* otherFeaturesBox = find<QCheckBox>("Check3");
    QCheckBox* dropAnonymousBox = find<QCheckBox>("Check4");
    QTableView* listView = find<QTableView>("ListView1");
    QLabel* itemLabel = find<QLabel>("sp");
    QLabel* rangeLabel = find<QLabel>("xxfw");
    QLabel* usersLabel = find<QLabel>("yh");
    QLabel* goodCountLabel = find<QLabel>("hp2");
    QLabel* neutralCountLabel = find<QLabel>("zp2");
    QLabel* badCountLabel = find<QLabel>("cp2");
    QLabel* adviceLabel = find<QLabel>("jy");
    QLabel* statusLine = find<QLabel>("S1Panel2");
    QMenu* listMenu = find<QMenu>("menu");
    QMenu* exportMenu = find<QMenu>("dc1");
    QAction* viewCommentAction = find<QAction>("ckpl");
    QAction* clearListAction = find<QAction>("qk");
    QAction* restartAction = find<QAction>("cq");
    QAction* exportBuyersAction = find<QAction>("dcyh");
    // The model, the run and the panel are found the same way as the widgets: by object name among
    // the window's children.
    ResultListModel* resultList = find<ResultListModel>("ResultList");
    CollectionRun* run = find<CollectionRun>("CollectionRun");
    ResultPanel* results = find<ResultPanel>("ResultPanel");

    // Made on first use.
    BalloonTip* balloon() const { return window.findChild<BalloonTip*>(); }
    // findChild gives null while the window has made no viewer yet, so callers must check before
    // use.
    CommentViewer* viewer() const { return window.findChild<CommentViewer*>(); }

    QString statusText() const { return statusLine->text(); }

    // Lists ratings in the window as one page of them would be, the first on top, leaving the
    // buyers gathered for the export as they were.
    void listRatings(QList<Rating> topFirst) const {
        // The ratings go to addPage last-first. A list [a, b] is passed as [b, a], and a ends up
        // on top.
        std::reverse(topFirst.begin(), topFirst.end());
        Collection& collection = resultList->collection();
        // Saved before addPage, which changes the gathered buyer names. It is put back afterwards,
        // so the export list stays as it was.
        const QString gathered = collection.buyerNames();
        // true keeps anonymous ratings in the list as rows.
        collection.addPage(1, std::move(topFirst), true);
        collection.setBuyerNames(gathered);
    }
    // A rating with the texts a row shows: its grade as a word.
    static Rating rating(const QString& grade, const QString& comment, const QString& nick,
                         const QString& credit = QStringLiteral("1")) {
        Rating r;
        // A word that matches none of the three grades leaves r.grade at Rating's default.
        for (Grade g : {Grade::Good, Grade::Neutral, Grade::Bad})
            if (gradeWord(g) == grade)
                r.grade = g;
        r.comment = comment;
        r.nickname = nick;
        r.credit = credit;
        return r;
    }
    const QString& buyerNames() const { return resultList->collection().buyerNames(); }
    // The six summary labels from item to bad count, in that order; the advice label is not
    // included.
    QStringList summary() const {
        return {itemLabel->text(),      rangeLabel->text(),        usersLabel->text(),
                goodCountLabel->text(), neutralCountLabel->text(), badCountLabel->text()};
    }
};
