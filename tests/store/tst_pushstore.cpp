// The push settings and the queue of messages in the store: the settings read back as written with
// the secret protected under this user's key (and kept when not given anew), a secret another key
// cannot open read as unreadable, and the queue kept in order, at most its capacity, the oldest
// going first, across a new connection as after a restart.

#include "TempAppFolder.h"
#include "store/Dbase.h"
#include "store/PasswordVault.h"

#include <QTest>

class TestPushStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void settingsRoundTripWithTheSecretProtected();
    void secretOfAnotherKeyIsUnreadable();
    void queueKeepsOrderAndCapacityAcrossARestart();
    void eachWayKeepsItsOwnAddress_data();
    void eachWayKeepsItsOwnAddress();
};

namespace {

PushSettings mail()
{
    PushSettings s;
    s.kind = PushSettings::Kind::Mail;
    s.mailTo = QStringLiteral("phone@example.org");
    s.address = QStringLiteral("https://example.org/hook");
    s.mailServer = QStringLiteral("smtp.example.org");
    s.mailPort = 465;
    s.mailSecurity = PushSettings::MailSecurity::Tls;
    s.mailUser = QStringLiteral("assistant");
    s.mailFrom = QStringLiteral("assistant@example.org");
    s.secret = QStringLiteral("邮箱密码-Xy9");
    s.hourlyProgress = true;
    return s;
}

} // namespace

void TestPushStore::settingsRoundTripWithTheSecretProtected()
{
    TempAppFolder folder;
    PasswordVault vault(folder.keyFolder());
    Tdm_Dbase store(folder.path(), vault);
    PushSettings read;
    QVERIFY(store.push().readPushSettings(read));
    QCOMPARE(read, PushSettings {});

    QVERIFY(store.push().savePushSettings(mail()));
    bool unreadable = true;
    QVERIFY(store.push().readPushSettings(read, &unreadable));
    QCOMPARE(read, mail());
    QVERIFY(!unreadable);
    QVERIFY(!folder.rawBytes().contains(mail().secret.toUtf8()));
    QStringList stored;
    QVERIFY(folder.execRaw(QStringLiteral("SELECT secret FROM pushset"), &stored));
    QVERIFY(PasswordVault::isProtected(stored.value(0)));

    // Saved again without the secret: the stored one stays, byte for byte.
    PushSettings changed = mail();
    changed.mailTo = QStringLiteral("other@example.org");
    changed.secret.clear();
    QVERIFY(store.push().savePushSettings(changed, true));
    QStringList after;
    QVERIFY(folder.execRaw(QStringLiteral("SELECT secret FROM pushset"), &after));
    QCOMPARE(after, stored);
    QVERIFY(store.push().readPushSettings(read));
    QCOMPARE(read.mailTo, changed.mailTo);
    QCOMPARE(read.address, changed.address);
    QCOMPARE(read.secret, mail().secret);

    // An empty secret given is an empty secret stored.
    QVERIFY(store.push().savePushSettings(changed, false));
    QVERIFY(store.push().readPushSettings(read));
    QVERIFY(read.secret.isEmpty());
}

void TestPushStore::eachWayKeepsItsOwnAddress_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("column"); // pushset.address as a version before wrote it
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("mailTo");
    const QString hook = QStringLiteral("https://example.org/hook");
    const QString phone = QStringLiteral("phone@example.org");
    QTest::newRow("mail") << QStringLiteral("mail") << phone << QString() << phone;
    QTest::newRow("webhook") << QStringLiteral("webhook") << hook << hook << QString();
    QTest::newRow("ntfy") << QStringLiteral("ntfy") << hook << hook << QString();
    QTest::newRow("off, a recipient") << QStringLiteral("off") << phone << QString() << phone;
    QTest::newRow("off, an address") << QStringLiteral("off") << hook << hook << QString();
}

// A row as a version before each way had its own address wrote it reads with its address where
// it belongs; written again, the row's address is the chosen way's, as every version reads it,
// and the way not chosen keeps its own.
void TestPushStore::eachWayKeepsItsOwnAddress()
{
    QFETCH(QString, kind);
    QFETCH(QString, column);
    QFETCH(QString, address);
    QFETCH(QString, mailTo);
    TempAppFolder folder;
    PasswordVault vault(folder.keyFolder());
    Tdm_Dbase store(folder.path(), vault);
    PushSettings read;
    QVERIFY(store.push().savePushSettings(read));
    QVERIFY(folder.execRaw(QStringLiteral("DELETE FROM pushaddress")));
    QVERIFY(folder.execRaw(
        QStringLiteral("INSERT OR REPLACE INTO pushset (id, kind, address, mailServer, mailPort, mailSecurity, "
                       "mailUser, mailFrom, secret, hourly) VALUES (1, '%1', '%2', 'smtp.example.org', "
                       "587, 'starttls', 'me', '', '', 0)")
            .arg(kind, column)));
    QVERIFY(store.push().readPushSettings(read));
    QCOMPARE(PushSettings::kindName(read.kind), kind);
    QCOMPARE(read.address, address);
    QCOMPARE(read.mailTo, mailTo);

    // The other way's address given, and saved: both come back, the row holds the chosen one's.
    if (read.address.isEmpty())
        read.address = QStringLiteral("https://ntfy.example.org/topic");
    else
        read.mailTo = QStringLiteral("someone@example.org");
    QVERIFY(store.push().savePushSettings(read));
    PushSettings again;
    QVERIFY(store.push().readPushSettings(again));
    QCOMPARE(again, read);
    QStringList rows;
    QVERIFY(folder.execRaw(QStringLiteral("SELECT address FROM pushset"), &rows));
    QCOMPARE(rows, QStringList {kind == QLatin1String("off") ? read.address : read.target()});

    // Chosen the other way: each way shows its own address, not the one chosen before.
    const PushSettings::Kind other
        = read.kind == PushSettings::Kind::Mail ? PushSettings::Kind::Webhook : PushSettings::Kind::Mail;
    read.kind = other;
    QVERIFY(store.push().savePushSettings(read));
    QVERIFY(store.push().readPushSettings(again));
    QCOMPARE(again, read);
    QStringList chosenRows;
    QVERIFY(folder.execRaw(QStringLiteral("SELECT address FROM pushset"), &chosenRows));
    QCOMPARE(chosenRows, QStringList {read.target()});
}

void TestPushStore::secretOfAnotherKeyIsUnreadable()
{
    TempAppFolder folder;
    {
        PasswordVault vault(folder.keyFolder());
        Tdm_Dbase store(folder.path(), vault);
        QVERIFY(store.push().savePushSettings(mail()));
    }
    QTemporaryDir otherKeys;
    PasswordVault other(otherKeys.path());
    QVERIFY(other.protect(QStringLiteral("x"))); // a key of its own
    Tdm_Dbase store(folder.path(), other);
    PushSettings read;
    bool unreadable = false;
    QVERIFY(store.push().readPushSettings(read, &unreadable));
    QVERIFY(unreadable);
    QVERIFY(read.secret.isEmpty());
    QCOMPARE(read.mailServer, mail().mailServer);
}

void TestPushStore::queueKeepsOrderAndCapacityAcrossARestart()
{
    TempAppFolder folder;
    PasswordVault vault(folder.keyFolder());
    constexpr int kCapacity = 50;
    {
        Tdm_Dbase store(folder.path(), vault);
        qint64 last = 0;
        for (int i = 1; i <= kCapacity + 3; ++i) {
            qint64 id = 0;
            QVERIFY(store.push().queuePush(QStringLiteral("消息%1").arg(i), kCapacity, id));
            QVERIFY(id > last);
            last = id;
        }
    }
    Tdm_Dbase store(folder.path(), vault);
    QList<PushStore::QueuedPush> queue;
    QVERIFY(store.push().readPushQueue(queue));
    QCOMPARE(queue.size(), kCapacity);
    for (int i = 0; i < kCapacity; ++i)
        QCOMPARE(queue.at(i).message, QStringLiteral("消息%1").arg(i + 4));
    QVERIFY(store.push().removePush(queue.at(0).id));
    QVERIFY(store.push().readPushQueue(queue));
    QCOMPARE(queue.size(), kCapacity - 1);
    QCOMPARE(queue.at(0).message, QStringLiteral("消息5"));
}

QTEST_GUILESS_MAIN(TestPushStore)
#include "tst_pushstore.moc"
