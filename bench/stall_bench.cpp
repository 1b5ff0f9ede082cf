// The longest stall of the main window's event loop during a whole 5,000-record collection:
// a 5 ms probe timer notes the longest gap between its ticks from the click to the filled list.
#include "bench/MillionLibrary.h"
#include "collect/CollectionRun.h"
#include "library/Library.h"
#include "net/Fetch.h"
#include "net/Hosts.h"
#include "shell/LibraryDialog.h"
#include "shell/MainWindow.h"
#include "shell/MessageBox.h"
#include "tests/MainWindowControls.h"
#include "tools/SampleMarket.h"
#include "tools/SamplePages.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace {

QString gLink;
QString gPagesLink;

// Clicks `button` with `link` in the link box and runs until the run ends, the window gave the
// input back and `settled` holds; the longest gap between the 5 ms probe's ticks meanwhile, in
// milliseconds.
qint64 longestStall(
    MainWindow& window, QPushButton* button, const QString& link,
    const std::function<bool()>& settled = [] { return true; }) {
    const MainWindowControls ui(window);
    ui.collectButton->setEnabled(true);
    ui.linkBox->setEnabled(true);
    button->setEnabled(true);
    ui.linkBox->setText(link);
    QEventLoop loop;
    bool ended = false;
    // Queued: the window handles the end before the loop stops.
    QObject::connect(
        ui.run, &CollectionRun::ended, &loop,
        [&] {
            ended = true;
            if (ui.linkBox->isEnabled() && settled())
                loop.quit();
        },
        Qt::QueuedConnection);
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    QTimer probe;
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, &loop, [&] {
        longest = std::max(longest, sinceTick.restart());
        if (ended && ui.linkBox->isEnabled() && settled())
            loop.quit();
    });
    sinceTick.start();
    probe.start();
    button->click();
    loop.exec();
    return std::max(longest, sinceTick.elapsed());
}

void BM_WindowStall(benchmark::State& state) {
    const MessageBox::Recorder boxes;
    fetch::Fetcher fetcher(hosts::fromEnvironment());
    MainWindow window(fetcher);
    MainWindowControls ui(window);
    window.show();
    // The sample marketplace answers from this thread and builds the page on its first
    // request; the window paints for the first time. Neither belongs to a run.
    longestStall(window, ui.collectButton, gLink);
    qint64 longest = 0;
    for (auto _ : state) {
        longest = std::max(longest, longestStall(window, ui.collectButton, gLink));
        if (ui.resultList->count() == 0 || !boxes.boxes.isEmpty())
            state.SkipWithError("run did not fill the list");
    }
    state.counters["longest_stall_ms"] = double(longest);
}

// The same over a run of the 50 pages of an item, without pauses.
void BM_WindowPagesStall(benchmark::State& state) {
    const MessageBox::Recorder boxes;
    fetch::Fetcher fetcher(hosts::fromEnvironment());
    MainWindow window(fetcher);
    window.show();
    const MainWindowControls ui(window);
    auto* all = ui.find<QPushButton>("CommandAll");
    ui.run->setWaitScale(0);
    qint64 longest = 0;
    for (auto _ : state) {
        ui.pageBox->setText(QStringLiteral("1"));
        longest = std::max(longest, longestStall(window, all, gPagesLink));
        if (ui.buyerNames().count(u"\r\n") != 1000 || !boxes.boxes.isEmpty())
            state.SkipWithError("the run did not collect the 50 pages");
    }
    state.counters["longest_stall_ms"] = double(longest);
}

// A shown main window over `library`, once the library opened for saving; none where it did
// not.
std::unique_ptr<MainWindow> windowSavingInto(fetch::Fetcher& fetcher, Library& library) {
    bool saving = false;
    QEventLoop opening;
    QObject::connect(&library, &Library::opened, &opening, [&](const Library::Opening& opened) {
        saving = opened.saving;
        opening.quit();
    });
    auto window = std::make_unique<MainWindow>(fetcher, &library);
    opening.exec();
    if (!saving)
        return nullptr;
    window->show();
    return window;
}

// The same with every page saved into a ratings library of its own: the first round adds the
// ratings, the second sees them again. With 只采集新评价 (argument 1) each page waits for the
// library's count of its new ratings, and after the run the window lists the item as the
// library holds it; its second round stops at page 1.
void BM_WindowPagesLibraryStall(benchmark::State& state) {
    const bool newOnly = state.range(0) != 0;
    const MessageBox::Recorder boxes;
    const QTemporaryDir dir;
    Library library(dir.filePath(QStringLiteral("ratings.sqlite")));
    fetch::Fetcher fetcher(hosts::fromEnvironment());
    const std::unique_ptr<MainWindow> shown = windowSavingInto(fetcher, library);
    if (!shown) {
        state.SkipWithError("the library did not open");
        return;
    }
    MainWindow& window = *shown;
    const MainWindowControls ui(window);
    auto* all = ui.find<QPushButton>("CommandAll");
    ui.run->setWaitScale(0);
    ui.find<QAction>("newOnly")->setChecked(newOnly);
    int readBack = 0;
    QObject::connect(&library, &Library::itemRatingsRead, &window, [&readBack] { ++readBack; });
    qint64 longest = 0;
    for (auto _ : state) {
        ui.pageBox->setText(QStringLiteral("1"));
        const int before = readBack;
        longest = std::max(longest, longestStall(window, all, gPagesLink,
                                                 [&] { return !newOnly || readBack > before; }));
        if (ui.buyerNames().count(u"\r\n") != 1000 || !boxes.boxes.isEmpty())
            state.SkipWithError("the list does not hold the 50 pages");
    }
    ui.find<QAction>("newOnly")->setChecked(false);
    QEventLoop flushing;
    QObject::connect(&library, &Library::flushed, &flushing, &QEventLoop::quit);
    library.flush();
    flushing.exec();
    const std::optional<Library::StoredRatings> stored =
        library.loadItem(Market::Taobao, QStringLiteral("560000000009"));
    if (!stored || stored->ratings.size() != 1000)
        state.SkipWithError("the library did not keep the 50 pages");
    state.counters["longest_stall_ms"] = double(longest);
}

// Runs `act`, then the event loop until `done` holds; the longest gap between the 5 ms probe's
// ticks meanwhile, in milliseconds. `act` may run a modal window's loop: the probe ticks there
// too, and `whileModal` runs at each of its ticks.
qint64 longestStallOf(const std::function<void()>& act, const std::function<bool()>& done,
                      const std::function<void()>& whileModal = {}) {
    QEventLoop loop;
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    bool acted = false;
    QTimer probe;
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, &loop, [&] {
        longest = std::max(longest, sinceTick.restart());
        if (!acted && whileModal)
            whileModal();
        else if (acted && done())
            loop.quit();
    });
    sinceTick.start();
    probe.start();
    act();
    acted = true;
    loop.exec();
    return std::max(longest, sinceTick.elapsed());
}

// A marketplace on a thread of its own: encoding and sending an 8 MB page is not the window's
// work.
class MarketThread {
public:
    explicit MarketThread(const SampleItem& item) {
        market_->addItem(item);
        market_->moveToThread(&thread_);
        thread_.start();
        QMetaObject::invokeMethod(
            market_, [this] { port_ = market_->start(); }, Qt::BlockingQueuedConnection);
    }
    ~MarketThread() {
        QMetaObject::invokeMethod(
            market_, [this] { delete market_; }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    quint16 port() const { return port_; }

private:
    QThread thread_;
    SampleMarket* market_ = new SampleMarket;
    quint16 port_ = 0;
};

// One comment of 4 million characters on a page of three: the run that lists it, the click
// that moves the selection to its row and shows its balloon, and the viewer that shows it
// whole.
void BM_WindowLongCommentStall(benchmark::State& state) {
    constexpr qsizetype kLength = 4'000'000;
    SampleItem item;
    item.id = QStringLiteral("590000000001");
    item.sellerId = QStringLiteral("1");
    item.title = QStringLiteral("长评商品");
    item.ratingText =
        ratingPage({{QStringLiteral("很好"), QStringLiteral("买家甲"), QStringLiteral("1"),
                     QStringLiteral("10")},
                    {QStringLiteral("质量很好，物流很快。").repeated(kLength / 10),
                     QStringLiteral("买家乙"), QStringLiteral("1"), QStringLiteral("20")},
                    {QStringLiteral("一般"), QStringLiteral("买家丙"), QStringLiteral("0"),
                     QStringLiteral("5")}});
    const MarketThread market(item);
    if (market.port() == 0) {
        state.SkipWithError("the marketplace did not start");
        return;
    }
    const QByteArray taobaoHost = qgetenv("VANTOR_TAOBAO_HOST");
    const QByteArray rateHost = qgetenv("VANTOR_RATE_HOST");
    const QString host = QStringLiteral("127.0.0.1:%1").arg(market.port());
    qputenv("VANTOR_TAOBAO_HOST", host.toUtf8());
    qputenv("VANTOR_RATE_HOST", host.toUtf8());
    const QString link = QStringLiteral("http://%1/item.htm?id=%2").arg(host, item.id);

    const MessageBox::Recorder boxes;
    fetch::Fetcher fetcher(hosts::fromEnvironment());
    MainWindow window(fetcher);
    window.show();
    const MainWindowControls ui(window);
    QWidget* viewport = ui.listView->viewport();
    // The stalls of one round: run, selection, viewer; none when something went wrong.
    const auto round = [&]() -> std::optional<std::array<qint64, 3>> {
        const qint64 run = longestStall(window, ui.collectButton, link);
        int row = -1;
        for (int position = 1; position <= ui.resultList->count() && row < 0; ++position) {
            if (ui.resultList->rating(position).comment.size() == kLength)
                row = position - 1;
        }
        if (row < 0 || !boxes.boxes.isEmpty())
            return std::nullopt;
        const QModelIndex comment = ui.resultList->index(row, ResultListModel::Comment);
        const qint64 selection = longestStallOf(
            [&] {
                ui.listView->scrollTo(comment);
                const QPoint at = ui.listView->visualRect(comment).center();
                // The balloon waits for the mouse to rest after a move; the last round left it
                // where this one ends.
                QTest::mouseMove(viewport, {1, 1});
                QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
                QTest::mouseMove(viewport, at + QPoint(4, 0));
            },
            [&] {
                const BalloonWindow* tip = ui.balloon() ? ui.balloon()->window() : nullptr;
                return tip && tip->isVisible();
            });
        bool filled = false;
        QElapsedTimer opened;
        const qint64 viewer = longestStallOf(
            [&] {
                opened.start();
                ui.viewCommentAction->trigger();
            },
            [] { return true; },
            [&] {
                CommentViewer* shown = ui.viewer();
                if (!shown || !shown->isVisible())
                    return;
                const auto* text = shown->findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
                filled = text->document()->characterCount() > kLength;
                // A viewer that never fills does not hold the benchmark.
                if (filled || opened.elapsed() > 60'000)
                    shown->close();
            });
        if (!filled)
            return std::nullopt;
        return std::array{run, selection, viewer};
    };
    // The first round paints the window and lays its fonts out for the first time.
    std::array<qint64, 3> longest{};
    const bool warmedUp = round().has_value();
    for (auto _ : state) {
        const auto stalls = warmedUp ? round() : std::nullopt;
        if (!stalls) {
            state.SkipWithError("the long comment was not listed, selected and viewed");
            break;
        }
        for (size_t i = 0; i < longest.size(); ++i)
            longest[i] = std::max(longest[i], (*stalls)[i]);
    }
    qputenv("VANTOR_TAOBAO_HOST", taobaoHost);
    qputenv("VANTOR_RATE_HOST", rateHost);
    state.counters["run_stall_ms"] = double(longest[0]);
    state.counters["selection_stall_ms"] = double(longest[1]);
    state.counters["viewer_stall_ms"] = double(longest[2]);
    state.counters["longest_stall_ms"] = double(*std::max_element(longest.begin(), longest.end()));
}

// The library's item of a million ratings opened from the 评价库 dialog: how soon its first rows
// show (at most 1 s), the longest stall from the dialog's opening until the whole list is in
// (at most 50 ms), and the longest while the list is scrolled to its end.
void BM_WindowOpenMillionStall(benchmark::State& state) {
    const QString path = millionLibrary();
    if (path.isEmpty()) {
        state.SkipWithError("no library of a million ratings");
        return;
    }
    const MessageBox::Recorder boxes;
    Library library(path);
    fetch::Fetcher fetcher(hosts::fromEnvironment());
    const std::unique_ptr<MainWindow> shown = windowSavingInto(fetcher, library);
    if (!shown) {
        state.SkipWithError("the library did not open");
        return;
    }
    MainWindow& window = *shown;
    const MainWindowControls ui(window);
    qint64 longest = 0, scrolling = 0, firstRows = 0;
    for (auto _ : state) {
        ui.resetButton->click();
        QElapsedTimer sinceOpen;
        bool clicked = false;
        const std::function<void()> act = [&] { ui.find<QAction>("ratingLibrary")->trigger(); };
        // The dialog lists the items on the library's thread; its 打开 is clicked once it shows.
        const std::function<bool()> done = [&] {
            if (!clicked) {
                auto* dialog = window.findChild<LibraryDialog*>();
                if (!dialog || dialog->findChild<QTableWidget*>()->rowCount() == 0)
                    return false;
                dialog->findChild<QTableWidget*>()->selectRow(0);
                sinceOpen.start();
                dialog->findChild<QPushButton*>(QStringLiteral("open"))->click();
                clicked = true;
                return false;
            }
            if (firstRows == 0 && ui.resultList->count() > 0)
                firstRows = sinceOpen.elapsed();
            return ui.resultList->collection().records() == kMillion;
        };
        longest = std::max(longest, longestStallOf(act, done));
        scrolling = std::max(
            scrolling, longestStallOf([&] { ui.listView->scrollToBottom(); }, [] { return true; }));
    }
    state.counters["first_rows_ms"] = double(firstRows);
    state.counters["longest_stall_ms"] = double(longest);
    state.counters["scroll_stall_ms"] = double(scrolling);
}

BENCHMARK(BM_WindowStall)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowPagesStall)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowPagesLibraryStall)->Arg(0)->Arg(1)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowLongCommentStall)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowOpenMillionStall)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The windows' settings (只采集新评价 among them) stay out of the user's own.
    QStandardPaths::setTestModeEnabled(true);
    SampleMarket market;
    const quint16 port = market.start();
    if (port == 0)
        return 1;
    const QString host = QStringLiteral("127.0.0.1:%1").arg(port);
    qputenv("VANTOR_TAOBAO_HOST", host.toUtf8());
    qputenv("VANTOR_RATE_HOST", host.toUtf8());
    // The catalogue's item with 5,000 ratings on its first page.
    gLink = QStringLiteral("http://%1/item.htm?id=520000000005").arg(host);
    gPagesLink = QStringLiteral("http://%1/item.htm?id=560000000009").arg(host);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
