#include "MainWindowControls.h"
#include "ModalHelper.h"
#include "WindowMarket.h"
#include "collect/Summary.h"
#include "library/Library.h"
#include "shell/AnalysisWindow.h"
#include "shell/LibraryDialog.h"
#include "shell/MainWindow.h"
#include "shell/MessageBox.h"

#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <memory>

// The window's runs saved into the ratings library.
class TestWindowLibrary : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void runSavesItsRatings_data();
    void runSavesItsRatings();
    void brokenFileToldOnce();
    void lockedAfterOpeningToldOnce();
    void menuOffersTheLibrary();
    void dialogOpensAnItem_data();
    void dialogOpensAnItem();
    void removingAsks_data();
    void removingAsks();
    void newOnlyKeptInSettings();
    void modesNamedInTheStatusBar();
    void newOnlyStopsAtKnownRatings_data();
    void newOnlyStopsAtKnownRatings();
    void newOnlyListsNewRatingsFirst();
    void newMarksAreWhatTheLibraryAdded();
    void newOnlyCountsWhatTheLibraryAdded_data();
    void newOnlyCountsWhatTheLibraryAdded();

private:
    // A window saving into the library at `path`, once the library has opened.
    void openWindow(const QString& path,
                    std::chrono::milliseconds lockWait = std::chrono::seconds(5));
    QString itemLink() const {
        return QStringLiteral("http://%1/item.htm?id=%2").arg(market.host, itemId);
    }
    QString libraryPath() const { return dir->filePath(QStringLiteral("ratings.sqlite")); }
    // Runs over the item's pages from the page box's page until the run ends.
    void runAllPages();
    // Runs over every page of the item until the run ends.
    void collectAllPages();
    // The item over every page, then the first page of a later item.
    void collectTwoItems();
    // The library dialog as the list menu opens it.
    LibraryDialog* openDialog();
    QStringList dialogColumn(LibraryDialog* dialog, int column) const;
    // The list's rows, top first, each as its buyer, comment and id.
    QStringList listed() const;
    // Whether each row the list shows is marked new to the library, top first.
    QList<bool> banded() const {
        QList<bool> rows;
        const QAbstractItemModel* shown = ui->listView->model();
        for (int row = 0; row < shown->rowCount(); ++row)
            rows << shown->index(row, 0).data(Qt::BackgroundRole).isValid();
        return rows;
    }
    // The ratings the library holds for the item; none while it holds no item.
    qsizetype storedCount() const {
        const auto stored = library->loadItem(Market::Taobao, itemId);
        return stored ? stored->ratings.size() : 0;
    }

    const QString itemId = QStringLiteral("730000000001");
    const QString laterId = QStringLiteral("730000000002");
    const QString heldId = QStringLiteral("730000000003"); // pages from 2 on wait for the test
    static constexpr int pages = 3, ratingsPerPage = 10;
    WindowMarket market;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Library> library;
    std::unique_ptr<MainWindow> w;
    std::unique_ptr<MainWindowControls> ui;
    std::unique_ptr<MessageBox::Recorder> boxes;
};

void TestWindowLibrary::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("VantorTests"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_window_library"));
    QSettings().clear();
    QVERIFY(market.start());
    SampleItem item;
    item.id = itemId;
    item.sellerId = QStringLiteral("99");
    item.title = QStringLiteral("分页商品");
    item.pages = pages;
    item.ratingsPerPage = ratingsPerPage;
    item.form = SampleItem::Form::TaobaoJson;
    market.market.addItem(item);
    item.id = laterId;
    item.title = QStringLiteral("后采商品");
    market.market.addItem(item);
    item.id = heldId;
    item.title = QStringLiteral("慢商品");
    item.heldFromPage = 2;
    market.market.addItem(item);
}

void TestWindowLibrary::init() {
    // A test that failed halfway leaves no setting behind for the next.
    QSettings().clear();
    boxes = std::make_unique<MessageBox::Recorder>();
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

void TestWindowLibrary::cleanup() {
    QVERIFY2(boxes->unanswered.isEmpty(), qPrintable(boxes->unanswered.join(u'|')));
    ui.reset();
    w.reset();
    library.reset();
    boxes.reset();
    dir.reset();
}

void TestWindowLibrary::openWindow(const QString& path, std::chrono::milliseconds lockWait) {
    library = std::make_unique<Library>(path);
    library->setLockWait(lockWait);
    QSignalSpy opened(library.get(), &Library::opened);
    w = std::make_unique<MainWindow>(*market.fetcher, library.get());
    ui = std::make_unique<MainWindowControls>(*w);
    QTRY_COMPARE(opened.size(), 1);
    // Pauses of a few milliseconds between pages.
    ui->run->setWaitScale(0.001);
}

void TestWindowLibrary::runAllPages() {
    auto* all = ui->find<QPushButton>("CommandAll");
    ui->linkBox->setEnabled(true);
    all->setEnabled(true);
    ui->linkBox->setText(itemLink());
    QTest::mouseClick(all, Qt::LeftButton);
    QVERIFY(ui->run->isRunning());
    // Done once the window took the run's end: the input is back.
    QTRY_VERIFY(!ui->run->isRunning() && ui->collectButton->isEnabled());
}

void TestWindowLibrary::collectAllPages() {
    runAllPages();
    QCOMPARE(w->statusText(),
             QStringLiteral("采集完成,共%1条评价").arg(ui->resultList->collection().records()));
}

void TestWindowLibrary::collectTwoItems() {
    collectAllPages();
    QVERIFY(WindowMarket::collect(
        *w, QStringLiteral("http://%1/item.htm?id=%2").arg(market.host, laterId)));
    QTRY_COMPARE(library->items().size(), 2);
}

LibraryDialog* TestWindowLibrary::openDialog() {
    ui->find<QAction>("ratingLibrary")->trigger();
    // It opens once the library has written what the runs gave it.
    if (!QTest::qWaitFor([this] { return w->findChild<LibraryDialog*>() != nullptr; }))
        return nullptr;
    return w->findChild<LibraryDialog*>();
}

QStringList TestWindowLibrary::dialogColumn(LibraryDialog* dialog, int column) const {
    auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("items"));
    QStringList cells;
    for (int row = 0; row < table->rowCount(); ++row)
        cells << table->item(row, column)->text();
    return cells;
}

QStringList TestWindowLibrary::listed() const {
    QStringList rows;
    for (int row = 0; row < ui->resultList->count(); ++row) {
        const Rating& r = ui->resultList->collection().row(row);
        rows << r.nickname + u'|' + r.comment + u'|' + r.id;
    }
    return rows;
}

void TestWindowLibrary::runSavesItsRatings_data() {
    QTest::addColumn<bool>("allPages");
    QTest::addColumn<bool>("whole");
    QTest::newRow("one page") << false << false;
    QTest::newRow("all pages") << true << true;
}

void TestWindowLibrary::runSavesItsRatings() {
    QFETCH(bool, allPages);
    QFETCH(bool, whole);
    openWindow(libraryPath());
    QCOMPARE(storedCount(), 0);
    if (allPages)
        collectAllPages();
    else
        QVERIFY(WindowMarket::collect(*w, itemLink()));
    // Anonymous buyers too, though the list leaves them out.
    QTRY_COMPARE(storedCount(), qsizetype(ratingsPerPage * (allPages ? pages : 1)));
    // The run's end is written after its last page.
    QSignalSpy flushed(library.get(), &Library::flushed);
    library->flush();
    QVERIFY(flushed.wait());
    const auto stored = library->loadItem(Market::Taobao, itemId);
    QVERIFY(stored);
    QCOMPARE(stored->whole, whole);
    QCOMPARE(stored->item.title, "分页商品");
    QVERIFY(boxes->boxes.isEmpty());
}

void TestWindowLibrary::brokenFileToldOnce() {
    {
        QFile file(libraryPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a database, only some words in a file");
    }
    openWindow(libraryPath());
    collectAllPages();
    collectAllPages();
    QCOMPARE(boxes->boxes.size(), 1);
    QVERIFY2(boxes->boxes.first().text.startsWith(u"评价库文件已损坏,已另存为:"),
             qPrintable(boxes->boxes.first().text));
    QCOMPARE(boxes->boxes.first().title, "Mavro系列软件");
    QCOMPARE(boxes->boxes.first().icon, MessageBox::Icon::Warning);
    // The run went on and the fresh library keeps it.
    QVERIFY(ui->resultList->count() > 0);
    QTRY_COMPARE(storedCount(), qsizetype(ratingsPerPage * pages));
}

void TestWindowLibrary::lockedAfterOpeningToldOnce() {
    openWindow(libraryPath(), std::chrono::milliseconds(200));
    QSignalSpy stopped(library.get(), &Library::savingStopped);
    {
        // Another program takes the library once the window has opened it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "other");
        db.setDatabaseName(libraryPath());
        QVERIFY(db.open());
        QSqlQuery lock(db);
        QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        collectAllPages();
        QTRY_COMPARE(stopped.size(), 1);
        ui->pageBox->setText(QStringLiteral("1"));
        collectAllPages();
        QTRY_COMPARE(stopped.size(), 2);
        QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
    }
    QSqlDatabase::removeDatabase("other");
    QCOMPARE(boxes->texts(), QStringList{"评价库正被其他程序使用,本次采集不保存到评价库"});
    QCOMPARE(boxes->boxes.first().icon, MessageBox::Icon::Warning);
    // The runs went on, and the next one saves.
    QCOMPARE(ui->resultList->collection().records(), qsizetype(ratingsPerPage * pages));
    QCOMPARE(storedCount(), 0);
    ui->pageBox->setText(QStringLiteral("1"));
    collectAllPages();
    QTRY_COMPARE(storedCount(), qsizetype(ratingsPerPage * pages));
    QCOMPARE(boxes->boxes.size(), 1);
}

void TestWindowLibrary::menuOffersTheLibrary() {
    openWindow(libraryPath());
    QStringList entries;
    for (QAction* a : ui->listMenu->actions())
        if (a->isVisible())
            entries << (a->isSeparator() ? QStringLiteral("-")
                                         : a->objectName() + u'=' + a->text());
    QCOMPARE(entries, QStringList({"ckpl=查看评论", "viewNewOnly=只看新增评价", "-", "qk=清空列表",
                                   "ratingLibrary=评价库…", "ratingAnalysis=评价分析…", "-",
                                   "cq=重启软件"}));
    // Offered once an only-new run found ratings.
    QVERIFY(!ui->find<QAction>("viewNewOnly")->isEnabled());
}

void TestWindowLibrary::dialogOpensAnItem_data() {
    QTest::addColumn<bool>("doubleClick");
    QTest::newRow("open button") << false;
    QTest::newRow("double-click") << true;
}

void TestWindowLibrary::dialogOpensAnItem() {
    QFETCH(bool, doubleClick);
    openWindow(libraryPath());
    collectTwoItems();
    // Collected again into the list, as a run over its pages listed it.
    collectAllPages();
    const QStringList listed = [this] {
        QStringList nicks;
        for (int row = 0; row < ui->resultList->count(); ++row)
            nicks << ui->resultList->collection().row(row).nickname;
        return nicks;
    }();
    const QString advice = ui->adviceLabel->text();
    ui->resetButton->click();
    QCOMPARE(ui->resultList->count(), 0);
    // What another item left in the boxes goes with the item opened.
    ui->linkBox->setText(QStringLiteral("http://%1/item.htm?id=%2").arg(market.host, laterId));
    ui->pageBox->setText(QStringLiteral("2"));

    LibraryDialog* dialog = openDialog();
    QVERIFY(dialog);
    // The item collected last on top.
    QCOMPARE(dialogColumn(dialog, 0), QStringList({"分页商品", "后采商品"}));
    QCOMPARE(dialogColumn(dialog, 1), QStringList({"淘宝", "淘宝"}));
    QCOMPARE(dialogColumn(dialog, 2), QStringList({QString::number(ratingsPerPage * pages),
                                                   QString::number(ratingsPerPage)}));
    // The 好评率 the buying advice gave for the item read whole.
    QVERIFY2(advice.startsWith(u"购买建议:好评率" + dialogColumn(dialog, 3).constFirst() + u','),
             qPrintable(advice));
    auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("items"));
    QSignalSpy fetched(ui->run, &CollectionRun::started);
    if (doubleClick) {
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        const QRect cell = table->visualItemRect(table->item(0, 0));
        // A double-click comes after the press of its first click.
        QTest::mousePress(table->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    } else {
        table->selectRow(0);
        dialog->findChild<QPushButton*>(QStringLiteral("open"))->click();
    }
    QTRY_VERIFY(!w->findChild<LibraryDialog*>());
    QVERIFY(fetched.isEmpty());
    // Read off the window's thread.
    QTRY_COMPARE(ui->resultList->count(), listed.size());
    QStringList reopened;
    for (int row = 0; row < ui->resultList->count(); ++row)
        reopened << ui->resultList->collection().row(row).nickname;
    QCOMPARE(reopened, listed);
    // Read for the list alone.
    QVERIFY(!w->findChild<AnalysisWindow*>());
    QCOMPARE(ui->itemLabel->text(), "商品名称:分页商品");
    QCOMPARE(ui->rangeLabel->text(), "采集范围:评价库");
    QCOMPARE(ui->adviceLabel->text(), advice);
    QCOMPARE(ui->linkBox->text(), itemLink());
    QCOMPARE(ui->pageBox->text(), "1");
    QCOMPARE(w->statusText(), QStringLiteral("评价库:%1条评价").arg(listed.size()));
    QCOMPARE(ui->find<QLabel>("S1LeftOut")->text(),
             QStringLiteral("已忽略匿名用户%1条").arg(pages * ratingsPerPage - listed.size()));
    QVERIFY(advice != u"购买建议:商品信息全部采集后才可会显示此项");
}

void TestWindowLibrary::removingAsks_data() {
    QTest::addColumn<MessageBox::Answer>("answer");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("yes") << MessageBox::Answer::Yes << QStringList{"分页商品"};
    QTest::newRow("no") << MessageBox::Answer::No << QStringList{"后采商品", "分页商品"};
}

void TestWindowLibrary::removingAsks() {
    QFETCH(MessageBox::Answer, answer);
    QFETCH(QStringList, left);
    openWindow(libraryPath());
    collectTwoItems();
    LibraryDialog* dialog = openDialog();
    QVERIFY(dialog);
    dialog->findChild<QTableWidget*>(QStringLiteral("items"))->selectRow(0);
    boxes->answers << answer;
    QSignalSpy removed(library.get(), &Library::itemRemoved);
    dialog->findChild<QPushButton*>(QStringLiteral("remove"))->click();
    QCOMPARE(boxes->boxes.size(), 1);
    QCOMPARE(boxes->boxes.first().buttons, MessageBox::Buttons::YesNo);
    QCOMPARE(boxes->boxes.first().title, "Mavro系列软件");
    // The item named with its ratings, a warning, and Enter keeps it.
    QCOMPARE(boxes->boxes.first().text,
             "确定从评价库删除“后采商品”及其全部" + QString::number(ratingsPerPage) + "条评价吗?");
    QCOMPARE(boxes->boxes.first().icon, MessageBox::Icon::Warning);
    QCOMPARE(boxes->boxes.first().defaultAnswer, MessageBox::Answer::No);
    if (answer == MessageBox::Answer::Yes)
        QTRY_COMPARE(removed.size(), 1);
    else
        QVERIFY(!removed.wait(100));
    // Listed anew on the library's thread.
    QTRY_COMPARE(dialogColumn(dialog, 0), left);
    QStringList stored;
    for (const Library::StoredItem& item : library->items())
        stored << item.item.title;
    QCOMPARE(stored, left);
    // A closed dialog lists nothing more.
    dialog->reject();
    QTRY_VERIFY(!w->findChild<LibraryDialog*>());
    QSignalSpy listed(library.get(), &Library::itemsListed);
    library->removeItem(Market::Taobao, itemId);
    QVERIFY(removed.wait());
    QVERIFY(!listed.wait(300));
}

void TestWindowLibrary::newOnlyKeptInSettings() {
    openWindow(libraryPath());
    auto* newOnly = ui->find<QAction>("newOnly");
    QCOMPARE(newOnly->text(), "只采集新评价");
    QVERIFY(newOnly->isCheckable());
    QVERIFY(newOnly->isVisible());
    QVERIFY(ui->find<QMenu>("pacingMenu")->actions().contains(newOnly));
    for (const bool checked : {true, false}) {
        newOnly->setChecked(checked);
        MainWindow another(*market.fetcher, library.get());
        QCOMPARE(MainWindowControls(another).find<QAction>("newOnly")->isChecked(), checked);
    }
    // A window without a library offers nothing of it.
    MainWindow without(*market.fetcher);
    QVERIFY(!MainWindowControls(without).find<QAction>("newOnly")->isVisible());
}

void TestWindowLibrary::modesNamedInTheStatusBar() {
    openWindow(libraryPath());
    auto* newOnly = ui->find<QAction>("newOnly");
    auto* api = ui->find<QAction>("ratingSourceApi");
    const auto uncheck = qScopeGuard([&] {
        newOnly->setChecked(false);
        ui->find<QAction>("ratingSourcePages")->setChecked(true);
    });
    auto* modes = ui->find<QLabel>("S1Modes");
    QVERIFY(modes->isHidden());
    newOnly->setChecked(true);
    QVERIFY(!modes->isHidden());
    QCOMPARE(modes->text(), "只采集新评价");
    api->setChecked(true);
    QCOMPARE(modes->text(), "只采集新评价 | 评价接口(需登录)");
    newOnly->setChecked(false);
    QCOMPARE(modes->text(), "评价接口(需登录)");
    // Kept in the settings: a window opened later says so from the start.
    MainWindow another(*market.fetcher, library.get());
    QCOMPARE(MainWindowControls(another).find<QLabel>("S1Modes")->text(), "评价接口(需登录)");
    ui->find<QAction>("ratingSourcePages")->setChecked(true);
    QVERIFY(modes->isHidden());

    // The 功能 menu reaches the library's entries too.
    QStringList entries;
    for (QAction* a : ui->find<QMenu>("featuresMenu")->actions())
        if (a->isVisible())
            entries << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    QCOMPARE(entries,
             QStringList({"ckpl", "viewNewOnly", "ratingLibrary", "ratingAnalysis", "-",
                          "sessionSettings", "", "-", "pacingSettings", "newOnly", "-", "cq"}));
}

void TestWindowLibrary::newOnlyStopsAtKnownRatings_data() {
    QTest::addColumn<bool>("newOnly");
    QTest::addColumn<int>("storedPage"); // the page stored before; 0: none
    QTest::addColumn<int>("lastRead");
    QTest::addColumn<int>("newPages");    // pages of ratings the library lacked
    QTest::addColumn<QString>("pageBox"); // what the page box holds when the run starts
    QTest::newRow("nothing stored") << true << 0 << pages << pages << "1";
    QTest::newRow("first page stored") << true << 1 << 1 << 0 << "1";
    QTest::newRow("second page stored") << true << 2 << 2 << 1 << "1";
    QTest::newRow("every page read when off") << false << 2 << pages << pages - 1 << "1";
    // New ratings come on page 1, wherever the page box was left.
    QTest::newRow("page box left at the last page") << true << 1 << 1 << 0 << "3";
    QTest::newRow("page box left at page 2") << true << 0 << pages << pages << "2";
}

void TestWindowLibrary::newOnlyStopsAtKnownRatings() {
    QFETCH(bool, newOnly);
    QFETCH(int, storedPage);
    QFETCH(int, lastRead);
    QFETCH(int, newPages);
    QFETCH(QString, pageBox);
    openWindow(libraryPath());
    if (storedPage > 0) {
        ui->pageBox->setText(QString::number(storedPage));
        QVERIFY(WindowMarket::collect(*w, itemLink()));
        QTRY_COMPARE(storedCount(), qsizetype(ratingsPerPage));
    }
    ui->pageBox->setText(pageBox);
    ui->find<QAction>("newOnly")->setChecked(newOnly);
    runAllPages();
    QCOMPARE(ui->rangeLabel->text(), lastRead == 1
                                         ? QStringLiteral("采集范围:第1页")
                                         : QStringLiteral("采集范围:第1-%1页").arg(lastRead));
    QCOMPARE(ui->pageBox->text(), QString::number(lastRead));
    // An only-new run's count comes once the library has saved its last page.
    QTRY_COMPARE(
        w->statusText(),
        newOnly
            ? QStringLiteral("已采集全部新评价,新增%1条..").arg(newPages * ratingsPerPage)
            : QStringLiteral("采集完成,共%1条评价").arg(ui->resultList->collection().records()));
    const int stored = std::max(lastRead, storedPage) * ratingsPerPage;
    QTRY_COMPARE(storedCount(), qsizetype(stored));
    QVERIFY(boxes->boxes.isEmpty());
    ui->find<QAction>("newOnly")->setChecked(false);
}

void TestWindowLibrary::newOnlyListsNewRatingsFirst() {
    openWindow(libraryPath());
    // Pages 2 and 3 stored by a run that began at page 2.
    ui->pageBox->setText(QStringLiteral("2"));
    collectAllPages();
    const QStringList held = listed();
    QTRY_COMPARE(storedCount(), qsizetype(2 * ratingsPerPage));

    ui->pageBox->setText(QStringLiteral("1"));
    ui->find<QAction>("newOnly")->setChecked(true);
    QStringList atEnd;
    const auto noteEnd =
        connect(ui->run, &CollectionRun::ended, this, [this, &atEnd] { atEnd = listed(); });
    runAllPages();
    disconnect(noteEnd);
    QTRY_COMPARE(w->statusText(),
                 QStringLiteral("已采集全部新评价,新增%1条..").arg(ratingsPerPage));
    // The run read page 1, new, and page 2, held: page 2 was listed on top of page 1.
    QStringList fresh = atEnd;
    fresh.removeIf([&held](const QString& row) { return held.contains(row); });
    QVERIFY(!fresh.isEmpty());
    QCOMPARE(atEnd.mid(0, atEnd.size() - fresh.size()), held.mid(held.size() / 2));

    // Then the new ratings on top, and every one the library held below, page 3 too.
    QTRY_COMPARE(listed(), fresh + held);
    // The new ones stand out, and the list can show them alone.
    QCOMPARE(banded(), QList<bool>(fresh.size(), true) + QList<bool>(held.size(), false));
    auto* newOnlyView = ui->find<QAction>("viewNewOnly");
    QVERIFY(newOnlyView->isVisible());
    QVERIFY(newOnlyView->isEnabled());
    newOnlyView->trigger();
    QCOMPARE(banded(), QList<bool>(fresh.size(), true));
    QCOMPARE(ui->resultList->count(), fresh.size() + held.size());
    newOnlyView->trigger();
    QCOMPARE(ui->listView->model()->rowCount(), fresh.size() + held.size());
    const auto stored = library->loadItem(Market::Taobao, itemId);
    QVERIFY(stored);
    QCOMPARE(stored->ratings.size(), qsizetype(pages * ratingsPerPage));
    qint64 good = 0, neutral = 0, bad = 0;
    for (const Rating& r : stored->ratings) {
        good += r.grade == Grade::Good;
        neutral += r.grade == Grade::Neutral;
        bad += r.grade == Grade::Bad;
    }
    const SummaryTexts texts = runSummaryTexts(QStringLiteral("分页商品"), QStringLiteral("1-2"),
                                               ui->resultList->count(), good, neutral, bad);
    QCOMPARE(ui->rangeLabel->text(), texts.range);
    QCOMPARE(ui->usersLabel->text(), texts.users);
    QCOMPARE(ui->goodCountLabel->text(), texts.good);
    QCOMPARE(ui->neutralCountLabel->text(), texts.neutral);
    QCOMPARE(ui->badCountLabel->text(), texts.bad);
    // The two runs stored every page to the last.
    QVERIFY(stored->whole);
    QCOMPARE(ui->adviceLabel->text(), buyingAdvice(good, neutral, bad).value());
    QVERIFY(boxes->boxes.isEmpty());
    ui->find<QAction>("newOnly")->setChecked(false);

    // A later run's pages are no longer new: the marks and the view of them go.
    newOnlyView->trigger();
    QVERIFY(WindowMarket::collect(*w, itemLink()));
    QVERIFY(!newOnlyView->isEnabled());
    QVERIFY(!newOnlyView->isChecked());
    QVERIFY(!banded().contains(true));
}

void TestWindowLibrary::newMarksAreWhatTheLibraryAdded() {
    openWindow(libraryPath());
    ui->pageBox->setText(QStringLiteral("2"));
    collectAllPages();
    const QStringList held = listed();
    QTRY_COMPARE(storedCount(), qsizetype(2 * ratingsPerPage));
    ui->find<QAction>("newOnly")->setChecked(true);
    const auto uncheck = qScopeGuard([this] { ui->find<QAction>("newOnly")->setChecked(false); });
    // The list emptied as page 1 comes: the marks still go to what the library lacked.
    connect(
        ui->run, &CollectionRun::pageAdded, this,
        [this] { ui->resultList->collection().clearList(); }, Qt::SingleShotConnection);
    runAllPages();
    QTRY_COMPARE(w->statusText(),
                 QStringLiteral("已采集全部新评价,新增%1条..").arg(ratingsPerPage));
    // Read back: every rating held before is listed again, below the new ones.
    QTRY_VERIFY([&] {
        const QStringList now = listed();
        return std::all_of(held.cbegin(), held.cend(),
                           [&now](const QString& row) { return now.contains(row); });
    }());
    const QStringList rows = listed();
    QList<bool> fresh;
    for (const QString& row : rows)
        fresh << !held.contains(row);
    QVERIFY(fresh.contains(true));
    QCOMPARE(banded(), fresh);
}

void TestWindowLibrary::newOnlyCountsWhatTheLibraryAdded_data() {
    QTest::addColumn<int>("savedPages"); // saved before another program takes the library
    QTest::addColumn<QString>("status");
    QTest::newRow("taken before the first page")
        << 0 << QStringLiteral("采集完成,共%1条评价").arg(pages * ratingsPerPage);
    QTest::newRow("taken after the first page")
        << 1 << QStringLiteral("已采集全部新评价,新增%1条..").arg(ratingsPerPage);
}

void TestWindowLibrary::newOnlyCountsWhatTheLibraryAdded() {
    QFETCH(int, savedPages);
    QFETCH(QString, status);
    openWindow(libraryPath(), std::chrono::milliseconds(200));
    ui->find<QAction>("newOnly")->setChecked(true);
    const auto uncheck = qScopeGuard([this] { ui->find<QAction>("newOnly")->setChecked(false); });
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "other");
        db.setDatabaseName(libraryPath());
        QVERIFY(db.open());
        QSqlQuery lock(db);
        if (savedPages == 0)
            QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        auto* all = ui->find<QPushButton>("CommandAll");
        ui->linkBox->setEnabled(true);
        all->setEnabled(true);
        ui->linkBox->setText(QStringLiteral("http://%1/item.htm?id=%2").arg(market.host, heldId));
        QTest::mouseClick(all, Qt::LeftButton);
        if (savedPages > 0) {
            // Another program takes the library once page 1 is in it, page 2 held back.
            QTRY_VERIFY(std::any_of(market.market.requests.cbegin(), market.market.requests.cend(),
                                    [](const SampleMarket::Request& r) {
                                        return r.target.contains(u"currentPage=2&");
                                    }));
            QTRY_COMPARE(library->loadItem(Market::Taobao, heldId)->ratings.size(),
                         qsizetype(ratingsPerPage));
            QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        }
        QTRY_VERIFY([this] {
            market.market.releaseHeld();
            return !ui->run->isRunning();
        }());
        // Let go once the library has given up saving the run.
        QTRY_COMPARE(boxes->boxes.size(), 1);
        QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
    }
    QSqlDatabase::removeDatabase("other");
    // What the window asked of the library before is done.
    QSignalSpy flushed(library.get(), &Library::flushed);
    library->flush();
    QVERIFY(flushed.wait());
    // Every page was read; the library added only what it saved before it was taken.
    QCOMPARE(ui->resultList->collection().records(), qsizetype(pages * ratingsPerPage));
    QCOMPARE(w->statusText(), status);
    QCOMPARE(boxes->texts(), QStringList{"评价库正被其他程序使用,本次采集不保存到评价库"});
}

QTEST_MAIN(TestWindowLibrary)
#include "tst_window_library.moc"
