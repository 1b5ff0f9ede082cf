// The main window's controls, found by their object names as a test tool finds them.
#pragma once

#include "collect/CollectionRun.h"
#include "collect/ResultList.h"
#include "shell/Balloon.h"
#include "shell/CommentViewer.h"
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
    ResultList* resultList = find<ResultList>("ResultList");
    CollectionRun* run = find<CollectionRun>("CollectionRun");
    ResultPanel* results = find<ResultPanel>("ResultPanel");

    // Made on first use.
    BalloonTip* balloon() const { return window.findChild<BalloonTip*>(); }
    CommentViewer* viewer() const { return window.findChild<CommentViewer*>(); }

    QString statusText() const { return statusLine->text(); }
    const QString& buyerNames() const { return results->buyerNames(); }
    QStringList summary() const {
        return {sp->text(), xxfw->text(), yh->text(), hp2->text(), zp2->text(), cp2->text()};
    }
};
