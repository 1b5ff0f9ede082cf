#include "results/CommentText.h"

#include <QTest>

// Comment cleaning and the texts built around a comment.
class TestComments : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void clean_data();
    void clean();
    void balloon_data();
    void balloon();
    void viewerCaption_data();
    void viewerCaption();
};

void TestComments::clean_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("nothing to clean") << "好用, <br> &amp; \\t"
                                      << "好用, <br> &amp; \\t";
    QTest::newRow("break then escaped n") << "A<br/>B\\nC"
                                          << "A\r\nBC";
    QTest::newRow("escape, not the control char")
        << QString("\\u0001好\u0001") << QString("好\u0001");
    QTest::newRow("ellipsis, every one") << "a&hellip;b&hellip;"
                                         << "a…b…";
    QTest::newRow("other break forms stay") << "<br>x<BR/>y<br />"
                                            << "<br>x<BR/>y<br />";
    QTest::newRow("real line feed stays") << "a\nb"
                                          << "a\nb";
    // Removing the first escape joins "\" and "n" into a second one, which step 4 removes.
    QTest::newRow("escape removal comes first") << "\\\\u0001n"
                                                << "";
    QTest::newRow("entity in capitals stays") << "&HELLIP;"
                                              << "&HELLIP;";
    QTest::newRow("empty") << ""
                           << "";
}

void TestComments::clean() {
    QFETCH(QString, stored);
    QTEST(comments::clean(stored), "shown");
}

void TestComments::balloon_data() {
    QTest::addColumn<QString>("rating");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("text");
    QTest::newRow("example") << "好评"
                             << "W1&hellip;<br/>W2"
                             << "给了一个好评并且说:\r\nW1…\r\nW2";
    QTest::newRow("rating not recognised") << ""
                                           << "ok"
                                           << "给了一个并且说:\r\nok";
    QTest::newRow("escapes") << "差评"
                             << "\\u0001差\\n"
                             << "给了一个差评并且说:\r\n差";
}

void TestComments::balloon() {
    QFETCH(QString, rating);
    QFETCH(QString, stored);
    QTEST(comments::balloonText(rating, stored), "text");
    QCOMPARE(comments::balloonTitle("买家N"), "用户：买家N");
}

void TestComments::viewerCaption_data() {
    QTest::addColumn<QString>("nick");
    QTest::addColumn<QString>("rating");
    QTest::addColumn<QString>("caption");
    QTest::newRow("good") << "t**1"
                          << "好评"
                          << "用户：t**1给了一个好评并且说:";
    QTest::newRow("rating not recognised") << "乙"
                                           << ""
                                           << "用户：乙给了一个并且说:";
}

void TestComments::viewerCaption() {
    QFETCH(QString, nick);
    QFETCH(QString, rating);
    QTEST(comments::viewerCaption(nick, rating), "caption");
}

QTEST_APPLESS_MAIN(TestComments)
#include "tst_comments.moc"
