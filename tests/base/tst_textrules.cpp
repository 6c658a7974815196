// Text rules that need no window: tab captions and the trimming of typed and read texts.

#include "base/TextRules.h"

#include <QTest>

// Checks dealTitle and trimControl against tables of inputs and expected texts. Qt Test runs a
// _data slot first and then calls the slot of the same name once per row, so a further case needs
// only a further row.
class TestTextRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void titlesAreShortened_data();
    void titlesAreShortened();
    void controlCharactersAreTrimmed_data();
    void controlCharactersAreTrimmed();
};

void TestTextRules::titlesAreShortened_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("caption");
    const QString forty = QStringLiteral("第一二三四五六七八九十讲课程播放页ABCDEFGHIJKLMNOPQRSTUVW");
    // The count matters because the expected caption is taken with left(16): it ends at 放, and 页
    // and the 23 letters are dropped.
    QVERIFY(forty.size() == 40);
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("15 whole") << QStringLiteral("123456789012345") << QStringLiteral("123456789012345");
    // The limit is 15, yet 16 characters are kept once it is passed, so this title loses nothing
    // and still gets the dots.
    QTest::newRow("16 cut") << QStringLiteral("1234567890123456") << QStringLiteral("1234567890123456...");
    QTest::newRow("40 cut") << forty << forty.left(16) + QStringLiteral("...");
}

void TestTextRules::titlesAreShortened()
{
    QFETCH(QString, title);
    QFETCH(QString, caption);
    QCOMPARE(dealTitle(title), caption);
}

void TestTextRules::controlCharactersAreTrimmed_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");
    QTest::newRow("blanks, tabs, line breaks") << QStringLiteral(" \t\r\n网址 \n") << QStringLiteral("网址");
    // The literal is split because the hex escape would otherwise take in the a that follows.
    // Codes 1 and 31 go from the front, while 127 stays at the end.
    QTest::newRow("other control characters") << QStringLiteral("\x01\x1f" "a b\x7f") << QStringLiteral("a b\x7f");
    QTest::newRow("inner blanks stay") << QStringLiteral("  a \t b  ") << QStringLiteral("a \t b");
    QTest::newRow("no-break space stays") << QStringLiteral("\u00a0x\u00a0 ") << QStringLiteral("\u00a0x\u00a0");
    QTest::newRow("ideographic space stays") << QStringLiteral("\u3000x") << QStringLiteral("\u3000x");
    QTest::newRow("only blanks") << QStringLiteral(" \t \r\n ") << QString();
}

void TestTextRules::controlCharactersAreTrimmed()
{
    QFETCH(QString, text);
    QFETCH(QString, trimmed);
    QCOMPARE(trimControl(text), trimmed);
}

QTEST_GUILESS_MAIN(TestTextRules)
#include "tst_textrules.moc"
