#include "shell/MainWindow.h"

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
#include "shell/ResultPanel.h"
#include "shell/SessionDialog.h"
#include "shell/ShellTexts.h"
#include "shell/StatusBar.h"
#include "shell/SummaryPanel.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QShowEvent>

namespace {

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

// The item a link names, as a run would read it; none for a link a run refuses.
std::optional<QString> itemOf(const QString& link, const hosts::Hosts& hosts) {
    const pastedlink::Reading pasted = pastedlink::read(link, hosts.taobao, hosts.tmall);
    if (pasted.shortLink)
        return std::nullopt;
    const links::Intake intake = links::checkLink(pasted.link, hosts.taobao, hosts.tmall);
    if (intake.refusal)
        return std::nullopt;
    return intake.itemId;
}

} // namespace

MainWindow::MainWindow(fetch::Fetcher& fetcher, Library* library, QWidget* parent)
    : QWidget(parent, Qt::Window), fetcher_(fetcher), library_(library) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Vantor V2免费版"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(twips(11655), twips(9390));
    setWindowIcon(QIcon(QStringLiteral(":/support/vantor.png")));

    auto* banner = place(new QLabel(this), "Image1", twipsRect(0, 0, 11730, 1005));
    banner->setPixmap(QPixmap(QStringLiteral(":/support/banner.png")));
    auto* infoFrame = place(new QGroupBox(QStringLiteral("信息显示"), this), "Frame2",
                            twipsRect(120, 2760, 11415, 6015));
    linkPanel_ = new LinkPanel(this, infoFrame);
    buildOptions();
    resultPanel_ = new ResultPanel(collection_, this, infoFrame);
    buildCommandButtons();
    summaryPanel_ = new SummaryPanel(infoFrame);
    statusBar_ = new StatusBar(this);

    // Tab goes through the controls as they stand: link, options, buttons, page, list.
    const char* tabOrder[] = {"Text1",    "Command6", "Check1",   "Check2",   "Check4",
                              "Check3",   "Command4", "Command3", "Command2", "Command9",
                              "Command8", "Text6",    "VScroll1", "Command1", "ListView1"};
    QWidget* previous = nullptr;
    for (const char* name : tabOrder) {
        QWidget* next = findChild<QWidget*>(QString::fromLatin1(name));
        if (previous && next)
            setTabOrder(previous, next);
        previous = next;
    }

    run_ = new CollectionRun(fetcher_, this);
    run_->setObjectName(QStringLiteral("CollectionRun"));
    connect(linkPanel_, &LinkPanel::collectRequested, this, &MainWindow::startCollection);
    connect(linkPanel_, &LinkPanel::collectAllRequested, this, &MainWindow::startAllPages);
    connect(linkPanel_, &LinkPanel::stopRequested, run_, &CollectionRun::stopCollecting);
    connect(dropAnonymousBox_, &QCheckBox::toggled, run_, &CollectionRun::setDropAnonymous);
    connect(run_, &CollectionRun::started, this, &MainWindow::runStarted);
    connect(run_, &CollectionRun::itemRead, this, [this](const Item& item) {
        titlePiece_ = run_->titlePiece();
        if (library_) {
            savedRun_ = library_->beginRun(item, QDateTime::currentDateTime());
            if (newOnly_)
                newOnly_->run = savedRun_;
        }
    });
    connect(run_, &CollectionRun::pageHarvested, this, &MainWindow::pageHarvested);
    connect(run_, &CollectionRun::progress, this, &MainWindow::showProgress);
    connect(run_, &CollectionRun::ended, this, &MainWindow::runEnded);

    connect(exportLeavesOutBox_, &QCheckBox::toggled, resultPanel_,
            &ResultPanel::setExportLeavesOutGathered);
    connect(resultPanel_, &ResultPanel::statusTextChanged, this, &MainWindow::setStatusText);
    connect(resultPanel_, &ResultPanel::restartRequested, this, &MainWindow::restartProgram);

    sessionStore_ = new SessionStore(this);
    connect(sessionStore_, &SessionStore::loaded, this,
            [this](const std::optional<session::Session>& stored) {
                sessionCookie_ = stored ? stored->cookie.toUtf8() : QByteArray();
            });
    connect(linkPanel_, &LinkPanel::sessionSettingsRequested, this, &MainWindow::editSession);
    // The rating API's new token belongs to the session: kept where the session is, unless
    // the shopper cleared it or gave another during the run.
    connect(run_, &CollectionRun::sessionRefreshed, this,
            [this](const QByteArray& cookie, const QByteArray& before) {
                if (before != sessionCookie_)
                    return;
                sessionCookie_ = cookie;
                sessionStore_->save({QString::fromUtf8(cookie), SessionStore::info().domains});
            });
    sessionStore_->load();

    resultPanel_->setLibraryEntryShown(library_ != nullptr);
    linkPanel_->setNewOnlyShown(library_ != nullptr);
    connect(resultPanel_, &ResultPanel::libraryRequested, this, &MainWindow::openLibrary);
    if (library_) {
        // Opened here so that the window hears how the opening went.
        connect(library_, &Library::opened, this, [this](const Library::Opening& opening) {
            librarySaving_ = opening.saving;
            if (opening.problem)
                showLibraryFault(*opening.problem);
        });
        connect(library_, &Library::pageSaved, this,
                [this](Library::RunId run, qint64, qint64 added) {
                    if (newOnly_ && run == newOnly_->run)
                        newOnly_->added = newOnly_->added.value_or(0) + added;
                });
        connect(library_, &Library::savingStopped, this,
                [this](Library::RunId run, const library::Problem& problem) {
                    if (newOnly_ && run == newOnly_->run)
                        newOnly_->stopped = true;
                    showLibraryFault(problem);
                });
        connect(library_, &Library::itemRead, this, &MainWindow::showNewFirst);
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
        const std::optional<QString> item = itemOf(linkPanel_->link(), fetcher_.hosts());
        if (item && *item != pageItem)
            linkPanel_->setPageText(QStringLiteral("1"));
    }
    return linkPanel_->pageText();
}

void MainWindow::startCollection() {
    resumable_.reset();
    continuing_ = false;
    // Another run asked for: an only-new run's read back is no longer awaited.
    newFirstRun_.reset();
    newOnly_.reset();
    CollectionRun::Request request{linkPanel_->link(), startPage(), dropAnonymousBox_->isChecked(),
                                   titlePiece_};
    request.cookie = sessionCookie_;
    chooseSource(request);
    run_->start(request, collection_);
}

void MainWindow::chooseSource(CollectionRun::Request& request) const {
    request.source = linkPanel_->ratingSource();
    request.appKey = ratingapi::configuredAppKey();
}

void MainWindow::editSession() {
    SessionDialog dialog(sessionStore_, this);
    dialog.exec();
}

void MainWindow::openLibrary() {
    if (libraryAsked_)
        return;
    libraryAsked_ = true;
    // The list shows the runs that just ended once their writes are done.
    connect(library_, &Library::flushed, this, &MainWindow::showLibrary, Qt::SingleShotConnection);
    library_->flush();
}

void MainWindow::showLibrary() {
    libraryAsked_ = false;
    // Not modal to the program: the window goes on while the list is open.
    auto* dialog = new LibraryDialog(*library_, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &LibraryDialog::itemOpened, this, &MainWindow::showStored);
    connect(dialog, &LibraryDialog::analysisRequested, this,
            [this](const Library::StoredRatings& stored) {
                AnalysisWindow::open(this, stored.item.title, stored.ratings);
            });
    dialog->open();
}

void MainWindow::listStored(const Library::StoredRatings& stored) {
    resetCollection();
    collection_.setItem(stored.item);
    // The library gives them top first; they are added in page order.
    QList<Rating> pageOrder(stored.ratings.crbegin(), stored.ratings.crend());
    collection_.addStored(std::move(pageOrder), !dropAnonymousBox_->isChecked());
    collection_.setLastPageReached(stored.whole);
    resultPanel_->showNewRows();
}

void MainWindow::showStored(const Library::StoredRatings& stored) {
    cancelCollection();
    listStored(stored);
    summaryPanel_->showStored(stored.item.title, resultPanel_->rowCount(), collection_.good(),
                              collection_.neutral(), collection_.bad());
    showAdviceIfWhole();
}

void MainWindow::startAllPages() {
    CollectionRun::Request request{linkPanel_->link(), startPage(), dropAnonymousBox_->isChecked(),
                                   titlePiece_};
    request.singlePage = false;
    const Pacing pacing = loadPacing();
    request.minPause = std::chrono::seconds(pacing.minSeconds);
    request.maxPause = std::chrono::seconds(pacing.maxSeconds);
    // The same link from the page where a stopped run left off continues it.
    continuing_ = resumable_ && resumable_->link == request.link &&
                  request.page.trimmed() == QString::number(resumable_->nextPage);
    request.continuing = continuing_;
    request.cookie = sessionCookie_;
    chooseSource(request);
    newFirstRun_.reset();
    newOnly_.reset();
    // Only a library that saves the run knows afterwards what it holds.
    if (librarySaving_ && linkPanel_->isNewOnly()) {
        newOnly_ = NewOnly{};
        request.countNotKept = [this](const QList<Rating>& ratings) {
            return countNotHeld(ratings);
        };
    }
    run_->start(request, collection_);
}

void MainWindow::runStarted(const Item& item) {
    resumable_.reset();
    newFirstRun_.reset();
    if (!continuing_)
        resetCollection();
    runItemId_ = item.itemId;
    linkPanel_->setInputEnabled(false);
    if (run_->isCollectingAllPages())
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

qint64 MainWindow::countNotHeld(const QList<Rating>& ratings) const {
    const Item& item = collection_.item();
    return library_->held(item.market, item.itemId, ratings).count(false);
}

void MainWindow::pageHarvested(qint64 page, qint64 ratings) {
    if (savedRun_) {
        const QList<Rating> added = ratings > 0 ? collection_.lastPageAdded() : QList<Rating>();
        library_->savePage(*savedRun_, page, added);
    }
    resultPanel_->showNewRows();
    if (!run_->readsOnePage())
        showPagesSummary(pagesText());
}

QString MainWindow::pagesText() const {
    const qint64 first = collection_.firstPage();
    const qint64 last = collection_.lastPage();
    return first == last ? QString::number(first) : QStringLiteral("%1-%2").arg(first).arg(last);
}

void MainWindow::showPagesSummary(const QString& pages) {
    summaryPanel_->showRun(collection_.item().title, pages, resultPanel_->rowCount(),
                           collection_.good(), collection_.neutral(), collection_.bad());
}

void MainWindow::showAdviceIfWhole() {
    if (collection_.isWhole())
        summaryPanel_->showAdvice(collection_.advice().value_or(UnclassifiedAdviceText));
}

void MainWindow::showNewFirst(Market market, const QString& itemId,
                              const std::optional<Library::StoredRatings>& stored) {
    const Item item = collection_.item();
    if (!newFirstRun_ || !newOnly_ || item.market != market || item.itemId != itemId)
        return;
    newFirstRun_.reset();
    // The library's count is whole now: its signals of the run's pages came before.
    if (newOnly_->added)
        setStatusText(QStringLiteral("已采集全部新评价,新增%1条..").arg(*newOnly_->added));
    // The library lacks some of the run's ratings: the list stays as it is.
    if (!stored || newOnly_->stopped)
        return;
    // The pages this run read, though the list now holds the item's earlier ones too.
    const QString pages = pagesText();
    listStored(*stored);
    collection_.setItem(item);
    showPagesSummary(pages);
    showAdviceIfWhole();
}

void MainWindow::showProgress(const CollectionRun::Progress& progress) {
    QString text =
        QStringLiteral("正在采集第%1页,已采集%2条评价..").arg(progress.page).arg(progress.ratings);
    if (progress.retry > 0)
        text = QStringLiteral("第%1页读取失败,%2秒后重试(第%3次)..")
                   .arg(progress.page)
                   .arg(progress.secondsToNext)
                   .arg(progress.retry);
    else if (progress.secondsToNext >= 0)
        text = QStringLiteral("已采集%1条评价,%2秒后采集第%3页..")
                   .arg(progress.ratings)
                   .arg(progress.secondsToNext)
                   .arg(progress.page);
    // A run over many pages shows the page it reads.
    if (progress.secondsToNext < 0)
        linkPanel_->showRunPage(progress.page, runItemId_);
    setStatusText(text);
    statusBar_->showProgress(progress.page - 1, progress.lastPage);
}

void MainWindow::endSavedRun(const RunEnd& end) {
    if (savedRun_)
        library_->endRun(*savedRun_, end, QDateTime::currentDateTime());
    savedRun_.reset();
}

void MainWindow::showLibraryFault(const library::Problem& problem) {
    if (libraryFaultsTold_.contains(problem.fault))
        return;
    libraryFaultsTold_ << problem.fault;
    MessageBox::show(this, texts::MessageTitle, libraryFaultText(problem),
                     MessageBox::Icon::Warning);
}

void MainWindow::runEnded(const RunEnd& end) {
    // An only-new run that reached the ratings the library holds reads the item back once its
    // pages are in: the status then tells what the library added, and the list shows this
    // run's new ratings above the ones held before.
    const bool readBack = newOnly_ && end.kind == RunEnd::Kind::ItemEnd && savedRun_;
    if (readBack)
        newFirstRun_ = savedRun_;
    endSavedRun(end);
    if (readBack)
        library_->readItemLater(collection_.item().market, collection_.item().itemId);
    const EndTexts shown = endTexts(end);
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
    else if (!end.singlePage && collection_.firstPage() != 0)
        showPagesSummary(pagesText());
    if (!shown.status.isEmpty())
        setStatusText(shown.status);
    // The page the run read, as the request and the rows have it: 7 for a box holding " 07".
    if (end.singlePage && end.kind == RunEnd::Kind::Finished)
        summaryPanel_->showRun(collection_.item().title, QString::number(end.page),
                               resultPanel_->rowCount(), collection_.good(), collection_.neutral(),
                               collection_.bad());
    if (end.isResumable()) {
        linkPanel_->showRunPage(end.page, runItemId_);
        resumable_ = Resumable{linkPanel_->link(), end.page};
    } else if (!end.singlePage &&
               (end.kind == RunEnd::Kind::Finished || end.kind == RunEnd::Kind::ItemEnd)) {
        // The box shows the last page collected, not the one past the end that told the run so.
        if (collection_.lastPage() != 0)
            linkPanel_->showRunPage(collection_.lastPage(), runItemId_);
        showAdviceIfWhole();
    }
    if (!shown.message.isEmpty() && !boxFirst)
        showBox();
}

void MainWindow::cancelCollection() {
    resumable_.reset();
    if (!run_->isRunning())
        return;
    // A cancelled run reports no end; the library records it as stopped.
    RunEnd cancelled;
    cancelled.kind = RunEnd::Kind::Stopped;
    cancelled.singlePage = !run_->isCollectingAllPages();
    cancelled.page = run_->page();
    run_->cancel();
    endSavedRun(cancelled);
    showIdle();
    linkPanel_->setInputEnabled(true);
}

void MainWindow::resetCollection() {
    newFirstRun_.reset();
    summaryPanel_->showReset();
    collection_ = Collection{};
    resultPanel_->showCollectionAnew();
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
        setStatusText(update::LoadedStatus);
        linkPanel_->setInputEnabled(true);
        break;
    case update::Outcome::Current:
        setStatusText(update::LoadedStatus);
        linkPanel_->setInputEnabled(true);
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
    if (run_->isCollectingAllPages()) {
        // As its button stops it: the rows stay.
        run_->stopCollecting();
        return;
    }
    if (!run_->isRunning())
        return;
    cancelCollection();
    setStatusText(texts::StatusStopped);
}

bool MainWindow::confirmClose() {
    // Nothing of a run goes on behind the question.
    stopForClosing();
    switch (MessageBox::show(this, texts::MessageTitle, texts::AskQuit,
                             MessageBox::Icon::Information, MessageBox::Buttons::YesNoCancel)) {
    case MessageBox::Answer::Yes:
        cancelCollection();
        resetCollection();
        openForum();
        return true;
    case MessageBox::Answer::No:
        cancelCollection();
        resetCollection();
        return true;
    default:
        return false;
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (confirmClose())
        event->accept();
    else
        event->ignore();
}

void MainWindow::showEvent(QShowEvent* event) {
    // Centred on the screen when first shown; later the user's placement stays.
    if (!centred_ && !event->spontaneous()) {
        centred_ = true;
        if (QScreen* screen = this->screen()) {
            QRect frame = geometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QWidget::showEvent(event);
}
