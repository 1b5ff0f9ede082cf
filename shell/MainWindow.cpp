#include "shell/MainWindow.h"

#include "collect/Messages.h"
#include "collect/Summary.h"
#include "shell/FocusedSelection.h"
#include "shell/ListHeaderLock.h"
#include "shell/MediaPlayer.h"
#include "shell/Skin.h"
#include "shell/SupportFallback.h"
#include "shell/Twips.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QTime>
#include <QTimer>

namespace {

// Labels and check boxes need room for a line of Chinese text.
constexpr int kTextLineHeight = 17;

template <typename W> W* place(W* widget, const char* name, QRect rect) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(rect);
    return widget;
}

QString AppDir() {
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
}

QRect textLine(QRect rect) {
    rect.setHeight(std::max(rect.height(), kTextLineHeight));
    return rect;
}

} // namespace

Form1::Form1(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Vantor V2免费版"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(twips(11655), twips(9390));
    setWindowIcon(QIcon(QStringLiteral(":/support/vantor.png")));

    resultList = new ResultList(this);
    resultList->setObjectName(QStringLiteral("ResultList"));

    buildControls();
    buildStatusBar();
    buildMenus();

    connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    connectRun();
    connectUpdateCheck();
    connectPageBox();
    connectListHandlers();
    connectShellHandlers();

    Form_Load();
}

Form1::~Form1() = default;

void Form1::buildControls() {
    Image1 = place(new QLabel(this), "Image1", twipsRect(0, 0, 11730, 1005));
    Image1->setPixmap(QPixmap(QStringLiteral(":/support/banner.png")));

    Frame1 = place(new QGroupBox(QStringLiteral("请输入淘宝或天猫商品链接"), this), "Frame1",
                   twipsRect(120, 1200, 6255, 855));
    Text1 = place(new QLineEdit(Frame1), "Text1", twipsRect(120, 360, 4455, 270));
    Text1->setEnabled(false);
    Command6 = place(new QPushButton(QStringLiteral("粘贴地址"), Frame1), "Command6",
                     twipsRect(4920, 240, 1215, 495));

    Frame4 = place(new QGroupBox(this), "Frame4", twipsRect(6720, 1200, 4815, 855));
    Check1 = place(new QCheckBox(QStringLiteral("导出用户时清空原数据"), Frame4), "Check1",
                   textLine(twipsRect(120, 240, 2175, 255)));
    Check1->setChecked(true);
    Check2 = place(new QCheckBox(QStringLiteral("当前用户名中显示匿名"), Frame4), "Check2",
                   textLine(twipsRect(120, 480, 2175, 255)));
    Check4 = place(new QCheckBox(QStringLiteral("采集过程忽略匿名用户"), Frame4), "Check4",
                   textLine(twipsRect(2520, 240, 2175, 255)));
    Check4->setChecked(true);
    Check3 = place(new QCheckBox(QStringLiteral("其他功能暂等待添加中"), Frame4), "Check3",
                   textLine(twipsRect(2520, 480, 2175, 255)));

    Command4 = place(new QPushButton(QStringLiteral("导出数据"), this), "Command4",
                     twipsRect(120, 2160, 1815, 495));
    Command3 = place(new QPushButton(QStringLiteral("清空列表"), this), "Command3",
                     twipsRect(2040, 2160, 1815, 495));
    Command2 = place(new QPushButton(QStringLiteral("初始化"), this), "Command2",
                     twipsRect(3960, 2160, 1815, 495));
    Command9 = place(new QPushButton(QStringLiteral("Mavro系列软件"), this), "Command9",
                     twipsRect(5880, 2160, 1815, 495));
    Command8 = place(new QPushButton(QStringLiteral("退出程序"), this), "Command8",
                     twipsRect(9720, 2160, 1815, 495));

    Frame2 = place(new QGroupBox(QStringLiteral("信息显示"), this), "Frame2",
                   twipsRect(120, 2760, 11415, 6015));
    Label2 = place(new QLabel(QStringLiteral("请输入您要查询的页数(程序默认显示第一页)："), Frame2),
                   "Label2", textLine(twipsRect(120, 360, 3780, 180)));
    Text6 =
        place(new QLineEdit(QStringLiteral("1"), Frame2), "Text6", twipsRect(3960, 240, 735, 375));
    Text6->setFont(QFont(QStringLiteral("Microsoft YaHei"), 12));
    VScroll1 =
        place(new QScrollBar(Qt::Vertical, Frame2), "VScroll1", twipsRect(4800, 160, 255, 500));
    Command1 = place(new QPushButton(QStringLiteral("单页采集商品信息"), Frame2), "Command1",
                     twipsRect(5160, 240, 3015, 375));
    Command1->setEnabled(false);
    W1 = new MediaPlayer(Frame2);

    ListView1 = place(new QTableView(Frame2), "ListView1", twipsRect(120, 720, 11175, 3975));
    ListView1->setModel(resultList);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setShowGrid(true);
    ListView1->setSortingEnabled(false);
    ListView1->setWordWrap(false);
    ListView1->verticalHeader()->hide();
    hideSelectionWithoutFocus(ListView1);
    ListView1->verticalHeader()->setDefaultSectionSize(20);
    ListView1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int c = 0; c < ResultList::ColumnCount; ++c)
        ListView1->setColumnWidth(c, twips(ResultList::ColumnWidthTwips(c)));

    Frame3 = place(new QGroupBox(Frame2), "Frame3", twipsRect(120, 4800, 11175, 1095));
    // Each label may run on to where the next one on its line starts.
    const SummaryTexts reset = resetSummaryTexts();
    sp = place(new QLabel(reset.sp, Frame3), "sp", textLine(twipsRect(240, 360, 6840, 180)));
    xxfw = place(new QLabel(reset.xxfw, Frame3), "xxfw", textLine(twipsRect(7200, 360, 3690, 180)));
    yh = place(new QLabel(reset.yh, Frame3), "yh", textLine(twipsRect(240, 720, 1860, 180)));
    hp2 = place(new QLabel(reset.hp2, Frame3), "hp2", textLine(twipsRect(2160, 720, 1620, 180)));
    zp2 = place(new QLabel(reset.zp2, Frame3), "zp2", textLine(twipsRect(3840, 720, 1740, 180)));
    cp2 = place(new QLabel(reset.cp2, Frame3), "cp2", textLine(twipsRect(5640, 720, 1500, 180)));
    jy = place(new QLabel(BuyingAdviceText, Frame3), "jy",
               textLine(twipsRect(7200, 720, 3690, 180)));
}

void Form1::buildStatusBar() {
    S1 = place(new QStatusBar(this), "S1", twipsRect(0, 8895, 11655, 495));
    S1->setSizeGripEnabled(false);
    auto panel = [this](const char* name, const QString& text, int widthTwips, int stretch) {
        auto* label = new QLabel(text, S1);
        label->setObjectName(QString::fromLatin1(name));
        if (stretch == 0)
            label->setFixedWidth(twips(widthTwips));
        S1->addPermanentWidget(label, stretch);
        return label;
    };
    S1Panel1 = panel("S1Panel1", QStringLiteral("提示："), 2540, 0);
    // The status line takes the room the fixed panels leave.
    S1Panel2 = panel("S1Panel2", texts::StatusChecking, 12806, 1);
    S1Panel3 = panel("S1Panel3", QStringLiteral("QQ:") + texts::SupportContact, 2540, 0);
    S1Panel4 = panel("S1Panel4", QString(), 2540, 0);

    S1Clock = new QTimer(this);
    S1Clock->setObjectName(QStringLiteral("S1Clock"));
    S1Clock->setInterval(1000);
    connect(S1Clock, &QTimer::timeout, this, &Form1::updateClock);
    S1Clock->start();
    updateClock();
}

void Form1::updateClock() {
    S1Panel4->setText(QTime::currentTime().toString(QStringLiteral("H:mm")));
}

void Form1::buildMenus() {
    menu = new QMenu(QStringLiteral("菜单"), this);
    menu->setObjectName(QStringLiteral("menu"));
    ckpl = menu->addAction(QStringLiteral("查看评论"));
    ckpl->setObjectName(QStringLiteral("ckpl"));
    menu->addSeparator();
    qk = menu->addAction(QStringLiteral("清空列表"));
    qk->setObjectName(QStringLiteral("qk"));
    menu->addSeparator();
    cq = menu->addAction(QStringLiteral("重启软件"));
    cq->setObjectName(QStringLiteral("cq"));

    dc1 = new QMenu(QStringLiteral("导出"), this);
    dc1->setObjectName(QStringLiteral("dc1"));
    dcyh = dc1->addAction(QStringLiteral("导出用户"));
    dcyh->setObjectName(QStringLiteral("dcyh"));
}

void Form1::Form_Load() {
    SkinH_AttachEx(
        readableSupportFile(AppDir() + QStringLiteral("/skinh.she"), QStringLiteral("skinh.she")),
        QString());
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    BuyerNames.clear();
    LockListHeader(ListView1);
    W1->setURL(readableSupportFile(AppDir() + QDir::separator() + QStringLiteral("mavro.mp3"),
                                   QStringLiteral("mavro.mp3")));
    Timer5->start();
}

QString Form1::statusText() const {
    return S1Panel2->text();
}

void Form1::setStatusText(const QString& text) {
    S1Panel2->setText(text);
}
