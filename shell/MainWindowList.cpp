// Form1: the result list's balloon, its menu, the comment viewer, clearing and the export.
#include "shell/MainWindow.h"

#include "collect/Messages.h"
#include "results/AppendFile.h"
#include "results/BuyerExport.h"
#include "results/CommentText.h"
#include "shell/CommentViewer.h"
#include "results/ResultTexts.h"
#include "shell/Balloon.h"
#include "shell/MessageBox.h"
#include "shell/Twips.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include <functional>

namespace {

// Reports the list's mouse presses and left clicks, the list still seeing them first-hand.
class ListMouse : public QObject {
public:
    // Parented to the viewport so it is deleted with the viewport; it installs itself as that
    // viewport's event filter.
    ListMouse(QWidget* viewport, std::function<void(Qt::MouseButton, QPoint)> pressed,
              std::function<void()> clicked)
        : QObject(viewport), pressed_(std::move(pressed)), clicked_(std::move(clicked)) {
        viewport->installEventFilter(this);
    }

protected:
    // Presses of every button are reported, but only left-button releases count as clicks. The
    // callbacks run before the list handles the event, and the base filter's result lets the event
    // reach the list as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            pressed_(mouse->button(), mouse->globalPosition().toPoint());
        } else if (event->type() == QEvent::MouseButtonRelease) {
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                clicked_();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(Qt::MouseButton, QPoint)> pressed_;
    std::function<void()> clicked_;
};

} // namespace

void Form1::connectListHandlers() {
    // The filter is not kept in a member; the viewport owns it.
    new ListMouse(
        ListView1->viewport(),
        [this](Qt::MouseButton button, QPoint at) { ListView1_MouseDown(button, at); },
        [this] { ListView1_Click(); });
    connect(ckpl, &QAction::triggered, this, &Form1::ckpl_Click);
    // The menu entry and Command3 share clearList.
    connect(qk, &QAction::triggered, this, &Form1::clearList);
    connect(Command3, &QPushButton::clicked, this, &Form1::clearList);
    connect(Command4, &QPushButton::clicked, this, &Form1::Command4_Click);
    connect(dcyh, &QAction::triggered, this, &Form1::dcyh_Click);
}

// Converts the first selected row to the 1-based position that resultList->item takes: row index 2
// gives position 3, and no selection gives 0.
int Form1::selectedPosition() const {
    const QModelIndexList rows = ListView1->selectionModel()->selectedRows();
    return rows.isEmpty() ? 0 : rows.first().row() + 1;
}

void Form1::ListView1_Click() {
    const int position = selectedPosition();
    // The balloon is created on the first click and reused afterwards; each click sets its parent,
    // title and text again before Create.
    if (!balloon)
        balloon = new Class1(this);
    balloon->ParentControl(ListView1);
    // Without a selected row the balloon keeps its title and shows the last comment prepared.
    if (position > 0) {
        // The title comes from the yhm column and the text from the pj and spm columns. The text
        // is kept in CommentText so a later click with no row selected still has it.
        const ResultRow& row = resultList->item(position);
        balloon->ToolTipTitle(comments::balloonTitle(row.SubItems(ResultList::yhm)));
        CommentText =
            comments::balloonText(row.SubItems(ResultList::pj), row.SubItems(ResultList::spm));
    }
    balloon->ToolTipText(CommentText);
    balloon->Create();
}

void Form1::ListView1_MouseDown(Qt::MouseButton button, QPoint globalPos) {
    // Only a right press opens the menu, at the screen point of the press.
    if (button == Qt::RightButton)
        menu->popup(globalPos);
}

void Form1::ckpl_Click() {
    const int position = selectedPosition();
    // Both cases are checked before the row is read: no selection, or a row whose text is empty.
    if (position == 0 || resultList->item(position).text().isEmpty()) {
        MessageBox::show(this, texts::MessageTitle, texts::NothingToView,
                         MessageBox::Icon::Information);
        return;
    }
    const ResultRow& row = resultList->item(position);
    // Overwrites CommentText, so the balloon shows this cleaned text on its next click without a
    // selection.
    CommentText = comments::clean(row.SubItems(ResultList::spm));
    // The viewer is created once, and its caption and text are refreshed on every open.
    if (!form4)
        form4 = new Form4(this);
    form4->Label1->setText(
        comments::viewerCaption(row.SubItems(ResultList::yhm), row.SubItems(ResultList::pj)));
    form4->Text1->setPlainText(CommentText);
    form4->showModal();
}

void Form1::clearList() {
    // Any answer but Yes leaves the list as it is. Only the rows are cleared; BuyerNames and the
    // counts stay.
    if (MessageBox::show(this, texts::MessageTitle, texts::AskClearList,
                         MessageBox::Icon::Information,
                         MessageBox::Buttons::YesNo) != MessageBox::Answer::Yes)
        return;
    resultList->Clear();
    MessageBox::show(this, texts::MessageTitle, texts::ListCleared, MessageBox::Icon::Information);
}

void Form1::Command4_Click() {
    // Opens the menu offset 100 twips right and 500 twips down from Command4's position, mapped to
    // screen coordinates.
    dc1->popup(mapToGlobal(Command4->pos() + QPoint(twips(100), twips(500))));
}

void Form1::dcyh_Click() {
    // An empty list is reported without touching the export file.
    if (resultList->Count() == 0) {
        MessageBox::show(this, texts::MessageTitle, texts::NothingToExport,
                         MessageBox::Icon::Information);
        setStatusText(texts::StatusNothingToExport);
        return;
    }
    yhdc2();
}

void Form1::yhdc2() {
    QStringList nicks;
    nicks.reserve(resultList->Count());
    // Gathers the yhm column of every row in list order, positions 1 through Count.
    for (int position = 1; position <= resultList->Count(); ++position)
        nicks << resultList->item(position).SubItems(ResultList::yhm);
    // The block is built from the names already held, this list's names and Check1's state, and
    // yields the bytes to write plus two name lists.
    const buyerexport::Block block = buyerexport::block(BuyerNames, nicks, Check1->isChecked());

    const AppendResult result = appendToFile(buyerexport::FileName, block.bytes);
    // BuyerNames takes block.gathered only when the file could not be opened; every other result,
    // including other failures, takes block.buyerNames.
    BuyerNames = result == AppendResult::OpenFailed ? block.gathered : block.buyerNames;
    // Any result but Done is reported with the export file's absolute path in native separators.
    if (result != AppendResult::Done) {
        const QString path =
            QDir::toNativeSeparators(QFileInfo(buyerexport::FileName).absoluteFilePath());
        MessageBox::show(this, texts::MessageTitle, texts::ExportFailed + path,
                         MessageBox::Icon::Warning);
        setStatusText(texts::StatusExportFailed);
        return;
    }
    MessageBox::show(this, texts::MessageTitle, texts::Exported, MessageBox::Icon::Information);
    setStatusText(texts::StatusExported);
}
