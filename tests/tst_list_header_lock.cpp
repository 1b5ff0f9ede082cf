#include "shell/ListHeaderLock.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <memory>

// The column header of a list whose widths the user cannot change.
class TestListHeaderLock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void dragOnDivider_data();
    void dragOnDivider();
    void doubleClickOnDivider_data();
    void doubleClickOnDivider();
    void clicksAndSelectionStillWork();

private:
    int dividerX(int section) const;

    std::unique_ptr<QStandardItemModel> model;
    std::unique_ptr<QTableView> view;
};

void TestListHeaderLock::init() {
    model = std::make_unique<QStandardItemModel>(30, 3);
    for (int r = 0; r < 30; ++r)
        model->setItem(r, 0, new QStandardItem(QStringLiteral("一段相当长的文字,比列宽要宽得多")));
    view = std::make_unique<QTableView>();
    view->setModel(model.get());
    view->resize(400, 200);
    for (int c = 0; c < 3; ++c)
        view->setColumnWidth(c, 80);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
}

int TestListHeaderLock::dividerX(int section) const {
    QHeaderView* header = view->horizontalHeader();
    return header->sectionViewportPosition(section) + header->sectionSize(section) - 1;
}

void TestListHeaderLock::dragOnDivider_data() {
    QTest::addColumn<bool>("locked");
    QTest::newRow("locked") << true;
    QTest::newRow("without the lock, the drag resizes") << false;
}

void TestListHeaderLock::dragOnDivider() {
    QFETCH(bool, locked);
    if (locked)
        lockListHeader(view.get());
    QWidget* header = view->horizontalHeader()->viewport();
    const int y = view->horizontalHeader()->height() / 2;
    QTest::mousePress(header, Qt::LeftButton, {}, {dividerX(0), y});
    QTest::mouseMove(header, {dividerX(0) + 60, y});
    QTest::mouseRelease(header, Qt::LeftButton, {}, {dividerX(0) + 60, y});
    QCOMPARE(view->columnWidth(0) == 80, locked);
    QCOMPARE(view->columnWidth(1), 80);
}

void TestListHeaderLock::doubleClickOnDivider_data() {
    dragOnDivider_data();
}

void TestListHeaderLock::doubleClickOnDivider() {
    QFETCH(bool, locked);
    if (locked)
        lockListHeader(view.get());
    QWidget* header = view->horizontalHeader()->viewport();
    QTest::mouseDClick(header, Qt::LeftButton, {},
                       {dividerX(0), view->horizontalHeader()->height() / 2});
    QCOMPARE(view->columnWidth(0) == 80, locked);
}

void TestListHeaderLock::clicksAndSelectionStillWork() {
    lockListHeader(view.get());
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    QSignalSpy clicked(view->horizontalHeader(), &QHeaderView::sectionClicked);
    QWidget* header = view->horizontalHeader()->viewport();
    QTest::mouseClick(header, Qt::LeftButton, {}, {120, view->horizontalHeader()->height() / 2});
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(clicked.first().first().toInt(), 1);

    const QRect cell = view->visualRect(model->index(2, 1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(view->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(view->selectionModel()->selectedRows().first().row(), 2);

    view->verticalScrollBar()->setValue(5);
    QCOMPARE(view->rowAt(0), 5);
}

QTEST_MAIN(TestListHeaderLock)
#include "tst_list_header_lock.moc"
