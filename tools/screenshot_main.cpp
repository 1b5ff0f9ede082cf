// vantor-screenshot: collects a page of the sample marketplace in the main window and saves
// pictures of the window with the filled list, of the comment viewer, of the ratings library
// the runs were saved into and of the analysis window with the picture it saves. With --laptop,
// pictures of the whole screen with the main window and the analysis window on it.
#include "library/Library.h"
#include "net/Fetch.h"
#include "net/Hosts.h"
#include "shell/AnalysisWindow.h"
#include "shell/LibraryDialog.h"
#include "shell/MainWindow.h"
#include "shell/MessageBox.h"
#include "shell/SaveDialog.h"
#include "shell/StartUp.h"
#include "shell/Translation.h"
#include "tests/MainWindowControls.h"
#include "tools/SampleMarket.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

// Turns the event loop until `done` holds; false when it does not within 30 seconds.
bool waitFor(const std::function<bool()>& done) {
    QDeadlineTimer deadline(30000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

bool save(QWidget* widget, const QString& path) {
    if (widget->grab().save(path))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

// The whole screen `widget` is on, as its user sees it.
bool saveScreen(QWidget* widget, const QString& path) {
    QElapsedTimer drawn;
    drawn.start();
    waitFor([&] { return drawn.elapsed() > 500; });
    if (widget->screen()->grabWindow(0).save(path))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

// Collects every page of the sample item of fifty pages, with short pauses.
bool collectFiftyPages(MainWindow& window, const QString& host) {
    MainWindowControls ui(window);
    ui.run->setWaitScale(0.01);
    ui.linkBox->setText(QStringLiteral("http://%1/item.htm?id=560000000009").arg(host));
    ui.find<QPushButton>("CommandAll")->click();
    if (waitFor(
            [&] { return !ui.run->isRunning() && window.statusText().startsWith(u"采集完成"); }))
        return true;
    std::fprintf(stderr, "the run over fifty pages did not end\n");
    return false;
}

// The analysis window over the list, counted, its first term clicked.
AnalysisWindow* openAnalysis(MainWindow& window) {
    MainWindowControls(window).find<QAction>("ratingAnalysis")->trigger();
    auto* analysis = window.findChild<AnalysisWindow*>();
    if (!analysis || !waitFor([&] { return analysis->isCounted(); })) {
        std::fprintf(stderr, "the analysis window did not count the ratings\n");
        return nullptr;
    }
    analysis->findChild<QTableWidget*>(QStringLiteral("termTable"))->selectRow(0);
    return analysis;
}

// The main window and the analysis window of an item of fifty pages, each on a laptop's screen.
int saveLaptopPictures(MainWindow& window, const QString& host, const QDir& out) {
    if (!collectFiftyPages(window, host))
        return 1;
    MainWindowControls(window).listView->selectRow(2);
    if (!saveScreen(&window, out.filePath(QStringLiteral("laptop-main-window.png"))))
        return 1;
    AnalysisWindow* analysis = openAnalysis(window);
    if (!analysis ||
        !saveScreen(analysis, out.filePath(QStringLiteral("laptop-analysis-window.png"))))
        return 1;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    chooseChineseLocale();
    QApplication app(argc, argv);
    keepChineseLocale();
    installChineseTranslation(app);
    const bool laptop = argc == 3 && qstrcmp(argv[1], "--laptop") == 0;
    if (argc != 2 && !laptop) {
        std::fprintf(stderr, "usage: vantor-screenshot [--laptop] OUTPUT-DIRECTORY\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[argc - 1]));

    SampleMarket market;
    const quint16 port = market.start();
    if (port == 0) {
        std::fprintf(stderr, "cannot start the sample marketplace\n");
        return 1;
    }
    const QString host = QStringLiteral("127.0.0.1:%1").arg(port);
    hosts::Hosts sample = hosts::fromEnvironment();
    sample.taobao = host;
    sample.tmall = QStringLiteral("localhost:%1").arg(port);
    sample.rate = host;
    sample.update = host;
    fetch::Fetcher fetcher(sample);

    // The runs are saved into a library of the tool's own, not the user's.
    const QTemporaryDir libraryDir;
    Library library(libraryDir.filePath(QStringLiteral("ratings.sqlite")));
    MainWindow& window = *openMainWindow(QCoreApplication::applicationDirPath(), fetcher, &library);
    MainWindowControls ui(window);
    if (!waitFor([&] { return ui.collectButton->isEnabled(); })) {
        std::fprintf(stderr, "the collect button never became enabled\n");
        return 1;
    }
    if (laptop)
        return saveLaptopPictures(window, host, out);
    ui.linkBox->setText(
        QStringLiteral("http://%1/item.htm?id=%2").arg(host, SampleMarket::catalogue()[0].id));
    ui.collectButton->click();
    if (!waitFor([&] { return ui.resultList->count() > 0 && ui.collectButton->isEnabled(); })) {
        std::fprintf(stderr, "the collection run did not fill the list\n");
        return 1;
    }
    ui.listView->selectRow(1);
    QCoreApplication::processEvents();
    if (!save(&window, out.filePath(QStringLiteral("main-window.png"))))
        return 1;

    // The export menu pops up under its button: the screen is grabbed where the window is.
    ui.exportButton->click();
    if (!waitFor([&] { return ui.exportMenu->isVisible(); })) {
        std::fprintf(stderr, "the export menu did not open\n");
        return 1;
    }
    // Painted and mapped a moment after it shows.
    QElapsedTimer shown;
    shown.start();
    waitFor([&] { return shown.elapsed() > 500; });
    const QRect area = window.frameGeometry().united(ui.exportMenu->geometry());
    if (!window.screen()
             ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
             .save(out.filePath(QStringLiteral("export-menu.png")))) {
        std::fprintf(stderr, "cannot write the export menu's picture\n");
        return 1;
    }
    ui.exportMenu->hide();

    bool viewerSaved = false;
    std::function<void()> grabViewer = [&] {
        QWidget* viewer = QApplication::activeModalWidget();
        if (!viewer || !viewer->isVisible()) {
            QTimer::singleShot(50, grabViewer);
            return;
        }
        viewerSaved = save(viewer, out.filePath(QStringLiteral("comment-viewer.png")));
        viewer->close();
    };
    QTimer::singleShot(0, grabViewer);
    ui.viewCommentAction->trigger();
    if (!viewerSaved)
        return 1;

    // A question with Qt's Chinese buttons.
    bool boxSaved = false;
    std::function<void()> grabBox = [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || !box->isVisible()) {
            QTimer::singleShot(50, grabBox);
            return;
        }
        boxSaved = save(box, out.filePath(QStringLiteral("message-box.png")));
        box->close();
    };
    QTimer::singleShot(0, grabBox);
    ui.restartAction->trigger();
    if (!boxSaved)
        return 1;

    // Every page of an item, with short pauses.
    ui.run->setWaitScale(0.1);
    ui.linkBox->setText(QStringLiteral("http://%1/item.htm?id=540000000007").arg(host));
    ui.pageBox->setText(QStringLiteral("1"));
    ui.find<QPushButton>("CommandAll")->click();
    if (!waitFor([&] { return window.statusText().contains(u" · 已采集"); })) {
        std::fprintf(stderr, "the run over the pages did not pause\n");
        return 1;
    }
    if (!save(&window, out.filePath(QStringLiteral("main-window-pages-running.png"))))
        return 1;
    if (!waitFor([&] { return window.statusText().startsWith(u"采集完成"); })) {
        std::fprintf(stderr, "the run over the pages did not end\n");
        return 1;
    }
    if (!save(&window, out.filePath(QStringLiteral("main-window-pages.png"))))
        return 1;

    // A page that fails twice: the wait before the next try counts down.
    ui.linkBox->setText(QStringLiteral("http://%1/item.htm?id=570000000014").arg(host));
    ui.pageBox->setText(QStringLiteral("1"));
    ui.find<QPushButton>("CommandAll")->click();
    if (!waitFor([&] { return window.statusText().startsWith(u"第2页读取失败,"); })) {
        std::fprintf(stderr, "the run did not wait to try page 2 again\n");
        return 1;
    }
    if (!save(&window, out.filePath(QStringLiteral("main-window-retry.png"))))
        return 1;
    if (!waitFor([&] { return window.statusText().startsWith(u"采集完成"); })) {
        std::fprintf(stderr, "the run with a retry did not end\n");
        return 1;
    }

    // A page of a Tmall item too, so that the library lists both marketplaces.
    ui.linkBox->setText(QStringLiteral("http://%1/item.htm?id=530000000002").arg(sample.tmall));
    ui.pageBox->setText(QStringLiteral("1"));
    ui.collectButton->click();
    if (!waitFor([&] {
            return ui.resultList->collection().item().itemId == u"530000000002" &&
                   ui.collectButton->isEnabled();
        })) {
        std::fprintf(stderr, "the run of the Tmall item did not end\n");
        return 1;
    }

    // The library dialog, which opens once the runs are in the library.
    ui.find<QAction>("ratingLibrary")->trigger();
    LibraryDialog* dialog = nullptr;
    if (!waitFor([&] {
            dialog = window.findChild<LibraryDialog*>();
            return dialog && dialog->isVisible();
        }) ||
        !save(dialog, out.filePath(QStringLiteral("library-dialog.png"))))
        return 1;
    dialog->close();

    // The analysis window over the fifty pages of an item, its first term clicked.
    ui.pageBox->setText(QStringLiteral("1"));
    if (!collectFiftyPages(window, host))
        return 1;
    AnalysisWindow* analysis = openAnalysis(window);
    if (!analysis)
        return 1;
    QElapsedTimer drawn;
    drawn.start();
    waitFor([&] { return drawn.elapsed() > 500; });
    if (!save(analysis, out.filePath(QStringLiteral("analysis-window.png"))))
        return 1;
    // The picture its button saves, with the dialog and the closing box answered here.
    {
        SaveDialog::Recorder dialogs;
        dialogs.answers << out.filePath(QStringLiteral("analysis-picture.png"));
        MessageBox::Recorder boxes;
        analysis->findChild<QPushButton*>(QStringLiteral("savePicture"))->click();
        if (boxes.texts() != QStringList{QStringLiteral("成功保存图片!")}) {
            std::fprintf(stderr, "the analysis picture was not saved\n");
            return 1;
        }
    }
    // The window is dropped without closing it, so no closing dialog is asked.
    return 0;
}
