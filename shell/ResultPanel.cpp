/*
 * Builds and runs the window's result list: a table over a ResultListModel, the clear and export
 * buttons, the right-click list menu and the export menu. Mouse events on the list's viewport come
 * through an event filter. A right press opens the list menu, and a left release shows the
 * selected row's comment in a balloon. Menu entries view a comment, clear the list, open the
 * analysis, show only new rows and ask for a restart or the library. Exports write buyer names or
 * a CSV or Excel table, and report the outcome in a message box and through statusTextChanged.
 */
#include "shell/ResultPanel.h"

#include "collect/Messages.h"
#include "results/AppendFile.h"
#include "results/BuyerExport.h"
#include "results/CommentText.h"
#include "results/ResultTexts.h"
#include "results/TableExport.h"
#include "shell/AnalysisWindow.h"
#include "shell/Balloon.h"
#include "shell/CommentViewer.h"
#include "shell/FocusedSelection.h"
#include "shell/Launcher.h"
#include "shell/ListHeaderLock.h"
#include "shell/MessageBox.h"
#include "shell/Place.h"
#include "shell/ResultListModel.h"
#include "shell/SaveDialog.h"
#include "shell/ShellTexts.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QUrl>

#include <functional>

namespace {

// Reports the list's mouse presses and left clicks, the list still seeing them first-hand.
class ListMouse : public QObject {
public:
    // The filter is a child of the viewport, so it goes when the list does.
    ListMouse(QWidget* viewport, std::function<void(Qt::MouseButton, QPoint)> pressed,
              std::function<void()> clicked)
        : QObject(viewport), pressed_(std::move(pressed)), clicked_(std::move(clicked)) {
        viewport->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            pressed_(mouse->button(), mouse->globalPosition().toPoint());
        } else if (event->type() == QEvent::MouseButtonRelease) {
            // Only left releases count as clicks. A press of any button is reported, and
            // showListMenu acts only on the right one.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                clicked_();
        }
        // Returning the base result passes every event on, so the list still selects and scrolls
        // as usual; the callbacks run before the list handles the event.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(Qt::MouseButton, QPoint)> pressed_;
    std::function<void()> clicked_;
};

// Shows a comment cleaned, each line break a space.
class CommentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Only the text drawn in the cell changes; the model, the balloon and the viewer still get the
    // comment as stored.
    QString displayText(const QVariant& value, const QLocale&) const override {
        return comments::listText(value.toString());
    }
};

QAction* addAction(QMenu* menu, const QString& text, const char* name) {
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

} // namespace

ResultPanel::ResultPanel(Collection& collection, QWidget* window, QWidget* listContainer)
    : QObject(window), collection_(collection), window_(window) {
    setObjectName(QStringLiteral("ResultPanel"));
    model_ = new ResultListModel(collection, this);
    model_->setObjectName(QStringLiteral("ResultList"));
    // A balloon names a row: the rows it named move or go.
    connect(&collection_, &Collection::ratingsAdded, this, &ResultPanel::removeBalloon);
    connect(&collection_, &Collection::listReset, this, &ResultPanel::removeBalloon);

    // Geometry comes from the window's design in twips, and place sets the design name as the
    // object name.
    auto* clearButton = place(new QPushButton(QStringLiteral("清空列表"), window), "Command3",
                              twipsRect(2040, 2160, 1815, 495));
    exportButton_ = place(new QPushButton(QStringLiteral("导出数据"), window), "Command4",
                          twipsRect(120, 2160, 1815, 495));

    // The list lives in listContainer, while the buttons and menus belong to the window.
    list_ = place(new QTableView(listContainer), "ListView1", twipsRect(120, 720, 11175, 3975));
    list_->setModel(model_);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setShowGrid(true);
    list_->setSortingEnabled(false);
    list_->setWordWrap(false);
    list_->verticalHeader()->hide();
    hideSelectionWithoutFocus(list_);
    list_->verticalHeader()->setDefaultSectionSize(20);
    list_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Each column takes its width from the model's twips table, converted to pixels.
    for (int c = 0; c < ResultListModel::ColumnCount; ++c)
        list_->setColumnWidth(c, twips(ResultListModel::columnWidthTwips(c)));
    lockListHeader(list_);
    // The model keeps comments as the page gave them; the list shows them cleaned.
    list_->setItemDelegateForColumn(ResultListModel::Comment, new CommentDelegate(list_));

    listMenu_ = new QMenu(QStringLiteral("菜单"), window);
    listMenu_->setObjectName(QStringLiteral("menu"));
    viewEntry_ = addAction(listMenu_, QStringLiteral("查看评论"), "ckpl");
    newOnlyEntry_ = addAction(listMenu_, QStringLiteral("只看新增评价"), "viewNewOnly");
    // The new-only entry starts hidden and disabled. setLibraryEntryShown reveals it, and the
    // newMarked handler below enables it only while new rows are on top.
    newOnlyEntry_->setCheckable(true);
    newOnlyEntry_->setEnabled(false);
    newOnlyEntry_->setVisible(false);
    listMenu_->addSeparator();
    QAction* clearEntry = addAction(listMenu_, QStringLiteral("清空列表"), "qk");
    libraryEntry_ = addAction(listMenu_, QStringLiteral("评价库…"), "ratingLibrary");
    libraryEntry_->setVisible(false);
    analysisEntry_ = addAction(listMenu_, QStringLiteral("评价分析…"), "ratingAnalysis");
    listMenu_->addSeparator();
    restartEntry_ = addAction(listMenu_, QStringLiteral("重启软件"), "cq");

    exportMenu_ = new QMenu(QStringLiteral("导出"), window);
    exportMenu_->setObjectName(QStringLiteral("dc1"));
    QAction* exportNames = addAction(exportMenu_, QStringLiteral("导出用户"), "dcyh");
    QAction* exportCsv = addAction(exportMenu_, QStringLiteral("导出表格(CSV)"), "dcbgCsv");
    QAction* exportXlsx = addAction(exportMenu_, QStringLiteral("导出表格(Excel)"), "dcbgXlsx");

    // The viewport owns the filter, so this bare new needs no delete.
    new ListMouse(
        list_->viewport(), [this](Qt::MouseButton button, QPoint at) { showListMenu(button, at); },
        [this] { showCommentBalloon(); });
    connect(viewEntry_, &QAction::triggered, this, &ResultPanel::viewComment);
    connect(clearEntry, &QAction::triggered, this, &ResultPanel::askToClear);
    connect(clearButton, &QPushButton::clicked, this, &ResultPanel::askToClear);
    connect(restartEntry_, &QAction::triggered, this, &ResultPanel::restartRequested);
    connect(libraryEntry_, &QAction::triggered, this, &ResultPanel::libraryRequested);
    connect(analysisEntry_, &QAction::triggered, this, &ResultPanel::openAnalysis);
    // The entry can only be toggled while enabled, that is while new rows are on top, so the model
    // accepts a toggle on.
    connect(newOnlyEntry_, &QAction::toggled, model_, &ResultListModel::setNewOnly);
    // Offered while an only-new run's ratings are marked; gone with the marks.
    connect(&collection_, &Collection::newMarked, this, [this] {
        // The model connected its own newMarked slot earlier, so it has already left new-only mode
        // when the marks went. The check then follows it to unchecked, and the toggled signal this
        // sends finds the model already off.
        newOnlyEntry_->setEnabled(collection_.newOnTop() > 0);
        newOnlyEntry_->setChecked(model_->isNewOnly());
    });
    connect(exportButton_, &QPushButton::clicked, this, &ResultPanel::showExportMenu);
    connect(exportNames, &QAction::triggered, this, &ResultPanel::exportBuyers);
    connect(exportCsv, &QAction::triggered, this, [this] { exportTable(TableFormat::Csv); });
    connect(exportXlsx, &QAction::triggered, this, [this] { exportTable(TableFormat::Xlsx); });
}

void ResultPanel::setLibraryEntryShown(bool shown) {
    libraryEntry_->setVisible(shown);
    // Only the library tells which ratings are new.
    newOnlyEntry_->setVisible(shown);
}

int ResultPanel::rowCount() const {
    return model_->count();
}

int ResultPanel::selectedPosition() const {
    const QModelIndexList rows = list_->selectionModel()->selectedRows();
    // Positions count from 1, so 0 means no row is selected.
    return rows.isEmpty() ? 0 : rows.first().row() + 1;
}

void ResultPanel::showCommentBalloon() {
    const int position = selectedPosition();
    // Without a selected row no balloon shows, rather than another row's comment.
    if (position == 0) {
        removeBalloon();
        return;
    }
    // One balloon is made and kept, then pointed at the list and refilled each time.
    if (!balloon_)
        balloon_ = new BalloonTip(this);
    balloon_->setParentControl(list_);
    // The position is the row as listed, which the model maps past any rows it has not shown yet.
    const Rating& rating = model_->rating(position);
    balloon_->setTitle(comments::balloonTitle(rating.nickname));
    balloon_->setText(comments::balloonText(gradeWord(rating.grade), rating.comment));
    balloon_->create();
}

void ResultPanel::removeBalloon() {
    // The balloon is only taken down, not deleted, so the next click reuses it.
    if (balloon_)
        balloon_->remove();
}

void ResultPanel::setBusy(bool busy) {
    if (busy)
        list_->viewport()->setCursor(Qt::BusyCursor);
    else
        list_->viewport()->unsetCursor();
}

void ResultPanel::showListMenu(Qt::MouseButton button, QPoint globalPos) {
    // Left presses are ignored here; the left release shows the balloon instead.
    if (button == Qt::RightButton)
        listMenu_->popup(globalPos);
}

void ResultPanel::viewComment() {
    const int position = selectedPosition();
    if (position == 0) {
        MessageBox::show(window_, texts::MessageTitle, texts::NothingToView,
                         MessageBox::Icon::Information);
        return;
    }
    const Rating& rating = model_->rating(position);
    if (!viewer_)
        viewer_ = new CommentViewer(window_);
    viewer_->setCaption(comments::viewerCaption(rating.nickname, gradeWord(rating.grade)));
    viewer_->setComment(rating.comment);
    // The viewer is made once, on the window, and refilled for each comment.
    viewer_->showModal();
}

void ResultPanel::openAnalysis() {
    if (model_->count() == 0) {
        MessageBox::show(window_, texts::MessageTitle, texts::NothingToAnalyse,
                         MessageBox::Icon::Information);
        return;
    }
    QList<Rating> listed;
    listed.reserve(model_->count());
    // count is every listed row, so in new-only mode the analysis still takes all of them, in list
    // order from position 1.
    for (int position = 1; position <= model_->count(); ++position)
        listed << model_->rating(position);
    // The heading says whether the list left anonymous buyers out.
    AnalysisWindow::open(window_, collection_.item().title, std::move(listed),
                         collection_.unlisted() > 0 ? AnalysisWindow::Source::ListWithoutAnonymous
                                                    : AnalysisWindow::Source::List);
}

void ResultPanel::askToClear() {
    // Any answer but Yes, including the safest No a recorder gives, leaves the list as it is.
    if (MessageBox::show(window_, texts::MessageTitle, texts::AskClearList,
                         MessageBox::Icon::Information,
                         MessageBox::Buttons::YesNo) != MessageBox::Answer::Yes)
        return;
    collection_.clearList();
    MessageBox::show(window_, texts::MessageTitle, texts::ListCleared,
                     MessageBox::Icon::Information);
}

void ResultPanel::showExportMenu() {
    // pos is relative to the window, the button's parent, so mapping through the window gives the
    // screen point 100 by 500 twips from the button's corner.
    exportMenu_->popup(window_->mapToGlobal(exportButton_->pos() + QPoint(twips(100), twips(500))));
}

void ResultPanel::exportBuyers() {
    if (model_->count() == 0) {
        MessageBox::show(window_, texts::MessageTitle, texts::NothingToExport,
                         MessageBox::Icon::Information);
        // An empty list also sets the status line, which the table export leaves alone.
        Q_EMIT statusTextChanged(texts::StatusNothingToExport);
        return;
    }
    writeBuyerNames();
}

void ResultPanel::writeBuyerNames() {
    QStringList nicks;
    nicks.reserve(model_->count());
    // Names are taken in list order from every listed row, new-only mode or not.
    for (int position = 1; position <= model_->count(); ++position)
        nicks << model_->rating(position).nickname;
    const buyerexport::Block block =
        buyerexport::block(collection_.buyerNames(), nicks, exportLeavesOutGathered_);

    const AppendResult result = appendToFile(buyerexport::FileName, block.bytes);
    // The collection's buyer names are updated even when writing fails: to the block's gathered
    // names when the file would not open, else to its buyerNames.
    collection_.setBuyerNames(result == AppendResult::OpenFailed ? block.gathered
                                                                 : block.buyerNames);
    // Any result other than Done shows the file's absolute path in native form in the warning.
    if (result != AppendResult::Done) {
        const QString path =
            QDir::toNativeSeparators(QFileInfo(buyerexport::FileName).absoluteFilePath());
        MessageBox::show(window_, texts::MessageTitle, texts::ExportFailed + path,
                         MessageBox::Icon::Warning);
        Q_EMIT statusTextChanged(texts::StatusExportFailed);
        return;
    }
    tellExported(texts::Exported, buyerexport::FileName);
    Q_EMIT statusTextChanged(texts::StatusExported);
}

void ResultPanel::exportTable(TableFormat format) {
    if (model_->count() == 0) {
        MessageBox::show(window_, texts::MessageTitle, texts::NothingToExport,
                         MessageBox::Icon::Information);
        return;
    }
    const bool csv = format == TableFormat::Csv;
    const QString extension = csv ? QStringLiteral("csv") : QStringLiteral("xlsx");
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The dialog suggests a file in the user's Documents folder, named from the item's title with
    // the chosen extension.
    const QString path = SaveDialog::askPath(
        window_, csv ? QStringLiteral("导出表格(CSV)") : QStringLiteral("导出表格(Excel)"),
        QDir(documents).filePath(
            tableexport::suggestedFileName(collection_.item().title, extension)),
        csv ? QStringLiteral("CSV (*.csv)") : QStringLiteral("Excel (*.xlsx)"));
    // An empty path ends the export without a message.
    if (path.isEmpty())
        return;

    QList<tableexport::RatingCells> cells;
    cells.reserve(model_->count());
    // Each row carries its number as the list shows it, so the table matches the list.
    for (int position = 1; position <= model_->count(); ++position)
        cells << tableexport::ratingCells(model_->rating(position), model_->number(position),
                                          collection_.item().title);
    const QList<QStringList> table = tableexport::ratingTable(cells);
    qsizetype cutCells = 0;
    // Only the Excel writer reports cut cells; for CSV cutCells stays 0.
    const bool written =
        csv ? tableexport::writeCsv(path, table)
            : tableexport::writeXlsx(path, tableexport::sheetName(collection_.item().title), table,
                                     &cutCells);
    if (!written) {
        MessageBox::show(window_, texts::MessageTitle,
                         texts::ExportFailed + QDir::toNativeSeparators(path),
                         MessageBox::Icon::Warning);
        Q_EMIT statusTextChanged(texts::StatusExportFailed);
        return;
    }
    // Example: 3 cut cells add the cut-cells text with 3 filled in after the exported message.
    tellExported(cutCells > 0 ? texts::TableExported + texts::TableCellsCut.arg(cutCells)
                              : texts::TableExported,
                 path);
    Q_EMIT statusTextChanged(texts::StatusTableExported);
}

void ResultPanel::tellExported(const QString& message, const QString& path) {
    const QFileInfo file(path);
    // The box has OK plus an open-folder button. Esc and close answer Ok, so only the extra button
    // goes on to open the folder.
    if (MessageBox::show(window_, texts::MessageTitle,
                         message + u'\n' + QDir::toNativeSeparators(file.absoluteFilePath()),
                         MessageBox::Icon::Information, MessageBox::Buttons::Ok, std::nullopt,
                         texts::OpenFolder) != MessageBox::Answer::Extra)
        return;
    // The path is on screen already: a desktop without a file manager leaves nothing to add.
    Launcher::openAddress(QUrl::fromLocalFile(file.absolutePath()).toString(QUrl::FullyEncoded),
                          Launcher::Show::Normal);
}
