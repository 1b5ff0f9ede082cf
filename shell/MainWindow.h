// Form1: the main window.
#pragma once

#include "collect/CollectionRun.h"
#include "collect/ResultList.h"

#include <QString>
#include <QWidget>

class Class1;
class Form4;
class MediaPlayer;
class QAction;
class QCheckBox;
class QCloseEvent;
class QShowEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollBar;
class QStatusBar;
class QTableView;
class QTimer;
class UpdateChecker;

class Form1 : public QWidget {
    Q_OBJECT
public:
    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    // Quiet reset of the collection state.
    void csh();
    // Full reset behind Command2, reported to the user.
    void csh2();
    // End-of-run summary in the status line and the labels.
    void ShowSummary();
    // Appends the buyers' nicknames to the export file.
    void yhdc2();

    QString statusText() const;
    void setStatusText(const QString& text);

    // The state of a collection run.
    QString BuyerNames;
    qint64 GoodCount = 0;
    qint64 NeutralCount = 0;
    qint64 BadCount = 0;
    QString ItemId;
    QString TitlePiece;
    QString ItemTitle;
    // The comment most recently prepared for the balloon or the viewer.
    QString CommentText;

    ResultList* resultList = nullptr;
    CollectionRun* run = nullptr;

    // Controls, under their own names.
    QLabel* Image1 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* Command6 = nullptr;
    QGroupBox* Frame4 = nullptr;
    QCheckBox* Check1 = nullptr;
    QCheckBox* Check2 = nullptr;
    QCheckBox* Check4 = nullptr;
    QCheckBox* Check3 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command9 = nullptr;
    QPushButton* Command8 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Text6 = nullptr;
    QScrollBar* VScroll1 = nullptr;
    QPushButton* Command1 = nullptr;
    QTableView* ListView1 = nullptr;
    QGroupBox* Frame3 = nullptr;
    QLabel* sp = nullptr;
    QLabel* xxfw = nullptr;
    QLabel* yh = nullptr;
    QLabel* hp2 = nullptr;
    QLabel* zp2 = nullptr;
    QLabel* cp2 = nullptr;
    QLabel* jy = nullptr;
    QStatusBar* S1 = nullptr;
    QLabel* S1Panel1 = nullptr;
    QLabel* S1Panel2 = nullptr;
    QLabel* S1Panel3 = nullptr;
    QLabel* S1Panel4 = nullptr;
    QTimer* S1Clock = nullptr;
    QTimer* Timer5 = nullptr;
    UpdateChecker* updateChecker = nullptr;
    QMenu* menu = nullptr;
    QAction* ckpl = nullptr;
    QAction* qk = nullptr;
    QAction* cq = nullptr;
    QMenu* dc1 = nullptr;
    QAction* dcyh = nullptr;
    MediaPlayer* W1 = nullptr;
    // Made on first use.
    Class1* balloon = nullptr;
    Form4* form4 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void buildStatusBar();
    void buildMenus();
    void Form_Load();
    void setSummary(const struct SummaryTexts& texts);
    void updateClock();

    void Command2_Click();

    void connectUpdateCheck();
    void Timer5_Timer();
    void connectListHandlers();
    // Position of the selected row; 0 when none is selected.
    int selectedPosition() const;
    void ListView1_Click();
    void ListView1_MouseDown(Qt::MouseButton button, QPoint globalPos);
    void ckpl_Click();
    void clearList();
    void Command4_Click();
    void dcyh_Click();

    void connectShellHandlers();
    void Command6_Click();
    void Command8_Click();
    void Command9_Click();
    void cq_Click();
    // Asks before the window closes; false keeps it open.
    bool Form_QueryUnload();
    bool shownOnce = false;
    void connectRun();
    void Command1_Click();
    void itemPageRequested(const CollectionRun::Item& item);
    void runFinished(const CollectionRun::Result& result);
    void runStopped(const CollectionRun::Stop& stop);
    void setInputEnabled(bool enabled);
    // Ends a run in flight and gives the input back.
    void cancelRun();
    void connectPageBox();
    void Text6_Change();
    void VScroll1_Change();
};
