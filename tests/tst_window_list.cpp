/*
 * Drives MainWindow through MainWindowControls to check the result list: the balloon that shows a
 * clicked row's comment, the list and export menus, the modal comment viewer, clearing after a
 * confirmation, and the buyer and table exports. Each test gets a fresh temporary directory made
 * current, a shown and exposed window, and a MessageBox::Recorder that records every box and hands
 * out queued answers. cleanup fails a test that left a box unanswered or an answer unused, then
 * goes back to the earlier directory. Rows come either from setRows, which lists ratings directly,
 * or from market.collectText, which runs a collection over a served page.
 */
#include "MainWindowControls.h"
#include "ModalHelper.h"
#include "WindowMarket.h"
#include "shell/Balloon.h"
#include "shell/CommentViewer.h"
#include "shell/Launcher.h"
#include "shell/MainWindow.h"
#include "shell/MessageBox.h"
#include "shell/SaveDialog.h"
#include "tools/SamplePages.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QUrl>

#include <memory>

// The result list's balloon, menus, comment viewer, clearing and the export, through MainWindow.
class TestMainWindowList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The sample market is started once for the whole case, because every window built in init
    // fetches through market.fetcher.
    void initTestCase();
    void init();
    void cleanup();
    void menusEntriesAndOrder();
    void clickShowsCommentInBalloon();
    void noBalloonWithoutSelection();
    void rightButtonPopsMenu();
    void selectionShownOnlyWithFocus();
    void viewerShowsCleanedComment();
    void viewerAgainForAnotherRow();
    void viewerWithoutSelection();
    void viewerShowsLongCommentWhole();
    void viewerResizableWithHeaderWhole();
    void longCommentShownInPart();
    // Each _data slot fills a table for the test of the same name, and QTest runs that test once
    // per row.
    void clear_data();
    void clear();
    void exportMenuBelowButton();
    void exportRows_data();
    void exportRows();
    void exportAfterAnonymousRemoval();
    void exportNothing();
    void exportUnwritable();
    void exportTables_data();
    void exportTables();
    void exportLongCells_data();
    void exportLongCells();
    void gradesInColour();
    void exportsSayWhere_data();
    void exportsSayWhere();
    void listShowsCleanedComments();

private:
    void setRows(const QList<QStringList>& rows); // number, rating, comment, nickname
    void clickRow(int position);
    void exportNow();
    QByteArray exportFile() const;
    // The text of the box that tells `message` and where the file at `path` went.
    QString exported(const QString& message, const QString& path) const;

    // Made the current directory in each test, so exports written under relative names land inside
    // it and exportFile can find them; previousDir is the directory to return to.
    std::unique_ptr<QTemporaryDir> workDir;
    QString previousDir;
    std::unique_ptr<MainWindow> w;
    std::unique_ptr<MainWindowControls> ui;
    // Created before the window in init, so every box the window raises during a test is recorded.
    std::unique_ptr<MessageBox::Recorder> boxes;
    WindowMarket market;
};

void TestMainWindowList::initTestCase() {
    QVERIFY(market.start());
}

void TestMainWindowList::init() {
    workDir = std::make_unique<QTemporaryDir>();
    QVERIFY(workDir->isValid());
    previousDir = QDir::currentPath();
    // The buyer export writes to a relative name, so switching directories keeps each test's files
    // apart.
    QVERIFY(QDir::setCurrent(workDir->path()));
    boxes = std::make_unique<MessageBox::Recorder>();
    // Built without a ratings library, so the menus here lack the library's entries.
    w = std::make_unique<MainWindow>(*market.fetcher);
    ui = std::make_unique<MainWindowControls>(*w);
    // Clicks placed through visualRect, and the pixel grabs in selectionShownOnlyWithFocus, need a
    // window that is really on screen.
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
}

void TestMainWindowList::cleanup() {
    // A box raised with no queued answer is listed in unanswered; the test fails and prints those
    // texts joined by '|'.
    QVERIFY2(boxes->unanswered.isEmpty(), qPrintable(boxes->unanswered.join(u'|')));
    // An answer still queued means an expected box never appeared.
    QVERIFY(boxes->answers.isEmpty());
    w.reset();
    boxes.reset();
    // Returns to the earlier directory before workDir is deleted, so later tests don't run inside
    // a removed directory.
    QDir::setCurrent(previousDir);
    workDir.reset();
}

void TestMainWindowList::setRows(const QList<QStringList>& rows) {
    QList<Rating> out;
    // The number column r[0] is not passed on; a row's position comes from its place in `rows`.
    // For example {"2", "好评", "c", "N"} becomes rating("好评", "c", "N").
    for (const QStringList& r : rows)
        out << MainWindowControls::rating(r[1], r[2], r[3]);
    ui->listRatings(out);
}

void TestMainWindowList::clickRow(int position) {
    // `position` counts from 1, so clickRow(1) clicks the centre of model row 0, in column 2.
    const QRect cell = ui->listView->visualRect(ui->resultList->index(position - 1, 2));
    QTest::mouseClick(ui->listView->viewport(), Qt::LeftButton, {}, cell.center());
}

void TestMainWindowList::exportNow() {
    // Triggers the buyer export action directly rather than opening the export button's menu.
    ui->exportBuyersAction->trigger();
}

QString TestMainWindowList::exported(const QString& message, const QString& path) const {
    // For example ("成功导出用户数据!", "淘宝用户.txt") gives the message, a newline, and that file's absolute
    // path under workDir in native separators.
    return message + u'\n' + QDir::toNativeSeparators(QDir(workDir->path()).filePath(path));
}

QByteArray TestMainWindowList::exportFile() const {
    QFile file(QStringLiteral("淘宝用户.txt"));
    // A missing file reads as "(none)", so a failed comparison says so plainly instead of showing
    // an empty array.
    if (!file.open(QIODevice::ReadOnly))
        return "(none)";
    return file.readAll();
}

// Separators are listed as "-" and other actions as objectName=text; hidden actions are skipped.
void TestMainWindowList::menusEntriesAndOrder() {
    QStringList entries;
    // As the menu shows them: a window without a ratings library offers none of it.
    for (QAction* a : ui->listMenu->actions())
        if (a->isVisible())
            entries << (a->isSeparator() ? QStringLiteral("-")
                                         : a->objectName() + u'=' + a->text());
    QCOMPARE(entries, QStringList({"ckpl=查看评论", "-", "qk=清空列表", "ratingAnalysis=评价分析…",
                                   "-", "cq=重启软件"}));
    QCOMPARE(ui->listMenu->title(), "菜单");
    QCOMPARE(ui->exportMenu->title(), "导出");
    QStringList exports;
    for (QAction* a : ui->exportMenu->actions())
        exports << a->objectName() + u'=' + a->text();
    QCOMPARE(exports,
             QStringList({"dcyh=导出用户", "dcbgCsv=导出表格(CSV)", "dcbgXlsx=导出表格(Excel)"}));
    // Building the window opens neither menu.
    QVERIFY(!ui->listMenu->isVisible());
    QVERIFY(!ui->exportMenu->isVisible());
}

void TestMainWindowList::clickShowsCommentInBalloon() {
    // The second row's comment holds an HTML ellipsis entity and a <br/>; the balloon shows them
    // as "…" and a line break.
    setRows({{"1", "差评", "x", "甲"}, {"2", "好评", "W1&hellip;<br/>W2", "买家N"}});
    clickRow(2);
    QVERIFY(ui->balloon());
    BalloonWindow* tip = ui->balloon()->window();
    QVERIFY(tip);
    QCOMPARE(tip->titleLabel->text(), "用户：买家N");
    QCOMPARE(tip->textLabel->text(), "给了一个好评并且说:\nW1…\nW2");

    // A click on another row reuses the same BalloonTip and its single BalloonWindow, changing
    // only the title and text.
    BalloonTip* first = ui->balloon();
    clickRow(1);
    QCOMPARE(ui->balloon(), first);
    QCOMPARE(ui->balloon()->window()->titleLabel->text(), "用户：甲");
    QCOMPARE(w->findChildren<BalloonWindow*>().size(), 1);
}

void TestMainWindowList::noBalloonWithoutSelection() {
    // An empty list: no balloon at all.
    QTest::mouseClick(ui->listView->viewport(), Qt::LeftButton, {}, {40, 40});
    // Passes whether no balloon exists yet or one exists with no window.
    QVERIFY(!ui->balloon() || !ui->balloon()->window());

    // A click beside the rows takes the balloon away.
    setRows({{"1", "中评", "c", "乙"}});
    clickRow(1);
    QVERIFY(ui->balloon()->window());
    // With the selection cleared, a click at y 200 lands below the only row and closes the
    // balloon.
    ui->listView->clearSelection();
    QTest::mouseClick(ui->listView->viewport(), Qt::LeftButton, {}, {40, 200});
    QVERIFY(!ui->balloon()->window());

    // Clearing the list, and new rows, take it away too.
    clickRow(1);
    QVERIFY(ui->balloon()->window());
    // Clearing asks first, so a Yes is queued before the action fires.
    boxes->answers << MessageBox::Answer::Yes;
    ui->clearListAction->trigger();
    QVERIFY(!ui->balloon()->window());
    // Each new collection replaces the rows and closes any open balloon, even one opened on the
    // earlier rows.
    QVERIFY(market.collectText(*w, ratingPage({{"a", "甲", "1", "1"}})));
    clickRow(1);
    QVERIFY(ui->balloon()->window());
    QVERIFY(market.collectText(*w, ratingPage({{"b", "丙", "1", "1"}})));
    QVERIFY(!ui->balloon()->window());
    QTest::mouseClick(ui->listView->viewport(), Qt::LeftButton, {}, {40, 200});
    QVERIFY(!ui->balloon()->window());
    // Drops the confirmation and notice that clearing recorded; this test does not check them.
    boxes->boxes.clear();
}

void TestMainWindowList::rightButtonPopsMenu() {
    // The menu appears on the press alone; it is hidden before the release so the middle-button
    // press below starts with no menu open.
    QTest::mousePress(ui->listView->viewport(), Qt::RightButton, {}, {30, 30});
    QTRY_VERIFY(ui->listMenu->isVisible());
    ui->listMenu->hide();
    QTest::mouseRelease(ui->listView->viewport(), Qt::RightButton, {}, {30, 30});

    QTest::mousePress(ui->listView->viewport(), Qt::MiddleButton, {}, {30, 30});
    // Only the right button opens the list menu.
    QVERIFY(!ui->listMenu->isVisible());
}

void TestMainWindowList::selectionShownOnlyWithFocus() {
    setRows({{"1", "好评", "c", "n"}});
    // The list can take focus only once its window is active.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QWidget* viewport = ui->listView->viewport();
    // The point sits 3 pixels inside the right edge of column 4 of the row; the other point has
    // the same x near the viewport's bottom, where no row is drawn.
    const QRect cell = ui->listView->visualRect(ui->resultList->index(0, 4));
    const QPoint inSelection(cell.right() - 3, cell.center().y());
    const QPoint emptyArea(inSelection.x(), viewport->height() - 5);
    auto pixel = [viewport](QPoint at) { return viewport->grab().toImage().pixel(at); };

    ui->listView->setFocus();
    ui->listView->selectRow(0);
    QTRY_VERIFY(ui->listView->hasFocus());
    // With focus the selected row is painted differently from empty space.
    QVERIFY(pixel(inSelection) != pixel(emptyArea));

    ui->pageBox->setFocus();
    QTRY_VERIFY(!ui->listView->hasFocus());
    // Without focus the selection is drawn like the empty area, yet the row stays selected.
    QCOMPARE(pixel(inSelection), pixel(emptyArea));
    QCOMPARE(ui->listView->selectionModel()->selectedRows().size(), 1);
}

void TestMainWindowList::viewerShowsCleanedComment() {
    // The comment holds a <br/> plus the escape texts backslash-n and backslash-u0001; the viewer
    // shows "A\nBC", so <br/> becomes a line break and both escapes are dropped.
    setRows({{"1", "好评", "A<br/>B\\nC\\u0001", "丙"}});
    clickRow(1);
    QString caption, label, text;
    bool hasIcon = true;
    // The callback reads the open viewer into locals, which are compared once trigger() has come
    // back.
    whenModalShows([&](QWidget* modal) {
        caption = modal->windowTitle();
        auto* viewer = qobject_cast<CommentViewer*>(modal);
        QVERIFY(viewer);
        label = viewer->findChild<QLabel*>(QStringLiteral("Label1"))->text();
        text = viewer->findChild<QPlainTextEdit*>(QStringLiteral("Text1"))->toPlainText();
        // hasIcon starts true, so the test also fails if the callback never ran; a visible pixel
        // at the centre of the 16x16 icon would count as an icon.
        const QImage icon = viewer->windowIcon().pixmap(16, 16).toImage();
        hasIcon = !icon.isNull() && icon.pixelColor(8, 8).alpha() > 0;
    });
    ui->viewCommentAction->trigger();
    QCOMPARE(caption, "查看评论");
    QCOMPARE(label, "用户：丙给了一个好评并且说:");
    QCOMPARE(text, "A\nBC");
    QVERIFY(!hasIcon);
    QVERIFY(boxes->boxes.isEmpty());
}

void TestMainWindowList::viewerAgainForAnotherRow() {
    // The second row has an empty grade, so its label has nothing between "一个" and "并且说".
    setRows({{"1", "好评", "one", "甲"}, {"2", "", "two", "乙"}});
    clickRow(1);
    // The first opening is not checked; the viewer is moved to the corner afterwards so the second
    // opening has to centre it again.
    whenModalShows([](QWidget*) {});
    ui->viewCommentAction->trigger();
    ui->viewer()->move(0, 0);

    clickRow(2);
    QString label;
    QPoint centre;
    whenModalShows([&](QWidget* modal) {
        label = modal->findChild<QLabel*>(QStringLiteral("Label1"))->text();
        centre = modal->frameGeometry().center();
    });
    ui->viewCommentAction->trigger();
    QCOMPARE(label, "用户：乙给了一个并且说:");
    const QPoint screenCentre = ui->viewer()->screen()->availableGeometry().center();
    // Centred on the screen's available area, within 2 pixels measured as a Manhattan length.
    QVERIFY2((centre - screenCentre).manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1,%2").arg(centre.x()).arg(centre.y())));
    // Opening it for another row reuses the one CommentViewer.
    QCOMPARE(w->findChildren<CommentViewer*>().size(), 1);
}

void TestMainWindowList::viewerWithoutSelection() {
    // First with an empty list, then with one row listed but not selected; both give the same
    // notice and no viewer is built.
    ui->viewCommentAction->trigger();
    // Rows listed, none of them selected.
    setRows({{"1", "好评", "c", "丁"}});
    ui->viewCommentAction->trigger();
    QCOMPARE(boxes->texts(), QStringList({"没有可查看数据!", "没有可查看数据!"}));
    QCOMPARE(boxes->boxes[0].title, "Mavro系列软件");
    QCOMPARE(boxes->boxes[0].icon, MessageBox::Icon::Information);
    QVERIFY(!ui->viewer());
}

void TestMainWindowList::viewerShowsLongCommentWhole() {
    // More than the viewer puts in at a time, and lines longer than it lays out at once, with an
    // emoji where it would cut such a line.
    const QString line = QString(4095, u'好') + QStringLiteral("😀") + QString(600'000, u'评');
    setRows({{"1", "好评", line + QStringLiteral("<br/>末尾&hellip;"), "甲"},
             {"2", "差评", QStringLiteral("短评"), "乙"}});
    const QString expected = line + QStringLiteral("\n末尾…");
    clickRow(1);
    QString copied;
    int splitCharacters = 0;
    whenModalShows([&](QWidget* modal) {
        auto* text = modal->findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
        // What the user copies from the viewer is the whole comment.
        const auto copy = [text] {
            text->selectAll();
            text->copy();
            return QGuiApplication::clipboard()->text();
        };
        // Copies again until the clipboard holds the whole comment, since the viewer may still be
        // filling in the text.
        QTRY_VERIFY(copy().size() >= expected.size());
        copied = copy();
        // No line of the view ends inside a character.
        for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next())
            splitCharacters += !block.text().isEmpty() && block.text().back().isHighSurrogate();
    });
    ui->viewCommentAction->trigger();
    QCOMPARE(copied.size(), expected.size());
    QVERIFY(copied == expected);
    QCOMPARE(splitCharacters, 0);

    // Closed at once, while it may still be going in, the long comment adds nothing to the next.
    whenModalShows([](QWidget*) {});
    ui->viewCommentAction->trigger();
    clickRow(2);
    QString shown;
    whenModalShows([&](QWidget* modal) {
        auto* text = modal->findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
        QTest::qWait(50);
        shown = text->toPlainText();
    });
    ui->viewCommentAction->trigger();
    QCOMPARE(shown, "短评");
}

void TestMainWindowList::viewerResizableWithHeaderWhole() {
    // A short caption first, the window pulled as small as it goes; then a long one.
    setRows({{"1", "好评", "c", "丙"},
             {"2", "差评", "c", QStringLiteral("这是一个非常非常长的淘宝用户昵称_ABCDEFGHIJ")}});
    QStringList faults;
    // Where the caption shows less than its whole text, or the text box is squeezed, at the
    // viewer's present size.
    const auto check = [&faults](QWidget* viewer, const QString& when) {
        auto* label = viewer->findChild<QLabel*>(QStringLiteral("Label1"));
        auto* text = viewer->findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
        const QFontMetrics metrics(label->font());
        const QRect caption = label->geometry();
        const QRect box = text->geometry();
        if (caption.width() < metrics.horizontalAdvance(label->text()) ||
            caption.height() < metrics.height() || !viewer->rect().contains(caption) ||
            caption.intersects(box))
            faults << when + QStringLiteral(": caption ") + label->text();
        if (!viewer->rect().contains(box) || box.width() < viewer->width() * 3 / 4 ||
            text->viewport()->height() < 4 * QFontMetrics(text->font()).lineSpacing())
            faults << when + QStringLiteral(": text box");
    };
    QSize smallest;
    clickRow(1);
    whenModalShows([&](QWidget* viewer) {
        check(viewer, QStringLiteral("short, as opened"));
        // A resize to 1x1 is held at the minimum size, so `smallest` records that minimum.
        viewer->resize(1, 1);
        smallest = viewer->size();
        check(viewer, QStringLiteral("short, smallest"));
        // The user makes it larger, and the text box takes the room.
        viewer->resize(700, 450);
        QCOMPARE(viewer->size(), QSize(700, 450));
        check(viewer, QStringLiteral("short, large"));
        viewer->resize(1, 1);
    });
    ui->viewCommentAction->trigger();
    // The minimum seen inside the callback matches the viewer's minimumSize.
    QCOMPARE(smallest, ui->viewer()->minimumSize());

    clickRow(2);
    QPoint centre;
    whenModalShows([&](QWidget* viewer) {
        centre = viewer->frameGeometry().center();
        check(viewer, QStringLiteral("long, as opened"));
        viewer->resize(1, 1);
        check(viewer, QStringLiteral("long, smallest"));
    });
    ui->viewCommentAction->trigger();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'|')));
    // The long nickname raises the minimum width, so the caption still fits whole.
    QVERIFY(ui->viewer()->minimumWidth() > smallest.width());
    const QPoint screenCentre = ui->viewer()->screen()->availableGeometry().center();
    QVERIFY2((centre - screenCentre).manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1,%2").arg(centre.x()).arg(centre.y())));
}

void TestMainWindowList::longCommentShownInPart() {
    // Four million characters: the list's delegate shows the first 300 and an ellipsis, the
    // balloon the first 2000 and an ellipsis, while the model keeps them all.
    setRows({{"1", "好评", QString(4'000'000, u'好'), "甲"}});
    const QModelIndex comment = ui->resultList->index(0, ResultListModel::Comment);
    auto* delegate = qobject_cast<QStyledItemDelegate*>(
        ui->listView->itemDelegateForColumn(ResultListModel::Comment));
    QVERIFY(delegate);
    QCOMPARE(delegate->displayText(comment.data(), QLocale()), QString(300, u'好') + u'…');
    QCOMPARE(comment.data().toString().size(), 4'000'000);
    clickRow(1);
    QVERIFY(ui->balloon());
    QCOMPARE(ui->balloon()->window()->textLabel->text(),
             "给了一个好评并且说:\n" + QString(2000, u'好') + u'…');
}

void TestMainWindowList::clear_data() {
    QTest::addColumn<bool>("byButton");
    QTest::addColumn<int>("rows");
    QTest::addColumn<MessageBox::Answer>("answer");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("rowsAfter");
    // `asked` is the confirmation alone; `done` adds the notice after a Yes, which comes even when
    // the list was already empty.
    const QStringList asked{"确定要清空列表吗?"};
    const QStringList done{"确定要清空列表吗?", "列表已清空!"};
    QTest::newRow("menu, yes") << false << 2 << MessageBox::Answer::Yes << done << 0;
    QTest::newRow("button, yes") << true << 2 << MessageBox::Answer::Yes << done << 0;
    QTest::newRow("button, no") << true << 2 << MessageBox::Answer::No << asked << 2;
    QTest::newRow("empty list, yes") << false << 0 << MessageBox::Answer::Yes << done << 0;
    QTest::newRow("empty list, no") << true << 0 << MessageBox::Answer::No << asked << 0;
}

void TestMainWindowList::clear() {
    QFETCH(bool, byButton);
    QFETCH(int, rows);
    QFETCH(MessageBox::Answer, answer);
    if (rows > 0) {
        QVERIFY(market.collectText(*w, ratingPage({{"a", "n1", "1", "1"}, {"b", "n2", "0", "1"}})));
    }
    // Read before clearing, to show that clearing leaves the users label and the gathered buyer
    // names as they were.
    const QString users = ui->usersLabel->text();
    const QString buyers = ui->buyerNames();
    boxes->answers << answer;
    if (byButton)
        QTest::mouseClick(ui->clearButton, Qt::LeftButton);
    else
        ui->clearListAction->trigger();
    QTEST(boxes->texts(), "texts");
    QTEST(ui->resultList->count(), "rowsAfter");
    // The confirmation offers Yes and No, with an information icon.
    QCOMPARE(boxes->boxes[0].buttons, MessageBox::Buttons::YesNo);
    QCOMPARE(boxes->boxes[0].icon, MessageBox::Icon::Information);
    QCOMPARE(ui->usersLabel->text(), users);
    QCOMPARE(ui->buyerNames(), buyers);
}

void TestMainWindowList::exportMenuBelowButton() {
    QTest::mouseClick(ui->exportButton, Qt::LeftButton);
    QTRY_VERIFY(ui->exportMenu->isVisible());
    // 100 twips in from the button's left edge and 500 below its top, at 15 twips a pixel.
    QCOMPARE(ui->exportMenu->pos(), ui->exportButton->mapToGlobal(QPoint(7, 33)));
    ui->exportMenu->hide();
}

void TestMainWindowList::exportRows_data() {
    QTest::addColumn<bool>("check1");
    QTest::addColumn<QStringList>("nicks");
    QTest::addColumn<int>("times");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("buyerNames");
    // The file starts with CRLF and each export appends the buyer names plus a trailing CRLF. With
    // Check1 set the names are gathered only once; unchecked, the second export gathers A and B
    // again, giving "\r\nA\r\nB\r\nA\r\nB" before its CRLF.
    QTest::newRow("Check1, three rows") << true << QStringList{"A", "B", "C"} << 1
                                        << QByteArray("\r\nA\r\nB\r\nC\r\n") << "\r\nA\r\nB\r\nC";
    QTest::newRow("Check1, twice") << true << QStringList{"A", "B"} << 2
                                   << QByteArray("\r\nA\r\nB\r\n\r\nA\r\nB\r\n") << "\r\nA\r\nB";
    QTest::newRow("without Check1, twice")
        << false << QStringList{"A", "B"} << 2
        << QByteArray("\r\nA\r\nB\r\n\r\nA\r\nB\r\nA\r\nB\r\n") << "\r\nA\r\nB\r\nA\r\nB";
    // Double quotes are taken out of nicknames in both the file and the buyer names.
    QTest::newRow("double quote") << true << QStringList{"say \"hi\"", "B"} << 1
                                  << QByteArray("\r\nsay hi\r\nB\r\n") << "\r\nsay hi\r\nB";
    // The expected bytes are the name in GBK, as the row says, not in UTF-8.
    QTest::newRow("GBK nickname") << true << QStringList{"淘宝"} << 1
                                  << QByteArray("\r\n\xcc\xd4\xb1\xa6\r\n") << "\r\n淘宝";
}

void TestMainWindowList::exportRows() {
    QFETCH(bool, check1);
    QFETCH(QStringList, nicks);
    QFETCH(int, times);
    ui->exportLeavesOutBox->setChecked(check1);
    QList<QStringList> rows;
    for (const QString& nick : nicks)
        rows << QStringList{QString::number(rows.size() + 1), "好评", "c", nick};
    setRows(rows);
    for (int i = 0; i < times; ++i) {
        // Each successful export raises a box, so one Ok is queued per export.
        boxes->answers << MessageBox::Answer::Ok;
        exportNow();
    }
    QTEST(exportFile(), "file");
    QTEST(ui->buyerNames(), "buyerNames");
    QCOMPARE(boxes->texts(), QStringList(times, exported(QStringLiteral("成功导出用户数据!"),
                                                         QStringLiteral("淘宝用户.txt"))));
    QCOMPARE(w->statusText(), "成功导出用户数据..");
}

void TestMainWindowList::exportAfterAnonymousRemoval() {
    ui->exportLeavesOutBox->setChecked(false);
    // Page order: the harvester lists "c" on top and drops the anonymous "b**".
    QVERIFY(market.collectText(
        *w,
        ratingPage({{"1", "a", "1", "1"}, {"2", "b**", "1", "1", true}, {"3", "c", "1", "1"}})));
    QCOMPARE(ui->resultList->count(), 2);
    boxes->answers << MessageBox::Answer::Ok;
    exportNow();
    // The names collected in page order, the anonymous "b**" too, come first; because the box is
    // unchecked the listed rows, "c" on top, are added again before the trailing CRLF.
    QCOMPARE(exportFile(), QByteArray("\r\na\r\nb**\r\nc\r\nc\r\na\r\n"));
}

void TestMainWindowList::exportNothing() {
    // Buyers gathered, then the list cleared: nothing to export, and the buyers stay.
    QVERIFY(market.collectText(*w, ratingPage({{"c", "kept", "1", "1"}})));
    boxes->answers << MessageBox::Answer::Yes;
    ui->clearListAction->trigger();
    boxes->boxes.clear();
    exportNow();
    QCOMPARE(boxes->texts(), QStringList{"没有可导出数据!"});
    QCOMPARE(boxes->boxes[0].icon, MessageBox::Icon::Information);
    QCOMPARE(w->statusText(), "没有可导出数据..");
    // Clearing the list keeps the gathered buyer names, yet with no rows nothing is written and no
    // file is created.
    QCOMPARE(ui->buyerNames(), "\r\nkept");
    QVERIFY(!QFile::exists(QStringLiteral("淘宝用户.txt")));
}

void TestMainWindowList::exportUnwritable() {
    // A directory of the export file's name cannot be opened for appending, even by root.
    QVERIFY(QDir().mkdir(QStringLiteral("淘宝用户.txt")));
    setRows({{"1", "好评", "c", "q\"x"}});
    exportNow();
    const QString path =
        QDir::toNativeSeparators(QDir(workDir->path()).filePath(QStringLiteral("淘宝用户.txt")));
    QCOMPARE(boxes->texts(), QStringList{"导出失败!无法写入文件:" + path});
    QCOMPARE(boxes->boxes[0].icon, MessageBox::Icon::Warning);
    QCOMPARE(w->statusText(), "导出失败..");
    // The buyer names keep the quote, though the file written below leaves it out.
    QCOMPARE(ui->buyerNames(), "\r\nq\"x");

    QVERIFY(QDir().rmdir(QStringLiteral("淘宝用户.txt")));
    boxes->answers << MessageBox::Answer::Ok;
    exportNow();
    // Once the directory is gone the same export succeeds and strips the quote.
    QCOMPARE(exportFile(), QByteArray("\r\nqx\r\n"));
}

void TestMainWindowList::exportTables_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("extension");
    QTest::newRow("csv") << "dcbgCsv"
                         << "csv";
    QTest::newRow("xlsx") << "dcbgXlsx"
                          << "xlsx";
}

void TestMainWindowList::exportTables() {
    QFETCH(QString, entry);
    QFETCH(QString, extension);
    auto* action = w->findChild<QAction*>(entry);
    QVERIFY(action);
    SaveDialog::Recorder dialogs;

    // Nothing listed: a notice, the status line as it was, no dialog.
    action->trigger();
    QCOMPARE(boxes->texts(), QStringList{"没有可导出数据!"});
    // The status line keeps the text the window started with.
    QCOMPARE(w->statusText(), "检测更新中..");
    QVERIFY(dialogs.suggested.isEmpty());
    boxes->boxes.clear();

    QVERIFY(market.collectText(*w, ratingPage({{"好", "甲", "1", "1"}, {"差", "乙", "-1", "2"}}),
                               QStringLiteral("新款/双肩包")));
    const QString path = QDir(workDir->path()).filePath(QStringLiteral("表.") + extension);
    // The recorder answers in place of the save dialog with `path`, and `suggested` keeps the name
    // the window proposed.
    dialogs.answers << path;
    boxes->answers << MessageBox::Answer::Ok;
    action->trigger();
    QCOMPARE(dialogs.suggested.size(), 1);
    // The proposed name is the item title with its '/' removed, then "-评价." and the extension.
    QCOMPARE(QFileInfo(dialogs.suggested[0]).fileName(), "新款双肩包-评价." + extension);
    QCOMPARE(boxes->texts(),
             QStringList{exported(QStringLiteral("成功导出评价数据!"), "表." + extension)});
    QCOMPARE(w->statusText(), "导出完毕..");
    QVERIFY(QFileInfo(path).size() > 0);

    // A directory in the way is reported.
    boxes->boxes.clear();
    const QString blocked = QDir(workDir->path()).filePath(QStringLiteral("目录.") + extension);
    QVERIFY(QDir().mkdir(blocked));
    dialogs.answers << blocked;
    action->trigger();
    QCOMPARE(boxes->texts(),
             QStringList{"导出失败!无法写入文件:" + QDir::toNativeSeparators(blocked)});
    QCOMPARE(boxes->boxes[0].icon, MessageBox::Icon::Warning);
    QCOMPARE(w->statusText(), "导出失败..");

    // Cancelled: nothing happens.
    boxes->boxes.clear();
    // With no answer queued, the recorded dialog counts as cancelled, and no box follows.
    action->trigger();
    QVERIFY(boxes->boxes.isEmpty());
}

void TestMainWindowList::exportLongCells_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("message");
    QTest::newRow("csv keeps them") << "dcbgCsv"
                                    << "csv"
                                    << "成功导出评价数据!";
    QTest::newRow("xlsx cuts them") << "dcbgXlsx"
                                    << "xlsx"
                                    << "成功导出评价数据!(2个单元格超过Excel的长度上限,已截断)";
}

void TestMainWindowList::exportLongCells() {
    // Two comments over Excel's limit and one just at it.
    QFETCH(QString, entry);
    QFETCH(QString, extension);
    QFETCH(QString, message);
    // 40000 and 32768 characters are over the xlsx cell limit of 32767; 32767 is exactly at it, so
    // xlsx reports 2 cells cut and CSV reports none.
    setRows({{"1", "好评", QString(40000, u'长'), "甲"},
             {"2", "差评", QString(32767, u'长'), "乙"},
             {"3", "中评", QString(32768, u'长'), "丙"}});
    SaveDialog::Recorder dialogs;
    const QString path = QDir(workDir->path()).filePath(QStringLiteral("表.") + extension);
    dialogs.answers << path;
    boxes->answers << MessageBox::Answer::Ok;
    w->findChild<QAction*>(entry)->trigger();
    QCOMPARE(boxes->texts(), QStringList{exported(message, "表." + extension)});
    QCOMPARE(boxes->boxes[0].icon, MessageBox::Icon::Information);
    QCOMPARE(w->statusText(), "导出完毕..");
    QVERIFY(QFileInfo(path).size() > 0);
}

void TestMainWindowList::gradesInColour() {
    setRows({{"1", "好评", "好", "甲"}, {"2", "中评", "一般", "乙"}, {"3", "差评", "差", "丙"}});
    const auto colour = [this](int row, int column) {
        return ui->resultList->index(row, column).data(Qt::ForegroundRole);
    };
    // A good grade keeps the default colour; neutral and bad grades take the model's colours.
    QVERIFY(!colour(0, ResultListModel::Grade).isValid());
    QCOMPARE(colour(1, ResultListModel::Grade).value<QColor>(),
             ResultListModel::NeutralGradeColour);
    QCOMPARE(colour(2, ResultListModel::Grade).value<QColor>(), ResultListModel::BadGradeColour);
    // Only the grade's cell: the comment reads as any other.
    QVERIFY(!colour(2, ResultListModel::Comment).isValid());
    QVERIFY(!ui->resultList->index(2, ResultListModel::Grade).data(Qt::BackgroundRole).isValid());
}

void TestMainWindowList::exportsSayWhere_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("file"); // under the work folder
    QTest::addColumn<QString>("message");
    QTest::addColumn<MessageBox::Answer>("answer");
    const QString buyers = QStringLiteral("成功导出用户数据!");
    const QString table = QStringLiteral("成功导出评价数据!");
    // Extra stands for the box's third button, "打开文件夹", which opens the file's folder.
    QTest::newRow("buyers, OK") << "dcyh"
                                << "淘宝用户.txt" << buyers << MessageBox::Answer::Ok;
    QTest::newRow("buyers, folder") << "dcyh"
                                    << "淘宝用户.txt" << buyers << MessageBox::Answer::Extra;
    QTest::newRow("csv, OK") << "dcbgCsv"
                             << "导出 表格/评价.csv" << table << MessageBox::Answer::Ok;
    QTest::newRow("csv, folder") << "dcbgCsv"
                                 << "导出 表格/评价.csv" << table << MessageBox::Answer::Extra;
    QTest::newRow("xlsx, folder") << "dcbgXlsx"
                                  << "导出 表格/#1/评价.xlsx" << table << MessageBox::Answer::Extra;
}

void TestMainWindowList::exportsSayWhere() {
    // The box names the whole path and opens the file's folder when asked, a name with a
    // blank, a '#' and Chinese characters as well.
    QFETCH(QString, entry);
    QFETCH(QString, file);
    QFETCH(QString, message);
    QFETCH(MessageBox::Answer, answer);
    Launcher::Recorder launches;
    SaveDialog::Recorder dialogs;
    setRows({{"1", "好评", "c", "甲"}});
    const QString path = QDir(workDir->path()).filePath(file);
    // Makes the nested folders first, since the dialog recorder only hands back a path.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    // The buyer export always writes to its fixed name with no dialog, so only the table entries
    // queue a path.
    if (entry != u"dcyh")
        dialogs.answers << path;
    boxes->answers << answer;
    w->findChild<QAction*>(entry)->trigger();
    QVERIFY(QFileInfo(path).size() > 0);
    QCOMPARE(boxes->texts(), QStringList{exported(message, file)});
    QCOMPARE(boxes->boxes[0].icon, MessageBox::Icon::Information);
    QCOMPARE(boxes->boxes[0].buttons, MessageBox::Buttons::Ok);
    QCOMPARE(boxes->boxes[0].extraButton, "打开文件夹");
    if (answer == MessageBox::Answer::Ok) {
        QVERIFY(launches.calls.isEmpty());
        return;
    }
    QCOMPARE(launches.calls.size(), 1);
    QCOMPARE(launches.calls[0].kind, Launcher::Call::OpenAddress);
    // Parsed in StrictMode so a malformed address fails; an unescaped '#' would have been read as
    // a fragment, and toLocalFile would then differ from the folder's path.
    const QUrl folder(launches.calls[0].target, QUrl::StrictMode);
    QVERIFY2(folder.isValid() && folder.isLocalFile(), qPrintable(launches.calls[0].target));
    QCOMPARE(folder.toLocalFile(), QFileInfo(path).absolutePath());
}

void TestMainWindowList::listShowsCleanedComments() {
    setRows({{"1", "好评", "A\\u0001&hellip;<br/>B\\nC", "甲"}});
    const QModelIndex comment = ui->resultList->index(0, ResultListModel::Comment);
    auto* delegate = qobject_cast<QStyledItemDelegate*>(
        ui->listView->itemDelegateForColumn(ResultListModel::Comment));
    QVERIFY(delegate);
    // In the single-line list the ellipsis entity becomes "…", <br/> becomes a space, and both
    // escape texts are dropped.
    QCOMPARE(delegate->displayText(comment.data(), QLocale()), "A… BC");
    // The model keeps the text as the page gave it.
    QCOMPARE(comment.data().toString(), "A\\u0001&hellip;<br/>B\\nC");
}

QTEST_MAIN(TestMainWindowList)
#include "tst_window_list.moc"
