/*
 * Tests the main window's update check against a local HTTP server that answers with a chosen
 * status and body after a delay. The window starts locked with a checking status. When the check
 * ends it unlocks the input, or, for a newer version tag, opens a forum thread and ends the
 * program. A failed check of any kind shows a warning box and then unlocks. Other tests check that
 * the window stays responsive while the reply is held back and that a server which never answers
 * is abandoned at the checker's time limit.
 */
#include "MainWindowControls.h"
#include "net/Fetch.h"
#include "net/Hosts.h"
#include "shell/Launcher.h"
#include "shell/MainWindow.h"
#include "shell/MessageBox.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <memory>

// Lets MessageBox::Icon values be stored in data columns and fetched with QFETCH.
Q_DECLARE_METATYPE(MessageBox::Icon)

namespace {

// Serves the update file on 127.0.0.1 with a given status and body, after a delay.
class UpdateServer : public QTcpServer {
public:
    // HTTP status code sent in the reply line.
    int status = 200;
    QByteArray body;
    // Delay in milliseconds between reading a full request and answering it.
    int holdMs = 0;
    QStringList targets; // request lines received

protected:
    void incomingConnection(qintptr handle) override {
        auto* socket = new QTcpSocket(this);
        socket->setSocketDescriptor(handle);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            // Peeks rather than reads, so a partial header stays buffered until the blank line
            // that ends it arrives.
            const QByteArray head = socket->peek(socket->bytesAvailable());
            if (!head.contains("\r\n\r\n"))
                return;
            socket->readAll();
            // Only the first line of the request, such as "GET /path HTTP/1.1", is recorded.
            targets << QString::fromLatin1(head.left(head.indexOf("\r\n")));
            QTimer::singleShot(holdMs, socket, [this, socket] {
                // Content-Length and Connection: close let the client find the end of the body;
                // the reason phrase text is not checked.
                socket->write("HTTP/1.1 " + QByteArray::number(status) +
                              " X\r\nContent-Type: text/plain\r\nContent-Length: " +
                              QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" +
                              body);
                socket->disconnectFromHost();
            });
        });
    }
};

// The hosts of a download server on 127.0.0.1 at `port`, beside a forum never reached.
hosts::Hosts serverAt(quint16 port) {
    hosts::Hosts out = hosts::fromEnvironment();
    // The update host is given without a scheme and points at the local server's port.
    out.update = QStringLiteral("127.0.0.1:%1").arg(port);
    out.forum = QStringLiteral("http://forum.invalid");
    return out;
}

} // namespace

// The update check of the main window against a local download server.
class TestMainWindowUpdate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startState();
    void check_data();
    void check();
    void windowAnswersDuringCheck();
    void silentServerFailsInTime();
};

void TestMainWindowUpdate::startState() {
    MessageBox::Recorder boxes;
    fetch::Fetcher fetcher(hosts::fromEnvironment());
    MainWindow w(fetcher);
    MainWindowControls ui(w);
    QVERIFY(w.findChild<QObject*>("UpdateChecker"));
    // A window starts with the link box and the collect button locked until the update check ends.
    QVERIFY(!ui.collectButton->isEnabled());
    QVERIFY(!ui.linkBox->isEnabled());
    QCOMPARE(w.statusText(), "检测更新中..");
}

void TestMainWindowUpdate::check_data() {
    // Status 0 closes the server after its port is taken, so the connection is refused.
    QTest::addColumn<int>("status"); // 0: nothing listens on the port
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text"); // empty: no box
    QTest::addColumn<MessageBox::Icon>("icon");
    QTest::addColumn<QString>("statusAtBox");
    QTest::addColumn<bool>("ends");

    const QString failed = "检测更新失败!请您稍后再试,暂时使用原版";
    const QString checking = "检测更新中..";
    const QString loaded = "程序已加载完毕...";
    const auto info = MessageBox::Icon::Information;
    const auto warning = MessageBox::Icon::Warning;
    // A reply matching the current version tag gives no box and unlocks the window.
    QTest::newRow("this version") << 200 << QByteArray("V2") << ""
                                  << "" << info << "" << false;
    // A newer tag shows the box with the status already at loaded, then opens the update thread
    // and ends the program.
    QTest::newRow("newer") << 200 << QByteArray("V3") << "Mavro系列软件"
                           << "发现最新版本![V3]\r\n \r\n确定后自动打开更新地址!" << info << loaded
                           << true;
    // A trailing CRLF on the tag is ignored, both for the matching tag and for a newer one.
    QTest::newRow("tag with CR LF") << 200 << QByteArray("V2\r\n") << ""
                                    << "" << info << "" << false;
    QTest::newRow("newer tag with CR LF")
        << 200 << QByteArray("V3\r\n") << "Mavro系列软件"
        << "发现最新版本![V3]\r\n \r\n确定后自动打开更新地址!" << info << loaded << true;
    // A 200 reply whose body is not a version tag counts as a failure, like a 404 or a refused
    // connection, and its box shows while the status still reads checking.
    QTest::newRow("login portal") << 200 << QByteArray("<html><body>请登录</body></html>")
                                  << "Pellam提示" << failed << warning << checking << false;
    QTest::newRow("not found") << 404 << QByteArray("V3") << "Pellam提示" << failed << warning
                               << checking << false;
    QTest::newRow("closed port") << 0 << QByteArray() << "Pellam提示" << failed << warning
                                 << checking << false;
}

void TestMainWindowUpdate::check() {
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(MessageBox::Icon, icon);
    QFETCH(QString, statusAtBox);
    QFETCH(bool, ends);

    UpdateServer server;
    server.status = status;
    server.body = reply;
    server.holdMs = 300;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    fetch::Fetcher fetcher(serverAt(server.serverPort()));
    // Closed after the fetcher has taken the port, so nothing listens on it.
    if (status == 0)
        server.close();

    MessageBox::Recorder boxes;
    Launcher::Recorder launches;
    MainWindow w(fetcher);
    MainWindowControls ui(w);
    QString statusSeen;
    bool unlockedAtBox = true;
    boxes.onBox = [&](const MessageBox::Record&) {
        statusSeen = w.statusText();
        // Records the status and lock state at the moment a box shows, to check that input stays
        // locked while it is on screen.
        unlockedAtBox = ui.collectButton->isEnabled() || ui.linkBox->isEnabled();
    };
    w.checkForUpdate();

    // The check has ended once the program launches something or the input unlocks, whichever the
    // case leads to.
    QTRY_VERIFY(!launches.calls.isEmpty() || ui.collectButton->isEnabled());

    if (status != 0)
        QCOMPARE(server.targets, QStringList{"GET /zivuvizorov/vantor/jc.txt HTTP/1.1"});
    if (text.isEmpty()) {
        QVERIFY(boxes.boxes.isEmpty());
    } else {
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].title, title);
        QCOMPARE(boxes.boxes[0].text, text);
        QCOMPARE(boxes.boxes[0].icon, icon);
        QCOMPARE(boxes.boxes[0].buttons, MessageBox::Buttons::Ok);
        QCOMPARE(statusSeen, statusAtBox);
        QVERIFY(!unlockedAtBox);
    }
    // Every case, success or failure, ends with the loaded status.
    QCOMPARE(w.statusText(), "程序已加载完毕...");
    if (ends) {
        QCOMPARE(launches.calls.size(), 2);
        QCOMPARE(launches.calls[0].kind, Launcher::Call::OpenAddress);
        QCOMPARE(launches.calls[0].target, "http://forum.invalid/thread-6463-1-1.html");
        QCOMPARE(launches.calls[0].show, Launcher::Show::Minimized);
        QCOMPARE(launches.calls[1].kind, Launcher::Call::EndNow);
        // Ending the program leaves the input locked.
        QVERIFY(!ui.collectButton->isEnabled());
        QVERIFY(!ui.linkBox->isEnabled());
    } else {
        QVERIFY(launches.calls.isEmpty());
        QVERIFY(ui.collectButton->isEnabled());
        QVERIFY(ui.linkBox->isEnabled());
    }
}

void TestMainWindowUpdate::windowAnswersDuringCheck() {
    UpdateServer server;
    server.body = "V2";
    // The 500 ms hold keeps the check pending while the window is used.
    server.holdMs = 500;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    fetch::Fetcher fetcher(serverAt(server.serverPort()));
    MessageBox::Recorder boxes;
    MainWindow w(fetcher);
    MainWindowControls ui(w);
    w.checkForUpdate();
    // Waits until the request has reached the server, so the check is in flight.
    QTRY_COMPARE(server.targets.size(), 1);

    // While the reply is held back, a click is handled at once and the input stays locked.
    boxes.answers << MessageBox::Answer::No;
    QTest::mouseClick(ui.clearButton, Qt::LeftButton);
    // The click is answered during the check, so the event loop keeps running while the check
    // waits.
    QCOMPARE(boxes.texts(), QStringList{"确定要清空列表吗?"});
    QCOMPARE(w.statusText(), "检测更新中..");
    QVERIFY(!ui.collectButton->isEnabled());
    QVERIFY(!ui.linkBox->isEnabled());
    // Once the held reply arrives the input unlocks.
    QTRY_VERIFY(ui.collectButton->isEnabled());
    QCOMPARE(w.statusText(), "程序已加载完毕...");
}

void TestMainWindowUpdate::silentServerFailsInTime() {
    // Takes the connection and never answers.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    fetch::Fetcher fetcher(serverAt(server.serverPort()));
    MessageBox::Recorder boxes;
    MainWindow w(fetcher);
    MainWindowControls ui(w);
    auto* checker = w.findChild<UpdateChecker*>("UpdateChecker");
    QVERIFY(checker);
    // Far below the transfer's own time limit of a minute, which this test never reaches.
    checker->setTimeLimit(std::chrono::milliseconds(1000));
    QSignalSpy ended(checker, &UpdateChecker::finished);
    w.checkForUpdate();
    // The connection is made, so the failure comes from the time limit and not from a refused
    // connection.
    QTRY_VERIFY(server.hasPendingConnections());
    QVERIFY(!ui.collectButton->isEnabled());

    QTRY_VERIFY(ui.collectButton->isEnabled());
    QVERIFY(ui.linkBox->isEnabled());
    // The checker finishes once, with the Failed outcome, and the failure box follows.
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended[0][0].value<update::Outcome>(), update::Outcome::Failed);
    QCOMPARE(boxes.texts(), QStringList{"检测更新失败!请您稍后再试,暂时使用原版"});
    QCOMPARE(boxes.boxes[0].title, "Pellam提示");
    QCOMPARE(boxes.boxes[0].icon, MessageBox::Icon::Warning);
    QCOMPARE(w.statusText(), "程序已加载完毕...");
}

QTEST_MAIN(TestMainWindowUpdate)
#include "tst_window_update.moc"
