/*
 * Exercises the shopper's saved login session through the main window: saving and clearing it in
 * the settings dialog, sending it on later runs, a run that hits an expired session, and the
 * rating-API source that requires a session. Settings and the session file are isolated per run
 * through test-mode paths and fixed organisation and application names. `init` builds a fresh
 * window and controls for each test, and `cleanup` fails the test if any message box went
 * unanswered. Dialogs are driven through `inDialog`, which registers the code to run when the
 * modal shows before triggering the menu action. Unix-only tests tamper with the kept file's
 * permissions or replace it with a link.
 */
#include "MainWindowControls.h"
#include "ModalHelper.h"
#include "WindowMarket.h"
#include "app/SessionStore.h"
#include "shell/MainWindow.h"
#include "shell/MessageBox.h"
#include "tools/SamplePages.h"

#include <QFile>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <memory>

// The shopper's session in the window: the dialog, the runs that carry it, an expired one.
class TestWindowSession : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void keptUsedAndCleared();
    void expiredSession();
    void ratingApiChosenInTheMenu();
    void sessionChangedDuringApiRun_data();
    void sessionChangedDuringApiRun();
#ifdef Q_OS_UNIX
    void keptFileChecked_data();
    void keptFileChecked();
    void pickedFileTooLarge();
#endif

private:
    // Opens the dialog from the link frame's menu and runs `inside` while it shows.
    void inDialog(const std::function<void(QWidget*)>& inside);
    // Collects the Cookie header of every request the sample market recorded, in order; a request
    // with no Cookie header gives an empty string.
    QStringList cookiesSent() const;

    WindowMarket market;
    std::unique_ptr<MainWindow> w;
    std::unique_ptr<MainWindowControls> ui;
    // Records the message boxes the window shows instead of showing them.
    std::unique_ptr<MessageBox::Recorder> boxes;
};

void TestWindowSession::initTestCase() {
    // Test mode moves QStandardPaths locations away from the user's real ones, so the session file
    // and settings written here stay apart from them.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("VantorTests"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_window_session"));
    // Selects the file-backed session store, whose path SessionStore::filePath gives.
    qputenv("VANTOR_SESSION_STORE", "file");
    // Nothing kept from an earlier run of the suite.
    QSettings().clear();
    QFile::remove(SessionStore::filePath());
    QVERIFY(market.start());
    // An item whose rating page answers with a login redirect, used by expiredSession.
    SampleItem wall;
    wall.id = QStringLiteral("740000000001");
    wall.sellerId = QStringLiteral("3");
    wall.title = QStringLiteral("需要登录");
    wall.ratingFault = SampleItem::Fault::LoginRedirect;
    market.market.addItem(wall);
}

void TestWindowSession::init() {
    boxes = std::make_unique<MessageBox::Recorder>();
    w = std::make_unique<MainWindow>(*market.fetcher);
    ui = std::make_unique<MainWindowControls>(*w);
    // Enabled by hand because the window starts with input locked until its update check ends, and
    // no check runs here.
    ui->collectButton->setEnabled(true);
    ui->linkBox->setEnabled(true);
}

void TestWindowSession::cleanup() {
    // Joined with '|' so that every unanswered box text shows in the failure message.
    QVERIFY2(boxes->unanswered.isEmpty(), qPrintable(boxes->unanswered.join(u'|')));
    // The window goes before the recorder, so boxes it might show while being destroyed are still
    // recorded.
    w.reset();
    boxes.reset();
}

void TestWindowSession::inDialog(const std::function<void(QWidget*)>& inside) {
    whenModalShows(inside);
    // The callback is registered before the trigger, because triggering opens the modal dialog and
    // blocks until it closes.
    ui->find<QAction>("sessionSettings")->trigger();
}

QStringList TestWindowSession::cookiesSent() const {
    QStringList out;
    for (const SampleMarket::Request& r : market.market.requests)
        out << QString::fromUtf8(r.header("Cookie"));
    return out;
}

void TestWindowSession::keptUsedAndCleared() {
    QString before, after, input;
    inDialog([&](QWidget* dialog) {
        auto* state = dialog->findChild<QLabel*>(QStringLiteral("sessionState"));
        before = state->text();
        dialog->findChild<QPlainTextEdit*>(QStringLiteral("sessionInput"))
            ->setPlainText(QStringLiteral("Cookie: t=win-secret; cna=abc"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("sessionSave")),
                          Qt::LeftButton);
        after = state->text();
        input = dialog->findChild<QPlainTextEdit*>(QStringLiteral("sessionInput"))->toPlainText();
    });
    QCOMPARE(before, "未保存登录信息。");
    QVERIFY2(after.contains(u"taobao.com, tmall.com") && after.contains(u"仅本用户可读的文件"),
             qPrintable(after));
    // The dialog never shows the session.
    QVERIFY(!after.contains(u"win-secret"));
    // The input box is emptied after saving.
    QCOMPARE(input, QString());

    // The next run carries it, to the item page and the rating page.
    market.market.requests.clear();
    QVERIFY(market.collectText(*w, ratingPage({{"好", "甲", "1", "1"}})));
    // One run makes two requests, the item page and its rating page, and both carry the saved
    // session.
    QCOMPARE(cookiesSent(), QStringList(2, QStringLiteral("t=win-secret; cna=abc")));

    inDialog([](QWidget* dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("sessionClear")),
                          Qt::LeftButton);
        // QTRY_ because the label may update only after the clear has been processed.
        QTRY_COMPARE(dialog->findChild<QLabel*>(QStringLiteral("sessionState"))->text(),
                     "未保存登录信息。");
    });
    market.market.requests.clear();
    QVERIFY(market.collectText(*w, ratingPage({{"好", "乙", "1", "1"}})));
    // After clearing, both requests go out with an empty Cookie header.
    QCOMPARE(cookiesSent(), QStringList(2, QString()));
}

void TestWindowSession::expiredSession() {
    ui->linkBox->setText(QStringLiteral("http://%1/item.htm?id=740000000001").arg(market.host));
    QTest::mouseClick(ui->collectButton, Qt::LeftButton);
    // Waits for the run to end, since the login redirect is reported asynchronously.
    QTRY_VERIFY(!ui->run->isRunning());
    QCOMPARE(boxes->texts(), QStringList{"登录信息已失效,请重新登录!"});
    QCOMPARE(boxes->boxes[0].icon, MessageBox::Icon::Warning);
    QCOMPARE(boxes->boxes[0].title, "Mavro系列软件");
    QCOMPARE(w->statusText(), "需要登录..");
    // After the failure the input is unlocked again.
    QVERIFY(ui->collectButton->isEnabled());
    QVERIFY(ui->linkBox->isEnabled());
}

void TestWindowSession::ratingApiChosenInTheMenu() {
    auto* pagesSource = ui->find<QAction>("ratingSourcePages");
    auto* apiSource = ui->find<QAction>("ratingSourceApi");
    QCOMPARE(ui->find<QMenu>("ratingSource")->title(), "评价来源");
    QCOMPARE(pagesSource->text(), "商品评价页面");
    QCOMPARE(apiSource->text(), "评价接口(需登录)");
    QVERIFY(pagesSource->isChecked() && !apiSource->isChecked());
    apiSource->trigger();
    // The two sources behave as an exclusive pair: checking one unchecks the other.
    QVERIFY(apiSource->isChecked() && !pagesSource->isChecked());
    // The choice is saved in QSettings under "ratingApi"; removing it on exit returns later tests
    // to page scraping.
    const auto backToPages = qScopeGuard([] { QSettings().remove(QStringLiteral("ratingApi")); });
    const QString link = QStringLiteral("http://%1/item.htm?id=590000000020").arg(market.host);

    // Without a session the run ends before anything is fetched.
    market.market.requests.clear();
    QVERIFY(WindowMarket::collect(*w, link));
    QCOMPARE(
        boxes->texts(),
        QStringList{"请先在登录信息中填写淘宝登录信息!\n"
                    "登录信息在“请输入淘宝或天猫商品链接”框的右键菜单中,或点击 功能 ▾ 按钮。"});
    // No request reaches the market when the session is missing.
    QVERIFY(market.market.requests.isEmpty());

    inDialog([](QWidget* dialog) {
        dialog->findChild<QPlainTextEdit*>(QStringLiteral("sessionInput"))
            ->setPlainText(QStringLiteral("t=win-secret; cna=abc"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("sessionSave")),
                          Qt::LeftButton);
    });
    // A new window keeps the choice.
    {
        MainWindow fresh(*market.fetcher);
        // The new window reads the saved choice back from QSettings.
        QVERIFY(MainWindowControls(fresh).find<QAction>("ratingSourceApi")->isChecked());
    }
    // Shrinks the run's waits between pages so that 30 pages finish within the timeout.
    ui->run->setWaitScale(0.001);
    ui->linkBox->setEnabled(true);
    ui->linkBox->setText(link);
    auto* all = ui->find<QPushButton>("CommandAll");
    all->setEnabled(true);
    market.market.requests.clear();
    QTest::mouseClick(all, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(
        w->statusText(),
        QStringLiteral("采集完成,共%1条评价").arg(ui->resultList->collection().records()), 30'000);
    QCOMPARE(
        boxes->texts(),
        QStringList{"请先在登录信息中填写淘宝登录信息!\n"
                    "登录信息在“请输入淘宝或天猫商品链接”框的右键菜单中,或点击 功能 ▾ 按钮。"});
    QCOMPARE(ui->itemLabel->text().contains(u"三十页评价 评价接口"), true);
    QCOMPARE(ui->rangeLabel->text(), "采集范围:第1-30页");
    // The buyer names are joined by CRLF, and 600 separators are expected over the 30 pages.
    QCOMPARE(ui->buyerNames().count(u"\r\n"), 600);
    QVERIFY(ui->adviceLabel->text().startsWith(u"购买建议:好评率"));
    // One token handshake, then every page; the token is kept with the session.
    // Each address once: Qt may send a request again on a kept connection that turned out
    // closed, and every request of the API is signed anew.
    QStringList targets, cookies;
    for (const SampleMarket::Request& r : market.market.requests) {
        if (!targets.contains(r.target)) {
            targets << r.target;
            cookies << QString::fromUtf8(r.header("Cookie"));
        }
    }
    QCOMPARE(cookies.size(), 32); // the item page, the handshake and 30 pages
    // The second request is the token handshake, which carries the session without a token.
    QCOMPARE(cookies[1], "t=win-secret; cna=abc");
    // Page requests carry the session with the handshake's token appended.
    QVERIFY(cookies.last().startsWith(u"t=win-secret; cna=abc; _m_h5_tk="));
    QFile kept(SessionStore::filePath());
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // The kept file holds the session with the token, so a later window starts with it.
    QCOMPARE(QString::fromUtf8(kept.readAll()), cookies.last());
}

void TestWindowSession::sessionChangedDuringApiRun_data() {
    QTest::addColumn<QString>("given"); // given while the run goes on; empty: the session cleared
    QTest::newRow("cleared") << QString();
    QTest::newRow("another given") << QStringLiteral("t=other-account");
}

void TestWindowSession::sessionChangedDuringApiRun() {
    QFETCH(QString, given);
    // The session store is a child object of the window, so the test can change it directly, as
    // the dialog would.
    auto* store = w->findChild<SessionStore*>();
    QVERIFY(store);
    store->save({QStringLiteral("t=win-secret"), {}});
    ui->find<QAction>("ratingSourceApi")->trigger();
    const auto backToPages = qScopeGuard([] {
        QSettings().remove(QStringLiteral("ratingApi"));
        QSettings().remove(QStringLiteral("session"));
        QFile::remove(SessionStore::filePath());
    });
    ui->linkBox->setText(QStringLiteral("http://%1/item.htm?id=590000000020").arg(market.host));
    market.market.requests.clear();
    QTest::mouseClick(ui->collectButton, Qt::LeftButton);
    // The click starts the run synchronously; the change below lands before any answer arrives.
    QVERIFY(ui->run->isRunning());
    // Before any answer comes, the shopper clears the session or gives another one.
    if (given.isEmpty())
        store->clear();
    else
        store->save({given, {}});
    QTRY_VERIFY(!ui->run->isRunning());
    // The run still ends normally.
    QCOMPARE(w->statusText(), "采集完毕..");
    // The run took a token for the session it began with; that session is not brought back.
    QVERIFY(cookiesSent().last().startsWith(u"t=win-secret; _m_h5_tk="));
    QFile kept(SessionStore::filePath());
    // The run does not write its token back: a cleared session leaves no file, and a newly given
    // one is kept exactly as given.
    if (given.isEmpty()) {
        QVERIFY(!kept.exists());
    } else {
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(kept.readAll()), given);
    }
}

#ifdef Q_OS_UNIX
void TestWindowSession::keptFileChecked_data() {
    QTest::addColumn<QString>("target"); // what the kept file links to; empty: a file of its own
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("sent");
    // A file with group and other read bits is narrowed to owner-only, and its session is still
    // used.
    QTest::newRow("readable by others") << ""
                                        << "登录信息文件曾可被其他用户读取,已改为仅本用户可读:"
                                        << "t=kept-secret";
    // Reading through a link to /dev/zero never ends, so the size cap rejects it and no session is
    // sent.
    QTest::newRow("a link to /dev/zero") << "/dev/zero"
                                         << "登录信息文件过大(超过1MB),无法使用:"
                                         << "";
}

void TestWindowSession::keptFileChecked() {
    QFETCH(QString, target);
    QFETCH(QString, notice);
    QFETCH(QString, sent);
    const QString path = SessionStore::filePath();
    const auto forget = qScopeGuard([&path] {
        QSettings().remove(QStringLiteral("session"));
        QFile::remove(path);
    });
    // The session kept in the private file as an earlier window would, then changed outside.
    {
        SessionStore store;
        // Saving through a separate store creates the file exactly as a window would.
        store.save({QStringLiteral("t=kept-secret"), {QStringLiteral("taobao.com")}});
    }
    const auto everyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                          QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (target.isEmpty()) {
        QVERIFY(QFile::setPermissions(path, everyone));
    } else {
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::link(target, path));
    }
    // The controls refer to the old window, so they are released before that window is replaced.
    ui.reset();
    w = std::make_unique<MainWindow>(*market.fetcher);
    ui = std::make_unique<MainWindowControls>(*w);
    QSignalSpy loaded(w->findChild<SessionStore*>(), &SessionStore::loaded);
    // The new window loads the file asynchronously, so the test waits for exactly one loaded
    // signal before looking at the state.
    QTRY_COMPARE(loaded.size(), 1);

    QString state;
    inDialog([&state](QWidget* dialog) {
        state = dialog->findChild<QLabel*>(QStringLiteral("sessionState"))->text();
    });
    // The notice and the file path form the last line of the state label.
    QVERIFY2(state.endsWith(u'\n' + notice + path), qPrintable(state));
    if (target.isEmpty())
        QCOMPARE(QFile::permissions(path) & everyone,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    market.market.requests.clear();
    QVERIFY(market.collectText(*w, ratingPage({{"好", "甲", "1", "1"}})));
    QCOMPARE(cookiesSent(), QStringList(2, sent));
}

void TestWindowSession::pickedFileTooLarge() {
    inDialog([](QWidget* dialog) {
        // Registered inside the first dialog's callback, so it catches the file picker that the
        // sessionFile button opens on top of it.
        whenModalShows([](QWidget* picker) {
            auto* files = qobject_cast<QFileDialog*>(picker);
            QVERIFY2(files, picker->metaObject()->className());
            files->selectFile(QStringLiteral("/dev/zero"));
            static_cast<QDialog*>(files)->accept();
        });
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("sessionFile")),
                          Qt::LeftButton);
    });
    QCOMPARE(boxes->texts(), QStringList{"登录信息文件过大(超过1MB),无法使用:/dev/zero"});
    QCOMPARE(boxes->boxes[0].icon, MessageBox::Icon::Warning);
    // The rejected file leaves nothing stored.
    QCOMPARE(SessionStore::info().place, SessionStore::Place::None);
}
#endif

QTEST_MAIN(TestWindowSession)
#include "tst_window_session.moc"
