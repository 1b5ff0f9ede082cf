/*
 * Builds the link frame, the page controls and two context menus, then turns their clicks and
 * edits into the panel's signals. The page box and the spinner follow each other: each text change
 * is checked and moves the spinner quietly, and each spinner move writes the box. `pageItem_` ties
 * the page in the box to a run's item. It is cleared whenever the page is set or the user picks
 * one, so `showRunPage` must set it after the text. The rating source and the only-new choice are
 * kept in the settings, and a change to either emits `modesChanged`.
 */
#include "shell/LinkPanel.h"

#include "collect/Messages.h"
#include "collect/PageNumber.h"
#include "shell/MessageBox.h"
#include "shell/Pacing.h"
#include "shell/Place.h"

#include <QActionGroup>
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalBlocker>

namespace {
// Read once while building the menu; each toggle writes it back.
const QString kNewOnlyKey = QStringLiteral("library/newOnly");
// Only the exact value "api" selects the rating interface; a missing key or any other text means
// the rating pages.
const QString kSourceKey = QStringLiteral("ratingApi/source");
} // namespace

LinkPanel::LinkPanel(QWidget* window, QWidget* pageContainer) : QObject(window), window_(window) {
    setObjectName(QStringLiteral("LinkPanel"));
    auto* frame = place(new QGroupBox(QStringLiteral("请输入淘宝或天猫商品链接"), window), "Frame1",
                        twipsRect(120, 1200, 6255, 855));
    linkBox_ = place(new QLineEdit(frame), "Text1", twipsRect(120, 360, 4455, 270));
    auto* paste = place(new QPushButton(QStringLiteral("粘贴地址"), frame), "Command6",
                        twipsRect(4920, 240, 1215, 495));
    // The frame's own menu reaches the login session.
    frame->setContextMenuPolicy(Qt::CustomContextMenu);
    // Parented to the window rather than the frame; it pops up at the frame's right-click point
    // mapped to the screen.
    auto* sessionMenu = new QMenu(window);
    sessionMenu->setObjectName(QStringLiteral("sessionMenu"));
    sessionEntry_ = sessionMenu->addAction(QStringLiteral("登录信息…"));
    sessionEntry_->setObjectName(QStringLiteral("sessionSettings"));
    connect(frame, &QWidget::customContextMenuRequested, sessionMenu,
            [frame, sessionMenu](QPoint at) { sessionMenu->popup(frame->mapToGlobal(at)); });
    connect(sessionEntry_, &QAction::triggered, this, &LinkPanel::sessionSettingsRequested);
    sourceMenu_ = sessionMenu->addMenu(QStringLiteral("评价来源"));
    sourceMenu_->setObjectName(QStringLiteral("ratingSource"));
    // An action group is exclusive by default, so checking one source unchecks the other.
    auto* sources = new QActionGroup(sourceMenu_);
    QAction* pagesSource = sourceMenu_->addAction(QStringLiteral("商品评价页面"));
    pagesSource->setObjectName(QStringLiteral("ratingSourcePages"));
    apiSource_ = sourceMenu_->addAction(QStringLiteral("评价接口(需登录)"));
    apiSource_->setObjectName(QStringLiteral("ratingSourceApi"));
    for (QAction* source : {pagesSource, apiSource_}) {
        source->setCheckable(true);
        sources->addAction(source);
    }
    const bool api = QSettings().value(kSourceKey).toString() == u"api";
    (api ? apiSource_ : pagesSource)->setChecked(true);
    // Only the interface entry is watched: in the exclusive group, a switch either way toggles
    // this action, so one handler records both choices.
    connect(apiSource_, &QAction::toggled, this, [this](bool checked) {
        QSettings().setValue(kSourceKey, checked ? QStringLiteral("api") : QStringLiteral("pages"));
        Q_EMIT modesChanged();
    });

    place(new QLabel(QStringLiteral("请输入您要查询的页数(程序默认显示第一页)："), pageContainer),
          "Label2", textLine(twipsRect(120, 360, 3780, 180)));
    pageBox_ = place(new QLineEdit(QStringLiteral("1"), pageContainer), "Text6",
                     twipsRect(3960, 240, 735, 375));
    pageBox_->setFont(QFont(QStringLiteral("Microsoft YaHei"), 12));
    pageSpinner_ = place(new QScrollBar(Qt::Vertical, pageContainer), "VScroll1",
                         twipsRect(4800, 160, 255, 500));
    collectButton_ = place(new QPushButton(QStringLiteral("单页采集商品信息"), pageContainer),
                           "Command1", twipsRect(5160, 240, 3015, 375));
    collectAllButton_ = place(new QPushButton(QStringLiteral("连续采集"), pageContainer),
                              "CommandAll", twipsRect(8280, 240, 1815, 375));
    collectAllButton_->setContextMenuPolicy(Qt::CustomContextMenu);
    pacingMenu_ = new QMenu(window);
    pacingMenu_->setObjectName(QStringLiteral("pacingMenu"));
    pacingEntry_ = pacingMenu_->addAction(QStringLiteral("采集间隔设置…"));
    pacingEntry_->setObjectName(QStringLiteral("pacingSettings"));
    connect(pacingEntry_, &QAction::triggered, this, &LinkPanel::editPacing);
    newOnly_ = pacingMenu_->addAction(QStringLiteral("只采集新评价"));
    newOnly_->setObjectName(QStringLiteral("newOnly"));
    newOnly_->setCheckable(true);
    // Off when the key is absent; set before its handler is connected, so loading emits nothing.
    newOnly_->setChecked(QSettings().value(kNewOnlyKey, false).toBool());
    // Hidden until `setNewOnlyShown(true)`; `isNewOnly` counts a hidden tick as off.
    newOnly_->setVisible(false);
    connect(newOnly_, &QAction::toggled, this, [this](bool checked) {
        QSettings().setValue(kNewOnlyKey, checked);
        Q_EMIT modesChanged();
    });
    // Input stays locked until the owner unlocks it, for example once the update check ends.
    setInputEnabled(false);

    // The spinner holds the negated page number: its upper arrow lowers the value, which
    // raises the page, and its lowest page 1 is the value -1.
    pageSpinner_->setRange(int(-pagenumber::LastPage), -1);
    pageSpinner_->setSingleStep(1);
    // A click in the trough also moves just one page.
    pageSpinner_->setPageStep(1);
    // Matches the box's "1". The spinner's signal is connected only below, so this reaches neither
    // the box nor `pageItem_`.
    pageSpinner_->setValue(-1);

    connect(paste, &QPushButton::clicked, this, &LinkPanel::pasteLink);
    // `textChanged` fires for program and user changes alike, so every page text, including one
    // set by `setPageText`, is checked.
    connect(pageBox_, &QLineEdit::textChanged, this, &LinkPanel::checkPageText);
    // `textEdited` fires only for typing, which marks the page as the user's own choice.
    connect(pageBox_, &QLineEdit::textEdited, this, &LinkPanel::pageChosen);
    connect(pageSpinner_, &QScrollBar::valueChanged, this, &LinkPanel::pageScrolled);
    connect(collectButton_, &QPushButton::clicked, this, &LinkPanel::collectRequested);
    // Enter in the link box or the page box collects as the button does, when the button may.
    const auto enterCollects = [this] {
        if (collectButton_->isEnabled())
            Q_EMIT collectRequested();
    };
    connect(linkBox_, &QLineEdit::returnPressed, this, enterCollects);
    connect(pageBox_, &QLineEdit::returnPressed, this, enterCollects);
    connect(collectAllButton_, &QPushButton::clicked, this, &LinkPanel::allPagesClicked);
    connect(collectAllButton_, &QWidget::customContextMenuRequested, this,
            &LinkPanel::showPacingMenu);
}

QString LinkPanel::link() const {
    return linkBox_->text();
}

QString LinkPanel::pageText() const {
    return pageBox_->text();
}

void LinkPanel::setInputEnabled(bool enabled) {
    collectButton_->setEnabled(enabled);
    collectAllButton_->setEnabled(enabled);
    linkBox_->setEnabled(enabled);
}

void LinkPanel::focusLink() {
    linkBox_->setFocus(Qt::OtherFocusReason);
}

void LinkPanel::setCollectingAllPages(bool collecting) {
    collectingAllPages_ = collecting;
    collectAllButton_->setText(collecting ? QStringLiteral("停止采集")
                                          : QStringLiteral("连续采集"));
    // Only ever enables: when collecting stops, the locked or unlocked state is left to
    // `setInputEnabled`.
    if (collecting)
        collectAllButton_->setEnabled(true);
}

void LinkPanel::setPageText(const QString& text) {
    pageBox_->setText(text);
    pageItem_.clear();
}

// `setPageText` clears `pageItem_`, so the item must be assigned after it.
void LinkPanel::showRunPage(qint64 page, const QString& itemId) {
    setPageText(QString::number(page));
    pageItem_ = itemId;
}

// One button both starts and stops, depending on the state `setCollectingAllPages` last set.
void LinkPanel::allPagesClicked() {
    if (collectingAllPages_)
        Q_EMIT stopRequested();
    else
        Q_EMIT collectAllRequested();
}

void LinkPanel::setNewOnlyShown(bool shown) {
    newOnly_->setVisible(shown);
    // Emitted because `isNewOnly`, and so `modes`, depend on whether the entry is shown.
    Q_EMIT modesChanged();
}

bool LinkPanel::isNewOnly() const {
    return newOnly_->isVisible() && newOnly_->isChecked();
}

RatingSource LinkPanel::ratingSource() const {
    return apiSource_->isChecked() ? RatingSource::Api : RatingSource::Pages;
}

// Named by the menu entries' own texts, only-new first; empty when neither is on.
QStringList LinkPanel::modes() const {
    QStringList on;
    if (isNewOnly())
        on << newOnly_->text();
    if (ratingSource() == RatingSource::Api)
        on << apiSource_->text();
    return on;
}

QList<QAction*> LinkPanel::sessionActions() const {
    // The submenu's own action, so another menu can carry the whole source submenu.
    return {sessionEntry_, sourceMenu_->menuAction()};
}

QList<QAction*> LinkPanel::pacingActions() const {
    return {pacingEntry_, newOnly_};
}

void LinkPanel::showPacingMenu(QPoint at) {
    pacingMenu_->popup(collectAllButton_->mapToGlobal(at));
}

void LinkPanel::editPacing() {
    PacingDialog dialog(window_);
    dialog.editPacing();
}

void LinkPanel::clearInput() {
    showLink(QString());
}

void LinkPanel::showLink(const QString& link) {
    linkBox_->setText(link);
    linkBox_->setCursorPosition(0);
    setPageText(QStringLiteral("1"));
}

void LinkPanel::pasteLink() {
    linkBox_->setText(QString());
    linkBox_->setText(QGuiApplication::clipboard()->text());
    // The start of a long link says what it is.
    linkBox_->setCursorPosition(0);
}

void LinkPanel::checkPageText() {
    // A text that `wholePage` rejects is put back to "1" with a warning; that reset comes through
    // `textChanged` again.
    if (const std::optional<qint64> page = pagenumber::wholePage(pageBox_->text())) {
        // The arrows step from the page in the box.
        const QSignalBlocker quiet(pageSpinner_);
        // Page 12 becomes the value -12; the scroll bar clamps a page beyond its range.
        pageSpinner_->setValue(int(-*page));
        return;
    }
    pageBox_->setText(QStringLiteral("1"));
    MessageBox::show(window_, texts::MessageTitle, texts::NotANumber, MessageBox::Icon::Warning);
}

void LinkPanel::pageScrolled(int value) {
    // Widened before negating; the value -3 writes "3". The `textChanged` this causes sets the
    // spinner under a blocker, so the two do not loop.
    pageBox_->setText(QString::number(-qint64(value)));
    // A spinner move counts as the user choosing the page.
    pageChosen();
}

void LinkPanel::pageChosen() {
    pageItem_.clear();
}
