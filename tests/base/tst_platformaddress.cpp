// Whose page an address is, against the shared table of addresses (hosts.tsv beside the page
// variants, read in place) and the stand-in's own: every address gets the table's verdict.

#include "base/PlatformAddress.h"

#include <QFile>
#include <QTest>

class TestPlatformAddress : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void verdicts_data();
    void verdicts();
};

void TestPlatformAddress::verdicts_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("platform");
    QFile table(QStringLiteral(VARNELLE_PAGE_VARIANTS_DIR "/hosts.tsv"));
    QVERIFY2(table.open(QIODevice::ReadOnly), qPrintable(table.fileName()));
    const QList<QByteArray> lines = table.readAll().split('\n');
    int rows = 0;
    for (qsizetype k = 1; k < lines.size(); ++k) {
        const QList<QByteArray> fields = lines[k].split('\t');
        if (fields.size() < 4)
            continue;
        const QString address = QString::fromUtf8(fields[0]);
        const QString verdict = QString::fromUtf8(fields[3]);
        QTest::newRow(qPrintable(address)) << address << verdict.startsWith(QStringLiteral("platform"));
        ++rows;
    }
    QVERIFY2(rows >= 30, "the table of addresses was read");
    // The stand-in's own addresses and a few more forms of the same rule.
    QTest::newRow("stand-in, any port") << QStringLiteral("http://www.varnelle.cn.localhost:41234/Space/Login.aspx")
                                        << true;
    QTest::newRow("user name before the platform host")
        << QStringLiteral("http://student@www.varnelle.cn/Space/Login.aspx") << false;
    QTest::newRow("blank in the host") << QStringLiteral("http://www.varnelle .cn/Space/Login.aspx") << false;
    QTest::newRow("no address") << QString() << false;
}

void TestPlatformAddress::verdicts()
{
    QFETCH(QString, address);
    QFETCH(bool, platform);
    QCOMPARE(PlatformAddress::isPlatform(address, QStringLiteral("varnelle.cn")), platform);
}

QTEST_GUILESS_MAIN(TestPlatformAddress)
#include "tst_platformaddress.moc"
