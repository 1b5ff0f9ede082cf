#include "results/CommentText.h"

#include <QTest>

// Comment cleaning and the texts built around a comment.
class TestComments : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void clean_data();
    void clean();
    void piecesJoin_data();
    void piecesJoin();
    void listText_data();
    void listText();
    void balloon_data();
    void balloon();
    void balloonCut_data();
    void balloonCut();
    void viewerCaption_data();
    void viewerCaption();
};

void TestComments::clean_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("nothing to clean") << "好用, <br> &amp; \\t"
                                      << "好用, <br> &amp; \\t";
    // "<br/>" alone becomes CR LF; the two-character escape text is dropped, so B and C meet.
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

void TestComments::piecesJoin_data() {
    QTest::addColumn<QString>("stored");
    QTest::newRow("escape removal forms a second escape") << "x\\\\u0001ny";
    QTest::newRow("escape removal forms an entity") << "好&hel\\u0001lip;好";
    QTest::newRow("escape removal forms a break") << "a<b\\u0001r/>b";
    QTest::newRow("CR LF") << "a\r\nb\r\n";
    QTest::newRow("emoji") << "😀😀好😀";
    QTest::newRow("every form") << "x&hellip;y<br/>z\\nw\\u0001v";
    QTest::newRow("nothing but forms") << QStringLiteral("&hellip;<br/>\\n").repeated(20);
}

void TestComments::piecesJoin() {
    // However short the pieces asked for, they join to the whole comment cleaned at once.
    QFETCH(QString, stored);
    // Lengths 1 to 9 put piece ends inside every form, up to the eight-character "&hellip;".
    for (qsizetype length = 1; length <= 9; ++length) {
        comments::CleanedPieces pieces(stored);
        QString joined;
        int count = 0;
        // The count guard ends the loop after as many pieces as the stored text has units, so
        // pieces that never reach the end fail the check below instead of looping forever.
        while (!pieces.atEnd() && ++count <= stored.size())
            joined += pieces.next(length);
        QVERIFY(pieces.atEnd());
        QCOMPARE(joined, comments::clean(stored));
    }
}

void TestComments::listText_data() {
    // The list shows 300 UTF-16 units of the cleaned comment, then "…".
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    const QString emoji = QStringLiteral("😀");
    QTest::newRow("exactly 300") << QString(300, u'好') << QString(300, u'好');
    QTest::newRow("301") << QString(301, u'好') << QString(300, u'好') + u'…';
    QTest::newRow("4 million") << QString(4'000'000, u'好') << QString(300, u'好') + u'…';
    // 299 units plus the emoji's two UTF-16 units would be 301, so the cut drops the whole
    // surrogate pair instead of splitting it.
    QTest::newRow("emoji across the cut")
        << QString(299, u'好') + emoji + u'好' << QString(299, u'好') + u'…';
    QTest::newRow("emoji ends at the cut")
        << QString(298, u'好') + emoji + u'好' << QString(298, u'好') + emoji + u'…';
    QTest::newRow("emoji fills it") << QString(298, u'好') + emoji << QString(298, u'好') + emoji;
    // Cleaning removes "\n", leaving exactly 300 units, so no "…" is added; the limit counts
    // cleaned text, not stored text.
    QTest::newRow("cleaned down to 300")
        << QString(299, u'好') + QStringLiteral("\\n好") << QString(300, u'好');
    // Cleaned, this is 298 + "…" + 好好 = 301 units, so the cut keeps 298 + "…" + 好 and then adds
    // the closing "…".
    QTest::newRow("entity across the cut") << QString(298, u'好') + QStringLiteral("&hellip;好好")
                                           << QString(298, u'好') + QStringLiteral("…好…");
    QTest::newRow("escape inside an entity across the cut")
        << QString(297, u'好') + QStringLiteral("&hel\\u0001lip;好好好")
        << QString(297, u'好') + QStringLiteral("…好好…");
    // The list shows a cleaned CR LF as one space: 299 units plus the space reach 300, and the
    // remaining 好 brings the "…".
    QTest::newRow("break across the cut") << QString(299, u'好') + QStringLiteral("<br/>好")
                                          << QString(299, u'好') + QStringLiteral(" …");
    QTest::newRow("CR LF across the cut") << QString(299, u'好') + QStringLiteral("\r\n好")
                                          << QString(299, u'好') + QStringLiteral(" …");
    // "&hellip;" plus 292 units fill the first 300 stored units, so the CR LF starts just past
    // them; it still becomes one space, and the 296 cleaned units get no "…".
    QTest::newRow("CR LF where the first piece ends")
        << QStringLiteral("&hellip;") + QString(292, u'好') + QStringLiteral("\r\n好好")
        << QStringLiteral("…") + QString(292, u'好') + QStringLiteral(" 好好");
    // Cleaning drops all 2,000 stored units of escapes, so the text to show is read well past 300
    // stored units.
    QTest::newRow("escapes before the text")
        << QStringLiteral("\\n").repeated(1000) + QStringLiteral("好") << "好";
    QTest::newRow("empty") << ""
                           << "";
}

void TestComments::listText() {
    QFETCH(QString, stored);
    QTEST(comments::listText(stored), "shown");
}

void TestComments::balloon_data() {
    QTest::addColumn<QString>("rating");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("text");
    // The balloon text is "给了一个", the rating, "并且说:" and CR LF, then the cleaned comment; here
    // "<br/>" gives the CR LF between W1… and W2.
    QTest::newRow("example") << "好评"
                             << "W1&hellip;<br/>W2"
                             << "给了一个好评并且说:\r\nW1…\r\nW2";
    // An empty rating leaves nothing between "给了一个" and "并且说:".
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

void TestComments::balloonCut_data() {
    // The balloon shows 2,000 UTF-16 units of the cleaned comment, then "…".
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("comment");
    QTest::newRow("exactly 2,000") << QString(2000, u'好') << QString(2000, u'好');
    QTest::newRow("2,001") << QString(2001, u'好') << QString(2000, u'好') + u'…';
    QTest::newRow("4 million") << QString(4'000'000, u'好') << QString(2000, u'好') + u'…';
    QTest::newRow("emoji across the cut")
        << QString(1999, u'好') + QStringLiteral("😀") << QString(1999, u'好') + u'…';
    // Cleaned, each "好<br/>" is three units, 3,000 in all; 666 repeats give 1,998, then 好 and CR
    // reach 2,000, so unlike the list the balloon cut may split a CR LF, keeping only the CR
    // before "…".
    QTest::newRow("breaks kept") << QStringLiteral("好<br/>").repeated(1000)
                                 << QStringLiteral("好\r\n").repeated(666) +
                                        QStringLiteral("好\r…");
}

void TestComments::balloonCut() {
    QFETCH(QString, stored);
    QFETCH(QString, comment);
    QCOMPARE(comments::balloonText("好评", stored), "给了一个好评并且说:\r\n" + comment);
}

void TestComments::viewerCaption_data() {
    QTest::addColumn<QString>("nick");
    QTest::addColumn<QString>("rating");
    QTest::addColumn<QString>("caption");
    // The caption joins "用户：", the nick, "给了一个", the rating and "并且说:", with no line break after
    // it.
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

// No application object is created; these helpers are tested without an event loop.
QTEST_APPLESS_MAIN(TestComments)
#include "tst_comments.moc"
