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
};

namespace {

PushSettings mail()
{
    PushSettings s;
    s.kind = PushSettings::Kind::Mail;
    s.address = QStringLiteral("phone@example.org");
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
    changed.address = QStringLiteral("other@example.org");
    changed.secret.clear();
    QVERIFY(store.push().savePushSettings(changed, true));
    QStringList after;
    QVERIFY(folder.execRaw(QStringLiteral("SELECT secret FROM pushset"), &after));
    QCOMPARE(after, stored);
    QVERIFY(store.push().readPushSettings(read));
    QCOMPARE(read.address, changed.address);
    QCOMPARE(read.secret, mail().secret);

    // An empty secret given is an empty secret stored.
    QVERIFY(store.push().savePushSettings(changed, false));
    QVERIFY(store.push().readPushSettings(read));
    QVERIFY(read.secret.isEmpty());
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
