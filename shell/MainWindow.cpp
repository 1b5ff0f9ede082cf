#include "shell/MainWindow.h"

#include "app/ApiKeySetting.h"
#include "app/EndTexts.h"
#include "app/LibraryTexts.h"
#include "collect/Links.h"
#include "collect/Messages.h"
#include "collect/PageNumber.h"
#include "collect/PastedLink.h"
#include "collect/Summary.h"
#include "library/Library.h"
#include "net/Hosts.h"
#include "shell/AnalysisWindow.h"
#include "shell/EndHandling.h"
#include "shell/Launcher.h"
#include "shell/LibraryDialog.h"
#include "shell/LinkPanel.h"
#include "shell/MessageBox.h"
#include "shell/Pacing.h"
#include "shell/Place.h"
#include "shell/ProgressText.h"
#include "shell/ResultPanel.h"
#include "shell/SessionDialog.h"
#include "shell/ShellTexts.h"
#include "shell/StatusBar.h"
#include "shell/SummaryPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QSettings>
#include <QShowEvent>

namespace {

// The size the window is laid out for, and the least the list keeps on a small screen.
constexpr QSize DesignSize(twips(11655), twips(9390));
constexpr QSize LeastListSize(360, 120);

// The program's own file, named from its directory and its name without extension.
QString programFile() {
    const QFileInfo self(QCoreApplication::applicationFilePath());
#ifdef Q_OS_WIN
    const QString name = self.completeBaseName() + QStringLiteral(".exe");
#else
    // Program files here carry no extension; a dot belongs to the name.
    const QString name = self.fileName();
#endif
    return QDir::toNativeSeparators(self.absolutePath() + u'/' + name);
}

} // namespace

MainWindow::MainWindow(fetch::Fetcher& fetcher, Library* library, QWidget* parent)
    : QWidget(parent, Qt::Window), fetcher_(fetcher), library_(library) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Vantor V2免费版"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(DesignSize);
    setWindowIcon(QIcon(QStringLiteral(":/support/vantor.png")));

    auto* banner = place(new QLabel(this), "Image1", twipsRect(0, 0, 11730, 1005));
    banner->setPixmap(QPixmap(QStringLiteral(":/support/banner.png")));
    auto* infoFrame = place(new QGroupBox(QStringLiteral("信息显示"), this), "Frame2",
                            twipsRect(120, 2760, 11415, 6015));
    collector_ = new ItemCollector(fetcher_, library_, this);
    linkPanel_ = new LinkPanel(this, infoFrame);
    buildOptions();
    resultPanel_ = new ResultPanel(collector_->collection(), this, infoFrame);
    buildCommandButtons();
    summaryPanel_ = new SummaryPanel(infoFrame);
    statusBar_ = new StatusBar(this);
    buildFeaturesButton(infoFrame);
    auto* list = findChild<QWidget*>(QStringLiteral("ListView1"));
    leastSize_ = DesignSize - list->size() + LeastListSize;
    shrinkPlan_.emplace(DesignSize);
    shrinkPlan_->shrinks(infoFrame);
    shrinkPlan_->shrinks(list);
    shrinkPlan_->movesUp(findChild<QWidget*>(QStringLiteral("Frame3")));
    shrinkPlan_->movesUp(findChild<QWidget*>(QStringLiteral("S1")));

    // Tab goes the way a run is started: link, page, the collect buttons, then the list; the
    // options and the other buttons after.
    const char* tabOrder[] = {"Text1",           "Command6",  "Text6",    "Command1", "CommandAll",
                              "CommandFeatures", "ListView1", "VScroll1", "Check1",   "Check2",
                              "Check4",          "Check3",    "Command4", "Command3", "Command2",
                              "Command9",        "Command8"};
    QWidget* previous = nullptr;
    for (const char* name : tabOrder) {
        QWidget* next = findChild<QWidget*>(QString::fromLatin1(name));
        if (previous && next)
            setTabOrder(previous, next);
        previous = next;
    }

    connect(linkPanel_, &LinkPanel::collectRequested, this, [this] { startRun(false); });
    connect(linkPanel_, &LinkPanel::collectAllRequested, this, [this] { startRun(true); });
    connect(linkPanel_, &LinkPanel::stopRequested, collector_, &ItemCollector::stop);
    connect(dropAnonymousBox_, &QCheckBox::toggled, collector_, &ItemCollector::setDropAnonymous);
    connect(collector_, &ItemCollector::started, this, &MainWindow::runStarted);
    connect(collector_, &ItemCollector::pageAdded, this, &MainWindow::pageAdded);
    connect(collector_, &ItemCollector::progress, this, &MainWindow::showProgress);
    connect(collector_, &ItemCollector::ended, this, &MainWindow::runEnded);
    connect(collector_, &ItemCollector::storedHeadRead, this, &MainWindow::showStoredHead);
    const Collection* collection = &collector_->collection();
    const auto showLeftOut = [this, collection] {
        statusBar_->showLeftOut(collection->unlisted());
    };
    connect(collection, &Collection::ratingsAdded, this, showLeftOut);
    connect(collection, &Collection::listReset, this, showLeftOut);
    connect(collector_, &ItemCollector::storedRead, this, &MainWindow::showStoredSummary);

    connect(exportLeavesOutBox_, &QCheckBox::toggled, resultPanel_,
            &ResultPanel::setExportLeavesOutGathered);
    connect(resultPanel_, &ResultPanel::statusTextChanged, this, &MainWindow::setStatusText);
    connect(resultPanel_, &ResultPanel::restartRequested, this, &MainWindow::restartProgram);

    connect(linkPanel_, &LinkPanel::sessionSettingsRequested, this, &MainWindow::editSession);
    collector_->loadStoredSession();

    connect(linkPanel_, &LinkPanel::modesChanged, this,
            [this] { statusBar_->showModes(linkPanel_->modes()); });
    resultPanel_->setLibraryEntryShown(library_ != nullptr);
    linkPanel_->setNewOnlyShown(library_ != nullptr);
    connect(resultPanel_, &ResultPanel::libraryRequested, this, &MainWindow::openLibrary);
    connect(collector_, &ItemCollector::libraryOpened, this,
            [this](bool, const std::optional<library::Problem>& problem) {
                if (problem)
                    showLibraryFault(*problem);
            });
    connect(collector_, &ItemCollector::libraryFault, this, &MainWindow::showLibraryFault);
    if (library_) {
        // An item that went from the library meanwhile has no analysis to open.
        connect(library_, &Library::itemHeadRead, this,
                [this](Library::ReadId read, const std::optional<Library::StoredHead>& head) {
                    if (!head)
                        storedAnalyses_.remove(read);
                });
        connect(library_, &Library::itemRatingsRead, this,
                [this](Library::ReadId read, const std::optional<QList<Rating>>& ratings) {
                    // The other reads are the list's.
                    const auto asked = storedAnalyses_.constFind(read);
                    if (asked == storedAnalyses_.cend())
                        return;
                    const QString title = *asked;
                    storedAnalyses_.erase(asked);
                    if (ratings)
                        AnalysisWindow::open(this, title, *ratings,
                                             AnalysisWindow::Source::Library);
                });
        // Opened here so that the window hears how the opening went.
        library_->open();
    }

    updateChecker_ = new UpdateChecker(fetcher_, this);
    updateChecker_->setObjectName(QStringLiteral("UpdateChecker"));
    connect(updateChecker_, &UpdateChecker::finished, this, &MainWindow::updateCheckFinished);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildOptions() {
    auto* frame = place(new QGroupBox(this), "Frame4", twipsRect(6720, 1200, 4815, 855));
    auto box = [frame](const QString& text, const char* name, QRect rect, bool ticked) {
        auto* check = place(new QCheckBox(text, frame), name, textLine(rect));
        check->setChecked(ticked);
        return check;
    };
    exportLeavesOutBox_ =
        box(QStringLiteral("导出用户时清空原数据"), "Check1", twipsRect(120, 240, 2175, 255), true);
    // Nothing reads these two; they wait for features of their own.
    box(QStringLiteral("当前用户名中显示匿名"), "Check2", twipsRect(120, 480, 2175, 255), false);
    dropAnonymousBox_ = box(QStringLiteral("采集过程忽略匿名用户"), "Check4",
                            twipsRect(2520, 240, 2175, 255), true);
    box(QStringLiteral("其他功能暂等待添加中"), "Check3", twipsRect(2520, 480, 2175, 255), false);
}

void MainWindow::buildFeaturesButton(QWidget* container) {
    auto* button = place(new QPushButton(QStringLiteral("功能 ▾"), container), "CommandFeatures",
                         twipsRect(10200, 240, 1095, 375));
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("featuresMenu"));
    menu->addActions(resultPanel_->listActions());
    menu->addSeparator();
    menu->addActions(linkPanel_->sessionActions());
    menu->addSeparator();
    menu->addActions(linkPanel_->pacingActions());
    menu->addSeparator();
    menu->addAction(resultPanel_->restartAction());
    connect(button, &QPushButton::clicked, menu,
            [button, menu] { menu->popup(button->mapToGlobal(button->rect().bottomLeft())); });
}

void MainWindow::buildCommandButtons() {
    auto* reset = place(new QPushButton(QStringLiteral("初始化"), this), "Command2",
                        twipsRect(3960, 2160, 1815, 495));
    auto* forum = place(new QPushButton(QStringLiteral("Mavro系列软件"), this), "Command9",
                        twipsRect(5880, 2160, 1815, 495));
    auto* quit = place(new QPushButton(QStringLiteral("退出程序"), this), "Command8",
                       twipsRect(9720, 2160, 1815, 495));
    connect(reset, &QPushButton::clicked, this, &MainWindow::resetAll);
    connect(forum, &QPushButton::clicked, this, &MainWindow::openForum);
    connect(quit, &QPushButton::clicked, this, &MainWindow::close);
}

QString MainWindow::statusText() const {
    return statusBar_->statusText();
}

void MainWindow::setStatusText(const QString& text) {
    statusBar_->setStatusText(text);
}

QString MainWindow::startPage() {
    // A page where a run of another item stopped or ended is no page of this item.
    const QString pageItem = linkPanel_->pageItem();
    if (!pageItem.isEmpty()) {
        const std::optional<QString> item = collector_->itemIdOf(linkPanel_->link());
        if (item && *item != pageItem)
            linkPanel_->setPageText(QStringLiteral("1"));
    }
    return linkPanel_->pageText();
}

void MainWindow::startRun(bool overPages) {
    ItemCollector::Request request;
    request.link = linkPanel_->link();
    request.page = startPage();
    request.overPages = overPages;
    request.dropAnonymous = dropAnonymousBox_->isChecked();
    request.source = linkPanel_->ratingSource();
    request.appKey = apikey::configured();
    if (overPages) {
        const Pacing pacing = loadPacing();
        meanPauseSeconds_ = (pacing.minSeconds + pacing.maxSeconds) / 2.0;
        request.minPause = std::chrono::seconds(pacing.minSeconds);
        request.maxPause = std::chrono::seconds(pacing.maxSeconds);
        request.newOnly = linkPanel_->isNewOnly();
        request.listHeldBelowNew = true;
        // New ratings come on page 1, whichever page a run before stopped at.
        if (request.newOnly)
            request.page = QStringLiteral("1");
    }
    runReadsNewOnly_ = request.newOnly;
    collector_->start(request);
}

void MainWindow::editSession() {
    SessionDialog dialog(&collector_->sessionStore(), this);
    dialog.exec();
}

void MainWindow::openLibrary() {
    if (libraryAsked_)
        return;
    libraryAsked_ = true;
    // Listed once the writes of the runs that just ended are done, on the library's thread.
    connect(library_, &Library::itemsListed, this, &MainWindow::showLibrary,
            Qt::SingleShotConnection);
    library_->listItemsLater();
}

void MainWindow::showLibrary(const QList<Library::StoredItem>& items) {
    libraryAsked_ = false;
    // Not modal to the program: the window goes on while the list is open.
    auto* dialog = new LibraryDialog(*library_, items, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &LibraryDialog::itemOpened, this, &MainWindow::showStored);
    connect(dialog, &LibraryDialog::analysisRequested, this, &MainWindow::analyseStored);
    dialog->open();
}

void MainWindow::showStored(const Item& item) {
    cancelCollection();
    summaryPanel_->showReset();
    // The link of the item shown, so that a run goes on with it.
    const hosts::Hosts& hosts = fetcher_.hosts();
    linkPanel_->showLink(links::itemLink(item.market, item.itemId, hosts.taobao, hosts.tmall));
    collector_->showStored(item, !dropAnonymousBox_->isChecked());
}

void MainWindow::showStoredHead(const std::optional<Library::StoredHead>& head,
                                bool listAnonymous) {
    if (!head) {
        summaryPanel_->showReset();
        return;
    }
    // Counted by the library: the list holds only its top yet.
    const Library::StoredCounts& counts = head->counts;
    const qint64 shown = listAnonymous ? counts.ratings : counts.named;
    summaryPanel_->showStored(head->item.title, shown, counts.good, counts.neutral, counts.bad);
    setStatusText(QStringLiteral("评价库:%1条评价").arg(shown));
    // The list holds only its top yet: the library counted the rest.
    statusBar_->showLeftOut(counts.ratings - shown);
    if (head->whole && counts.firstPage == 1)
        summaryPanel_->showAdvice(
            buyingAdvice(counts.good, counts.neutral, counts.bad).value_or(UnclassifiedAdviceText));
}

void MainWindow::showStoredSummary() {
    const Collection& collection = collector_->collection();
    summaryPanel_->showStored(collection.item().title, resultPanel_->rowCount(), collection.good(),
                              collection.neutral(), collection.bad());
    showAdviceIfWhole();
}

void MainWindow::analyseStored(const Item& item) {
    storedAnalyses_.insert(library_->readItemLater(item.market, item.itemId, 0, Library::From::Top),
                           item.title);
}

void MainWindow::runStarted(const Item& item) {
    // A list begun anew; one that goes on keeps its summary.
    if (collector_->collection().records() == 0)
        summaryPanel_->showReset();
    linkPanel_->setInputEnabled(false);
    if (collector_->isCollectingAllPages())
        linkPanel_->setCollectingAllPages(true);
    // A busy bar and a busy cursor while pages load.
    statusBar_->showProgress(0, 0);
    resultPanel_->setBusy(true);
    setStatusText(item.market == Market::Taobao ? texts::StatusTaobaoItem : texts::StatusTmallItem);
}

void MainWindow::showIdle() {
    statusBar_->hideProgress();
    resultPanel_->setBusy(false);
    linkPanel_->setCollectingAllPages(false);
}

void MainWindow::pageAdded(qint64, qint64) {
    if (!collector_->readsOnePage())
        showPagesSummary(collector_->collection().firstPage(), collector_->collection().lastPage());
}

void MainWindow::showPagesSummary(qint64 firstPage, qint64 lastPage) {
    const Collection& collection = collector_->collection();
    const QString pages = firstPage == lastPage
                              ? QString::number(firstPage)
                              : QStringLiteral("%1-%2").arg(firstPage).arg(lastPage);
    summaryPanel_->showRun(collection.item().title, pages, resultPanel_->rowCount(),
                           collection.good(), collection.neutral(), collection.bad());
}

void MainWindow::showAdviceIfWhole() {
    const Collection& collection = collector_->collection();
    if (collection.isWhole())
        summaryPanel_->showAdvice(collection.advice().value_or(UnclassifiedAdviceText));
}

void MainWindow::showProgress(const CollectionRun::Progress& progress) {
    // A run over many pages shows the page it reads.
    if (progress.secondsToNext < 0)
        linkPanel_->showRunPage(progress.page, collector_->runItem().itemId);
    // An only-new run ends at the first page the library holds: the item's end is no measure.
    CollectionRun::Progress measured = progress;
    if (runReadsNewOnly_)
        measured.lastPage = 0;
    setStatusText(progressText(measured, meanPauseSeconds_));
    statusBar_->showProgress(measured.page - 1, measured.lastPage);
}

void MainWindow::showLibraryFault(const library::Problem& problem) {
    if (libraryFaultsTold_.contains(problem.fault))
        return;
    libraryFaultsTold_ << problem.fault;
    MessageBox::show(this, texts::MessageTitle, libraryFaultText(problem),
                     MessageBox::Icon::Warning);
}

void MainWindow::runEnded(const RunEnd& end, const ItemCollector::RunSummary& summary) {
    const Collection& collection = collector_->collection();
    EndTexts shown = endTexts(end);
    if (end.kind == RunEnd::Kind::NoSession)
        shown.message += texts::SessionWhere;
    const EndHandling handling = endHandling(end);
    const auto showBox = [this, &shown, &handling] {
        MessageBox::show(this, texts::MessageTitle, shown.message, handling.icon);
    };
    // An item without ratings is told first: the window unlocks and resets once the box closed.
    const bool boxFirst = end.kind == RunEnd::Kind::NoRatings && !shown.message.isEmpty();
    if (boxFirst)
        showBox();
    showIdle();
    linkPanel_->setInputEnabled(true);
    if (handling.resetsCollection)
        resetCollection();
    else if (!end.singlePage && summary.firstPage != 0)
        showPagesSummary(summary.firstPage, summary.lastPage);
    if (!shown.status.isEmpty())
        setStatusText(shown.status);
    const bool collectedAll = !end.singlePage && (end.kind == RunEnd::Kind::Finished ||
                                                  end.kind == RunEnd::Kind::ItemEnd);
    if (collectedAll)
        setStatusText(collectedText(collection.records()));
    // What the library did not hold: the list now shows it above what the library held.
    if (summary.newOnlyReachedHeld && summary.newRatings)
        setStatusText(QStringLiteral("已采集全部新评价,新增%1条..").arg(*summary.newRatings));
    // The page the run read, as the request and the rows have it: 7 for a box holding " 07".
    if (end.singlePage && end.kind == RunEnd::Kind::Finished)
        summaryPanel_->showRun(collection.item().title, QString::number(end.page),
                               resultPanel_->rowCount(), collection.good(), collection.neutral(),
                               collection.bad());
    const QString itemId = collector_->runItem().itemId;
    if (end.isResumable()) {
        linkPanel_->showRunPage(end.page, itemId);
    } else if (collectedAll) {
        // The box shows the last page collected, not the one past the end that told the run so.
        if (summary.lastPage != 0)
            linkPanel_->showRunPage(summary.lastPage, itemId);
        showAdviceIfWhole();
    }
    // A long run ends while the user is elsewhere: the taskbar entry says so.
    if (!end.singlePage && !isActiveWindow())
        QApplication::alert(this);
    if (!shown.message.isEmpty() && !boxFirst)
        showBox();
}

void MainWindow::cancelCollection() {
    if (!collector_->isRunning())
        return;
    collector_->cancel();
    showIdle();
    linkPanel_->setInputEnabled(true);
}

void MainWindow::resetCollection() {
    summaryPanel_->showReset();
    collector_->clear();
}

void MainWindow::resetAll() {
    cancelCollection();
    resetCollection();
    linkPanel_->clearInput();
    setStatusText(texts::StatusResetDone);
    MessageBox::show(this, texts::MessageTitle, texts::ResetDone, MessageBox::Icon::Information);
}

void MainWindow::checkForUpdate() {
    updateChecker_->start();
}

void MainWindow::updateCheckFinished(update::Outcome outcome, const QString& reply) {
    switch (outcome) {
    case update::Outcome::Failed:
        MessageBox::show(this, update::FailedTitle, update::FailedText, MessageBox::Icon::Warning);
        [[fallthrough]];
    case update::Outcome::Current:
        setStatusText(update::LoadedStatus);
        linkPanel_->setInputEnabled(true);
        linkPanel_->focusLink();
        break;
    case update::Outcome::Newer:
        setStatusText(update::LoadedStatus);
        MessageBox::show(this, texts::MessageTitle, update::newerText(reply),
                         MessageBox::Icon::Information);
        Launcher::openAddress(update::downloadPage(fetcher_.hosts()), Launcher::Show::Minimized);
        Launcher::endNow();
        break;
    }
}

void MainWindow::openForum() {
    const QString& address = fetcher_.hosts().forum;
    // Without a browser the user still gets the address, to copy it.
    if (!Launcher::openAddress(address, Launcher::Show::Minimized))
        MessageBox::show(this, texts::MessageTitle, texts::CannotOpenBrowser + address,
                         MessageBox::Icon::Warning);
}

void MainWindow::restartProgram() {
    if (MessageBox::show(this, texts::MessageTitle, texts::AskRestart,
                         MessageBox::Icon::Information,
                         MessageBox::Buttons::YesNo) != MessageBox::Answer::Yes)
        return;
    // A run in flight would otherwise report its cut-off fetch while the program ends.
    cancelCollection();
    Launcher::startProgram(programFile());
    Launcher::endNow();
}

void MainWindow::stopForClosing() {
    // As its button stops it: the rows stay.
    if (collector_->isCollectingAllPages())
        collector_->stop();
    cancelCollection();
}

bool MainWindow::confirmClose() {
    // The run goes on while the user decides; 取消 leaves it running.
    const MessageBox::Answer answer =
        MessageBox::show(this, texts::MessageTitle, texts::AskQuit, MessageBox::Icon::Information,
                         MessageBox::Buttons::YesNoCancel);
    if (answer != MessageBox::Answer::Yes && answer != MessageBox::Answer::No)
        return false;
    stopForClosing();
    resetCollection();
    if (answer == MessageBox::Answer::Yes)
        openForum();
    return true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (confirmClose())
        event->accept();
    else
        event->ignore();
}

void MainWindow::showEvent(QShowEvent* event) {
    // Fitted on its screen when first shown; later the user's placement stays.
    if (!placed_ && !event->spontaneous()) {
        placed_ = true;
        fitInto(screenfit::availableArea(this));
    }
    QWidget::showEvent(event);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    shrinkPlan_->apply(event->size());
    QWidget::resizeEvent(event);
}

void MainWindow::fitInto(QRect available) {
    if (available.isEmpty())
        return;
    const QMargins frame = screenfit::frameMargins(this);
    const QSize fitted = screenfit::fittedSize(DesignSize, frame, available);
    if (fitted != DesignSize) {
        // Only as narrow as the screen needs: the controls right of the list keep their place.
        // A screen smaller still leaves the list less than its least.
        setMinimumSize(QSize(fitted.width(), leastSize_.height()).boundedTo(fitted));
        setMaximumSize(DesignSize);
        resize(fitted);
        // A hidden window hears of its size only once shown.
        shrinkPlan_->apply(fitted);
    } else {
        setFixedSize(DesignSize);
    }
    setGeometry(screenfit::centredPlace(size(), frame, available));
}
