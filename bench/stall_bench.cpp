// The longest stall of the main window's event loop during a whole 5,000-record collection:
// a 5 ms probe timer notes the longest gap between its ticks from the click to the filled list.
#include "collect/CollectionRun.h"
#include "net/Fetch.h"
#include "net/Hosts.h"
#include "shell/MainWindow.h"
#include "shell/MessageBox.h"
#include "tests/MainWindowControls.h"
#include "tools/SampleMarket.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

QString gLink;
QString gPagesLink;

// Clicks `button` with `link` in the link box and runs until the run ends; the longest gap
// between the 5 ms probe's ticks meanwhile, in milliseconds.
qint64 longestStall(MainWindow& window, QPushButton* button, const QString& link) {
    const MainWindowControls ui(window);
    ui.Command1->setEnabled(true);
    ui.Text1->setEnabled(true);
    button->setEnabled(true);
    ui.Text1->setText(link);
    QEventLoop loop;
    // Queued: the window handles the end before the loop stops.
    QObject::connect(ui.run, &CollectionRun::ended, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    QTimer probe;
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, &loop,
                     [&] { longest = std::max(longest, sinceTick.restart()); });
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
    longestStall(window, ui.Command1, gLink);
    qint64 longest = 0;
    for (auto _ : state) {
        longest = std::max(longest, longestStall(window, ui.Command1, gLink));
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
        ui.Text6->setText(QStringLiteral("1"));
        longest = std::max(longest, longestStall(window, all, gPagesLink));
        if (ui.buyerNames().count(u"\r\n") != 1000 || !boxes.boxes.isEmpty())
            state.SkipWithError("the run did not collect the 50 pages");
    }
    state.counters["longest_stall_ms"] = double(longest);
}

BENCHMARK(BM_WindowStall)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowPagesStall)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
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
