#include "app/ItemCollector.h"

#include "app/SessionStore.h"
#include "app/StoredCollection.h"
#include "collect/PageNumber.h"

#include <QDateTime>
#include <QThread>
#include <QtConcurrent>

ItemCollector::ItemCollector(fetch::Fetcher& fetcher, Library* library, QObject* parent)
    : QObject(parent), fetcher_(fetcher), library_(library) {
    collection_ = new Collection(this);
    run_ = new CollectionRun(fetcher_, this);
    run_->setObjectName(QStringLiteral("CollectionRun"));
    connect(run_, &CollectionRun::started, this, [this](const Item& item) {
        if (!current_.continuing)
            collection_->clear();
        Q_EMIT started(item);
    });
    connect(run_, &CollectionRun::itemRead, this, &ItemCollector::itemRead);
    connect(run_, &CollectionRun::pageAdded, this, &ItemCollector::savePage);
    connect(run_, &CollectionRun::progress, this, &ItemCollector::progress);
    connect(run_, &CollectionRun::ended, this, &ItemCollector::runEnded);
    connect(run_, &CollectionRun::sessionRefreshed, this, &ItemCollector::tokenRefreshed);

    filling_ = new QFutureWatcher<Filled>(this);
    connect(filling_, &QFutureWatcherBase::finished, this, [this] {
        // The empty future set below finishes too.
        if (filling_->future().resultCount() == 0)
            return;
        // A list filled for a read since given up is dropped.
        const Filled filled = filling_->result();
        // The future lets go of the list it holds, which after the swap is the one replaced.
        QMetaObject::invokeMethod(
            filling_, [this] { filling_->setFuture(QFuture<Filled>()); }, Qt::QueuedConnection);
        if (showing_ && showing_->read == filled.read)
            shown(filled.collection.get());
    });
    // The face emptied the list while the item was being read: the read is given up.
    connect(collection_, &Collection::listReset, this, [this] {
        if (!fillingList_ && showing_ && !current_.readBack)
            showing_.reset();
    });

    sessionStore_ = new SessionStore(this);
    connect(sessionStore_, &SessionStore::loaded, this,
            [this](const std::optional<session::Session>& stored) {
                if (storedSession_)
                    session_ = stored ? stored->cookie.toUtf8() : QByteArray();
            });
    connect(sessionStore_, &SessionStore::saved, this, [this] {
        if (sessionSaves_ == 0)
            return;
        if (--sessionSaves_ == 0)
            Q_EMIT sessionSaved();
    });

    if (!library_)
        return;
    connect(library_, &Library::opened, this, [this](const Library::Opening& opening) {
        saving_ = opening.saving;
        Q_EMIT libraryOpened(opening.saving, opening.problem);
    });
    connect(library_, &Library::pageSaved, this, &ItemCollector::pageSaved);
    connect(library_, &Library::savingStopped, this, &ItemCollector::savingStopped);
    connect(library_, &Library::itemHeadRead, this, &ItemCollector::headRead);
    connect(library_, &Library::itemRatingsRead, this, &ItemCollector::ratingsRead);
    // The item removed during its run: the library drops the run's later pages.
    connect(library_, &Library::itemRemoved, this,
            [this](Market market, const QString& itemId, bool removed) {
                const Item& item = run_->item();
                if (removed && current_.saved && !current_.saved->stopped &&
                    item.market == market && item.itemId == itemId)
                    stopSaving();
            });
    connect(library_, &Library::runEnded, this, [this](Library::RunId run) {
        if (current_.saved && current_.saved->id == run && current_.end && !current_.readBack)
            report(*current_.end);
    });
}

ItemCollector::~ItemCollector() {
    cancel();
}

void ItemCollector::loadStoredSession() {
    storedSession_ = true;
    sessionStore_->load();
}

void ItemCollector::useSession(const QByteArray& cookie) {
    storedSession_ = false;
    session_ = cookie;
}

std::optional<QString> ItemCollector::itemIdOf(const QString& link) const {
    const CollectionRun::LinkReading reading = CollectionRun::readLink(link, fetcher_.hosts());
    if (reading.refusal)
        return std::nullopt;
    return reading.item.itemId;
}

bool ItemCollector::isRunning() const {
    return run_->isRunning() || current_.end.has_value();
}

void ItemCollector::start(const Request& request) {
    // The same item from the page where a stopped run left off goes on into the same list.
    const std::optional<qint64> first = pagenumber::wholePage(request.page);
    const std::optional<QString> itemId = itemIdOf(request.link);
    const bool continuing = request.overPages && first && collection_->resumePage() == *first &&
                            itemId && *itemId == collection_->item().itemId;
    cancel();
    current_.continuing = continuing;
    // A single page's run leaves nothing to go on from; a refused run over pages keeps it.
    if (!request.overPages)
        collection_->setResumePage(0);
    if (!first) {
        RunEnd refused;
        refused.kind = RunEnd::Kind::PageRefused;
        refused.singlePage = !request.overPages;
        report(refused);
        return;
    }
    CollectionRun::Request toRun;
    toRun.link = request.link;
    toRun.page = *first;
    toRun.dropAnonymous = request.dropAnonymous;
    toRun.titlePiece = titlePiece_;
    toRun.singlePage = !request.overPages;
    toRun.lastPageWanted = request.lastPageWanted;
    toRun.minPause = request.minPause;
    toRun.maxPause = request.maxPause;
    toRun.continuing = continuing;
    toRun.cookie = session_;
    toRun.source = request.source;
    toRun.appKey = request.appKey;
    toRun.knownItem = request.knownItem;
    // Only a library that saves the run can tell what it did not hold.
    current_.saving = saving_;
    current_.newOnly = request.overPages && request.newOnly && saving_;
    if (saving_)
        current_.newRatings = 0;
    toRun.newOnly = current_.newOnly;
    current_.listHeldBelowNew = request.listHeldBelowNew;
    run_->start(toRun, *collection_);
}

void ItemCollector::stop() {
    run_->stopCollecting();
}

void ItemCollector::cancel() {
    if (run_->isRunning()) {
        collection_->setResumePage(0);
        // A cancelled run reports no end; the library records it as stopped.
        RunEnd cancelled;
        cancelled.kind = RunEnd::Kind::Stopped;
        cancelled.singlePage = !run_->isCollectingAllPages();
        cancelled.page = run_->requestedPage();
        run_->cancel();
        if (current_.saved)
            library_->endRun(current_.saved->id, cancelled, QDateTime::currentDateTime());
    }
    current_ = Run{};
    showing_.reset();
}

void ItemCollector::clear() {
    collection_->clear();
}

namespace {

// The top of the list shown while the rest is read.
constexpr qsizetype kTopRows = 200;

} // namespace

void ItemCollector::showStored(const Item& item, bool listAnonymous) {
    // The item may be the collection's own, which clearing forgets.
    const Item wanted = item;
    cancel();
    collection_->clear();
    if (!library_)
        return;
    showing_ = Showing{
        library_->readItemLater(wanted.market, wanted.itemId, kTopRows, Library::From::Bottom),
        wanted, listAnonymous, false};
}

void ItemCollector::headRead(Library::ReadId read, const std::optional<Library::StoredHead>& head) {
    if (!showing_ || showing_->read != read)
        return;
    if (current_.readBack) {
        if (head)
            showing_->whole = head->whole;
        else
            shown(nullptr);
        return;
    }
    if (!head) {
        showing_.reset();
        Q_EMIT storedHeadRead(std::nullopt, false);
        return;
    }
    showing_->whole = head->whole;
    showing_->item = head->item;
    fillingList_ = true;
    fillWithTop(*collection_, *head, showing_->listAnonymous);
    fillingList_ = false;
    Q_EMIT storedHeadRead(head, showing_->listAnonymous);
}

void ItemCollector::ratingsRead(Library::ReadId read, const std::optional<QList<Rating>>& ratings) {
    if (!showing_ || showing_->read != read)
        return;
    if (!ratings) {
        shown(nullptr);
        return;
    }
    // Counted, named and listed on a thread of the pool; the collection it replaces is let go
    // on this thread.
    QThread* home = thread();
    filling_->setFuture(QtConcurrent::run([home, bottomFirst = *ratings,
                                           showing = *showing_]() -> Filled {
        auto filled = std::make_shared<Collection>();
        fillWithStored(*filled, showing.item, bottomFirst, showing.whole, showing.listAnonymous);
        filled->moveToThread(home);
        return {showing.read, filled};
    }));
}

void ItemCollector::shown(Collection* filled) {
    fillingList_ = true;
    if (filled)
        collection_->swapWith(*filled);
    fillingList_ = false;
    const Item item = showing_->item;
    showing_.reset();
    if (!current_.readBack) {
        if (filled) {
            Q_EMIT storedRead();
            return;
        }
        // The rest could not be read: the top alone would pass for the item's list.
        fillingList_ = true;
        collection_->clear();
        fillingList_ = false;
        Q_EMIT storedHeadRead(std::nullopt, false);
        return;
    }
    const RunEnd end = *current_.end;
    const RunSummary summary = *current_.readBack;
    const QSet<QString> newIds = std::move(current_.newIds);
    current_ = Run{};
    if (filled) {
        collection_->setItem(item);
        collection_->markNew(newIds);
    }
    Q_EMIT ended(end, summary);
}

void ItemCollector::itemRead(const Item& item) {
    titlePiece_ = run_->titlePiece();
    if (!current_.saving)
        return;
    current_.saved = Saved{library_->beginRun(item, QDateTime::currentDateTime())};
}

void ItemCollector::savePage(qint64 page, qint64 ratings) {
    if (current_.saved)
        library_->savePage(current_.saved->id, page,
                           ratings > 0 ? collection_->lastPageAdded() : QList<Rating>());
    Q_EMIT pageAdded(page, ratings);
}

void ItemCollector::pageSaved(Library::RunId run, qint64, qint64 newRatings,
                              const QStringList& newIds) {
    if (!current_.saved || current_.saved->id != run)
        return;
    current_.pageSaved = true;
    *current_.newRatings += newRatings;
    if (!current_.newOnly)
        return;
    // The list marks them once the run has ended.
    for (const QString& id : newIds)
        current_.newIds.insert(id);
    run_->pageCounted(newRatings);
}

void ItemCollector::savingStopped(Library::RunId run, const library::Problem& problem) {
    if (current_.saved && current_.saved->id == run)
        stopSaving();
    Q_EMIT libraryFault(problem);
}

void ItemCollector::stopSaving() {
    current_.saved->stopped = true;
    if (!current_.pageSaved)
        current_.newRatings.reset();
    // The library can no longer tell what is new: the run reads on as any other.
    if (current_.newOnly)
        run_->pageCounted(std::nullopt);
}

void ItemCollector::runEnded(const RunEnd& end) {
    if (!current_.saved) {
        report(end);
        return;
    }
    // Reported once the library has written the run's pages and counted them.
    current_.end = end;
    library_->endRun(current_.saved->id, end, QDateTime::currentDateTime());
}

void ItemCollector::report(RunEnd end) {
    RunSummary summary;
    summary.newRatings = current_.newRatings;
    summary.firstPage = collection_->firstPage();
    summary.lastPage = collection_->lastPage();
    summary.requestedPage = run_->requestedPage();
    summary.ratingAddress = run_->ratingAddress();
    summary.newOnlyReachedHeld = current_.newOnly && end.kind == RunEnd::Kind::ItemEnd &&
                                 current_.saved && current_.pageSaved;
    // The list then shows the run's new ratings above the ones the library held, once read.
    if (summary.newOnlyReachedHeld && current_.listHeldBelowNew && !current_.saved->stopped) {
        current_.end = end;
        current_.readBack = summary;
        const Item& item = collection_->item();
        showing_ =
            Showing{library_->readItemLater(item.market, item.itemId, 0, Library::From::Bottom),
                    item, !run_->dropsAnonymous(), false};
        return;
    }
    const QSet<QString> newIds = std::move(current_.newIds);
    current_ = Run{};
    if (!newIds.isEmpty())
        collection_->markNew(newIds);
    Q_EMIT ended(end, summary);
}

void ItemCollector::tokenRefreshed(const QByteArray& cookie, const QByteArray& before) {
    // A token never brings back a session the shopper cleared or replaced during the run.
    if (!storedSession_ || before != session_)
        return;
    session_ = cookie;
    ++sessionSaves_;
    sessionStore_->save({QString::fromUtf8(cookie), SessionStore::info().domains});
}
