// Peak memory of a collection of one 30,000-record rating page: the headless collector and the
// main window filling its list, each a child process measured through wait4. The sample
// marketplace runs as a process of its own. Target: at most 4 x page bytes + 60 MiB.
// The collector's --from-db of a library of a million ratings: at most 100 MiB for the rows in
// any format, 300 MiB with the analysis. The main window opening that item: at most 500 MiB.
#include "bench/MillionLibrary.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <vector>

extern char** environ;

namespace {

constexpr double MiB = 1024.0 * 1024.0;
QString gHost;
qint64 gPageBytes = 0;
// The catalogue's item with 50 rating pages, and the size of one of them.
const QString kManyPages = QStringLiteral("560000000009");
qint64 gManyPagesBytes = 0;

const QString kItem = QStringLiteral("520000000006");
// A 1 MiB page of 20,000 records whose credit and rating keys stop after the fifth.
const QString kRunOutItem = QStringLiteral("520000000019");
qint64 gRunOutBytes = 0;
constexpr int kRecords = 30000;

QString itemLink() {
    return QStringLiteral("http://%1/item.htm?id=%2").arg(gHost, kItem);
}

// Bytes of a rating page as the marketplace sends it.
qint64 ratingPageBytes(const QString& seller, const QString& item) {
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(QNetworkRequest(
        QUrl(QStringLiteral("http://%1/detail_rate.htm?userNumId=%2&auctionNumId=%3&"
                            "showContent=1&currentPage=1&ismore=0&siteID=7&order=1")
                 .arg(gHost, seller, item))));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const qint64 size = reply->readAll().size();
    reply->deleteLater();
    return size;
}

// Runs the program to its end; its peak resident memory in bytes, -1 when it failed.
double peakBytes(const char* program, const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return double(usage.ru_maxrss) * 1024.0;
}

// The peak against 4 x the page's bytes + 60 MiB.
void report(benchmark::State& state, double peak, qint64 pageBytes = gPageBytes) {
    const double limit = 4.0 * double(pageBytes) + 60 * MiB;
    if (peak < 0)
        state.SkipWithError("the run failed");
    state.counters["page_MiB"] = double(pageBytes) / MiB;
    state.counters["peak_MiB"] = peak / MiB;
    state.counters["limit_MiB"] = limit / MiB;
    state.counters["within"] = peak >= 0 && peak <= limit ? 1 : 0;
}

void BM_CollectorPeak(benchmark::State& state) {
    double peak = 0;
    for (auto _ : state)
        peak = peakBytes(VANTOR_COLLECT_PATH, {itemLink().toStdString()});
    report(state, peak);
}

void BM_WindowPeak(benchmark::State& state) {
    double peak = 0;
    for (auto _ : state)
        peak = peakBytes(VANTOR_WINDOW_FILL_PATH,
                         {itemLink().toStdString(), std::to_string(kRecords)});
    report(state, peak);
}

// Values that many records repeat are held once: the peak grows with the page alone.
void BM_CollectorRunOutPeak(benchmark::State& state) {
    const std::string link =
        QStringLiteral("http://%1/item.htm?id=%2").arg(gHost, kRunOutItem).toStdString();
    double peak = 0;
    for (auto _ : state)
        peak = peakBytes(VANTOR_COLLECT_PATH, {link});
    report(state, peak, gRunOutBytes);
}

BENCHMARK(BM_CollectorPeak)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollectorRunOutPeak)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowPeak)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

// A run over the 50 pages against the same item's single page: at most the single page's peak
// plus 50 times one page's bytes.
void BM_CollectorPagesPeak(benchmark::State& state) {
    const std::string link =
        QStringLiteral("http://%1/item.htm?id=%2").arg(gHost, kManyPages).toStdString();
    double single = 0;
    double pages = 0;
    for (auto _ : state) {
        single = peakBytes(VANTOR_COLLECT_PATH, {link});
        pages = peakBytes(VANTOR_COLLECT_PATH, {"--pages", "1-", "--delay", "0", link});
    }
    const double limit = single + 50.0 * double(gManyPagesBytes);
    if (single < 0 || pages < 0)
        state.SkipWithError("a run failed");
    state.counters["page_KiB"] = double(gManyPagesBytes) / 1024.0;
    state.counters["single_MiB"] = single / MiB;
    state.counters["pages_MiB"] = pages / MiB;
    state.counters["limit_MiB"] = limit / MiB;
    state.counters["within"] = pages >= 0 && pages <= limit ? 1 : 0;
}

BENCHMARK(BM_CollectorPagesPeak)->Iterations(1)->Unit(benchmark::kMillisecond);

// The collector's read of a library of a million ratings: its peak against a fixed limit.
void fromDbPeak(benchmark::State& state, const std::vector<std::string>& options, double limitMiB) {
    const QString library = millionLibrary();
    if (library.isEmpty()) {
        state.SkipWithError("no library of a million ratings");
        return;
    }
    const QTemporaryDir out;
    std::vector<std::string> args{"--db", library.toStdString(), "--from-db", "--output",
                                  out.filePath(QStringLiteral("rows")).toStdString()};
    args.insert(args.end(), options.cbegin(), options.cend());
    // The marketplace's host is the sample marketplace's here.
    args.push_back(
        QStringLiteral("http://%1/item.htm?id=%2").arg(gHost, millionItem().itemId).toStdString());
    double peak = 0;
    for (auto _ : state)
        peak = peakBytes(VANTOR_COLLECT_PATH, args);
    if (peak < 0)
        state.SkipWithError("the collector failed");
    state.counters["peak_MiB"] = peak / MiB;
    state.counters["limit_MiB"] = limitMiB;
    state.counters["within"] = peak >= 0 && peak <= limitMiB * MiB ? 1 : 0;
}

void BM_FromDbCsvPeak(benchmark::State& state) {
    fromDbPeak(state, {"--format", "csv"}, 100);
}

void BM_FromDbJsonPeak(benchmark::State& state) {
    fromDbPeak(state, {"--format", "json"}, 100);
}

void BM_FromDbXlsxPeak(benchmark::State& state) {
    fromDbPeak(state, {"--format", "xlsx"}, 100);
}

void BM_FromDbAnalysisPeak(benchmark::State& state) {
    const QTemporaryDir out;
    fromDbPeak(state,
               {"--format", "tsv", "--analysis",
                out.filePath(QStringLiteral("figures.json")).toStdString()},
               300);
}

// The main window opening the library's item of a million ratings: at most 500 MiB.
void BM_WindowOpenMillionPeak(benchmark::State& state) {
    const QString library = millionLibrary();
    if (library.isEmpty()) {
        state.SkipWithError("no library of a million ratings");
        return;
    }
    double peak = 0;
    for (auto _ : state)
        peak = peakBytes(VANTOR_WINDOW_FILL_PATH,
                         {"--library", library.toStdString(), std::to_string(kMillion)});
    if (peak < 0)
        state.SkipWithError("the window did not fill its list");
    constexpr double limitMiB = 500;
    state.counters["peak_MiB"] = peak / MiB;
    state.counters["limit_MiB"] = limitMiB;
    state.counters["within"] = peak >= 0 && peak <= limitMiB * MiB ? 1 : 0;
}

BENCHMARK(BM_FromDbCsvPeak)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FromDbJsonPeak)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FromDbXlsxPeak)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FromDbAnalysisPeak)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowOpenMillionPeak)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QProcess market;
    market.start(QStringLiteral(VANTOR_MARKET_PATH), {});
    if (!market.waitForReadyRead(10'000))
        return 1;
    gHost = QStringLiteral("127.0.0.1:") + QString::fromLatin1(market.readLine().trimmed());
    qputenv("VANTOR_TAOBAO_HOST", gHost.toUtf8());
    qputenv("VANTOR_RATE_HOST", gHost.toUtf8());
    qputenv("VANTOR_UPDATE_HOST", "127.0.0.1:9");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    gPageBytes = ratingPageBytes(QStringLiteral("2200000006"), kItem);
    gManyPagesBytes = ratingPageBytes(QStringLiteral("2200000009"), kManyPages);
    gRunOutBytes = ratingPageBytes(QStringLiteral("2200000019"), kRunOutItem);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    market.kill();
    market.waitForFinished();
    return 0;
}
