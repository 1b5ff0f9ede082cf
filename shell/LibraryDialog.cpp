/*
 * Lists the library's stored items, one row each, with buttons to open, analyse and remove the
 * selected one. Open and analyse emit the item and close the dialog. Remove asks first, then calls
 * the library. The library's itemRemoved leads to listItemsLater(), and its itemsListed refills
 * the table through listItems().
 */
#include "shell/LibraryDialog.h"

#include "collect/Messages.h"
#include "core/Rates.h"
#include "shell/MessageBox.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString marketName(Market market) {
    // Any market other than Tmall shows as 淘宝.
    return market == Market::Tmall ? QStringLiteral("天猫") : QStringLiteral("淘宝");
}

// The good-rating rate as the buying advice gives it; a dash while none is graded.
QString goodShare(const Library::StoredItem& stored) {
    // Good ratings are weighed against neutral plus bad ones; the rate comes back in tenths for
    // tenthsText().
    const std::optional<qint64> rate = goodRate(stored.good, stored.neutral + stored.bad);
    return rate ? tenthsText(*rate) + u'%' : QStringLiteral("-");
}

} // namespace

LibraryDialog::LibraryDialog(Library& library, const QList<Library::StoredItem>& items,
                             QWidget* parent)
    : QDialog(parent), library_(library) {
    setObjectName(QStringLiteral("LibraryDialog"));
    setWindowTitle(QStringLiteral("评价库"));
    resize(640, 360);

    // Five columns, one for each header label below.
    table_ = new QTableWidget(0, 5, this);
    table_->setObjectName(QStringLiteral("items"));
    table_->setHorizontalHeaderLabels({QStringLiteral("商品"), QStringLiteral("平台"),
                                       QStringLiteral("评价数"), QStringLiteral("好评率"),
                                       QStringLiteral("最近采集")});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Whole rows, one at a time, so the current row names one item.
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->verticalHeader()->hide();
    // Each cell on one line: the item's title takes the room the others leave.
    table_->setWordWrap(false);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Every column fits its contents, then the title column takes what is left.
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);

    auto* buttons = new QDialogButtonBox(this);
    // The box's accepted and rejected signals are not connected: only the clicked connections
    // below act.
    QPushButton* open = buttons->addButton(QStringLiteral("打开"), QDialogButtonBox::AcceptRole);
    open->setObjectName(QStringLiteral("open"));
    QPushButton* analyse =
        buttons->addButton(QStringLiteral("评价分析…"), QDialogButtonBox::ActionRole);
    analyse->setObjectName(QStringLiteral("ratingAnalysis"));
    QPushButton* remove =
        buttons->addButton(QStringLiteral("删除"), QDialogButtonBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("remove"));
    QPushButton* close = buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("close"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addWidget(buttons);

    connect(open, &QPushButton::clicked, this, &LibraryDialog::openSelected);
    connect(analyse, &QPushButton::clicked, this, &LibraryDialog::analyseSelected);
    connect(remove, &QPushButton::clicked, this, &LibraryDialog::removeSelected);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // A double click goes by the current row, as the open button does.
    connect(table_, &QTableWidget::cellDoubleClicked, this, &LibraryDialog::openSelected);
    // Listed anew on the library's thread: counting a million ratings keeps nothing waiting.
    connect(&library_, &Library::itemRemoved, this, [this] { library_.listItemsLater(); });
    connect(&library_, &Library::itemsListed, this, &LibraryDialog::listItems);
    listItems(items);
}

void LibraryDialog::listItems(const QList<Library::StoredItem>& items) {
    // The library gives the item collected last first.
    items_ = items;
    // The row count follows the list, and every cell is set anew, so a shorter list leaves no
    // stale rows.
    table_->setRowCount(int(items_.size()));
    for (int row = 0; row < items_.size(); ++row) {
        const Library::StoredItem& stored = items_[row];
        // An untitled item shows its item id.
        const QString title = stored.item.title.isEmpty() ? stored.item.itemId : stored.item.title;
        const QStringList cells{title, marketName(stored.item.market),
                                QString::number(stored.ratings), goodShare(stored),
                                stored.lastCollected.toString(QStringLiteral("yyyy-MM-dd hh:mm"))};
        for (int column = 0; column < cells.size(); ++column)
            table_->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    // The first row is selected so open works at once; an empty list selects nothing.
    if (!items_.isEmpty())
        table_->selectRow(0);
}

std::optional<Library::StoredItem> LibraryDialog::selectedItem() const {
    const int row = table_->currentRow();
    // A current row with no selected cell counts as no choice.
    if (row < 0 || row >= items_.size() || table_->selectedItems().isEmpty())
        return std::nullopt;
    return items_[row];
}

void LibraryDialog::openSelected() {
    const std::optional<Library::StoredItem> chosen = selectedItem();
    if (!chosen)
        return;
    // Read off the window's thread: an item of a million ratings keeps nothing waiting.
    Q_EMIT itemOpened(chosen->item);
    // Accepting closes the dialog only once an item was emitted; with nothing chosen it stays
    // open.
    accept();
}

void LibraryDialog::analyseSelected() {
    const std::optional<Library::StoredItem> chosen = selectedItem();
    if (!chosen)
        return;
    Q_EMIT analysisRequested(chosen->item);
    // Closed first: the dialog would otherwise hold the analysis window's input.
    accept();
}

void LibraryDialog::removeSelected() {
    const std::optional<Library::StoredItem> chosen = selectedItem();
    if (!chosen)
        return;
    // Named with what goes with it; Enter keeps it.
    const QString title = chosen->item.title.isEmpty() ? chosen->item.itemId : chosen->item.title;
    // No is the default button, so Enter keeps the item; the question names its title and rating
    // count.
    if (MessageBox::show(this, texts::MessageTitle,
                         QStringLiteral("确定从评价库删除“%1”及其全部%2条评价吗?")
                             .arg(title)
                             .arg(chosen->ratings),
                         MessageBox::Icon::Warning, MessageBox::Buttons::YesNo,
                         MessageBox::Answer::No) != MessageBox::Answer::Yes)
        return;
    // The table is not changed here; it is refilled once the library lists its items again.
    library_.removeItem(chosen->item.market, chosen->item.itemId);
}
