#include "MainWindowControls.h"
#include "ModalHelper.h"
#include "WindowMarket.h"
#include "library/Library.h"
#include "shell/MainWindow.h"
#include "shell/MessageBox.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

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

private:
    // A window saving into the library at `path`, once the library has opened.
    void openWindow(const QString& path);
    QString itemLink() const {
        return QStringLiteral("http://%1/item.htm?id=%2").arg(market.host, itemId);
    }
    QString libraryPath() const { return dir->filePath(QStringLiteral("ratings.sqlite")); }
    // Runs over every page of the item until the run ends.
    void collectAllPages();
    // The ratings the library holds for the item; none while it holds no item.
    qsizetype storedCount() const {
        const auto stored = library->loadItem(Market::Taobao, itemId);
        return stored ? stored->ratings.size() : 0;
    }

    const QString itemId = QStringLiteral("730000000001");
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
}

void TestWindowLibrary::init() {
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

void TestWindowLibrary::openWindow(const QString& path) {
    library = std::make_unique<Library>(path);
    QSignalSpy opened(library.get(), &Library::opened);
    w = std::make_unique<MainWindow>(*market.fetcher, library.get());
    ui = std::make_unique<MainWindowControls>(*w);
    QTRY_COMPARE(opened.size(), 1);
    // Pauses of a few milliseconds between pages.
    ui->run->setWaitScale(0.001);
}

void TestWindowLibrary::collectAllPages() {
    auto* all = ui->find<QPushButton>("CommandAll");
    ui->linkBox->setEnabled(true);
    all->setEnabled(true);
    ui->linkBox->setText(itemLink());
    QTest::mouseClick(all, Qt::LeftButton);
    QTRY_COMPARE(w->statusText(), "采集完毕..");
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

QTEST_MAIN(TestWindowLibrary)
#include "tst_window_library.moc"
