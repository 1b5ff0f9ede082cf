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

struct MainWindowControls {
    explicit MainWindowControls(QWidget& window) : window(window) {}

    template <typename T> T* find(const char* name) const {
        T* found = window.findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("the main window has no %s", name);
        return found;
    }

    QWidget& window;
    QLineEdit* Text1 = find<QLineEdit>("Text1");
    QLineEdit* Text6 = find<QLineEdit>("Text6");
    QScrollBar* VScroll1 = find<QScrollBar>("VScroll1");
    QPushButton* Command1 = find<QPushButton>("Command1");
    QPushButton* Command2 = find<QPushButton>("Command2");
    QPushButton* Command3 = find<QPushButton>("Command3");
    QPushButton* Command4 = find<QPushButton>("Command4");
    QPushButton* Command6 = find<QPushButton>("Command6");
    QPushButton* Command8 = find<QPushButton>("Command8");
    QPushButton* Command9 = find<QPushButton>("Command9");
    QCheckBox* Check1 = find<QCheckBox>("Check1");
    QCheckBox* Check2 = find<QCheckBox>("Check2");
    QCheckBox* Check3 = find<QCheckBox>("Check3");
    QCheckBox* Check4 = find<QCheckBox>("Check4");
    QTableView* ListView1 = find<QTableView>("ListView1");
    QLabel* sp = find<QLabel>("sp");
    QLabel* xxfw = find<QLabel>("xxfw");
    QLabel* yh = find<QLabel>("yh");
    QLabel* hp2 = find<QLabel>("hp2");
    QLabel* zp2 = find<QLabel>("zp2");
    QLabel* cp2 = find<QLabel>("cp2");
    QLabel* jy = find<QLabel>("jy");
    QLabel* statusLine = find<QLabel>("S1Panel2");
    QMenu* menu = find<QMenu>("menu");
    QMenu* dc1 = find<QMenu>("dc1");
    QAction* ckpl = find<QAction>("ckpl");
    QAction* qk = find<QAction>("qk");
    QAction* cq = find<QAction>("cq");
    QAction* dcyh = find<QAction>("dcyh");
    ResultListModel* resultList = find<ResultListModel>("ResultList");
    CollectionRun* run = find<CollectionRun>("CollectionRun");
    ResultPanel* results = find<ResultPanel>("ResultPanel");

    // Made on first use.
    BalloonTip* balloon() const { return window.findChild<BalloonTip*>(); }
    CommentViewer* viewer() const { return window.findChild<CommentViewer*>(); }

    QString statusText() const { return statusLine->text(); }

    // Lists ratings in the window as one page of them would be, the first on top, leaving the
    // buyers gathered for the export as they were.
    void listRatings(QList<Rating> topFirst) const {
        std::reverse(topFirst.begin(), topFirst.end());
        Collection& collection = resultList->collection();
        const QString gathered = collection.buyerNames();
        collection.addPage(1, std::move(topFirst), true);
        collection.setBuyerNames(gathered);
        resultList->sync();
    }
    // A rating with the texts a row shows: its grade as a word.
    static Rating rating(const QString& grade, const QString& comment, const QString& nick,
                         const QString& credit = QStringLiteral("1")) {
        Rating r;
        for (Grade g : {Grade::Good, Grade::Neutral, Grade::Bad})
            if (gradeWord(g) == grade)
                r.grade = g;
        r.comment = comment;
        r.nickname = nick;
        r.credit = credit;
        return r;
    }
    const QString& buyerNames() const { return resultList->collection().buyerNames(); }
    QStringList summary() const {
        return {sp->text(), xxfw->text(), yh->text(), hp2->text(), zp2->text(), cp2->text()};
    }
};
