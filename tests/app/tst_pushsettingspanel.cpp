// The push part of "设置" in the program as it is put together: what OK stores (the password or
// token protected, never shown again, kept when left empty), settings that cannot be used refused
// with a box, and "发送测试消息" with its result, against a local receiver.

#include "WindowFixture.h"
#include "WindowTestMain.h"
#include "app/PushSettingsPanel.h"
#include "app/SettingsDialog.h"
#include "browser/MessageBoxes.h"
#include "push/PushReceivers.h"
#include "store/PasswordVault.h"
#include "study/PushSender.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

// Works the push settings through the settings dialog as a person would, by filling fields and
// clicking buttons, then compares three places: the panel, the settings read back from the store,
// and the running push sender. OK is the step that stores, while the test button sends what the
// fields say at that moment and leaves the store alone. Each test, and each data row, starts with
// its own fixture, whose stored kind is Off; the checks that nothing was stored rely on that.
class TestPushSettingsPanel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { MessageBoxes::clearTestState(); }
    void cleanup() { MessageBoxes::clearTestState(); }
    void okStoresTheSettingsWithTheSecretProtected();
    void unusableSettingsAreRefused_data();
    void unusableSettingsAreRefused();
    void testMessageShowsItsResult();
    void screenshot();
};

namespace {

// Picks the entry by the kind kept as its item data, so the order of the list may change. A kind
// that is not in the list gives index -1, which leaves the box with no selection.
void choose(QComboBox *box, PushSettings::Kind kind)
{
    box->setCurrentIndex(box->findData(int(kind)));
}

} // namespace

void TestPushSettingsPanel::okStoresTheSettingsWithTheSecretProtected()
{
    WindowFixture fixture;
    SettingsDialog &dialog = fixture.program->settingsDialog();
    PushSettingsPanel *panel = dialog.pushPanel();
    QVERIFY(panel);
    dialog.show();
    QCOMPARE(panel->kindBox->currentData().toInt(), int(PushSettings::Kind::Off));
    QVERIFY(!panel->testButton->isEnabled());

    const QString token = QStringLiteral("tk_AbCdEf123456");
    choose(panel->kindBox, PushSettings::Kind::Ntfy);
    panel->addressEdit->setText(QStringLiteral("https://ntfy.example.org/my-topic"));
    panel->secretEdit->setText(token);
    panel->hourlyBox->setChecked(true);
    dialog.okButton->click();
    QVERIFY(!dialog.isVisible());

    PushSettings stored;
    // Reading through the store gives the secret back in plain form, so it can be compared with
    // what was typed.
    QVERIFY(fixture.dbase.push().readPushSettings(stored));
    QCOMPARE(stored.kind, PushSettings::Kind::Ntfy);
    QCOMPARE(stored.address, QStringLiteral("https://ntfy.example.org/my-topic"));
    QCOMPARE(stored.secret, token);
    QVERIFY(stored.hourlyProgress);
    // The running sender must take the new settings at once, without a restart.
    QCOMPARE(fixture.automation->pushSender()->settings(), stored);
    // Only its protected form is in the file.
    QStringList rows;
    // Raw SQL goes round the store's own reading, so the row shows the text as it is kept.
    QVERIFY(fixture.folder.execRaw(QStringLiteral("SELECT secret FROM pushset"), &rows));
    QCOMPARE(rows.size(), 1);
    QVERIFY(PasswordVault::isProtected(rows.at(0)));
    // Searches the whole file and not just the column, so a plain copy left anywhere else in it
    // would also be found.
    QVERIFY(!fixture.folder.rawBytes().contains(token.toUtf8()));

    // Opened again: the token is not shown; left empty, it stays as stored.
    dialog.show();
    QVERIFY(panel->secretEdit->text().isEmpty());
    QCOMPARE(panel->secretEdit->placeholderText(), QStringLiteral("已保存，不修改请留空"));
    QCOMPARE(panel->addressEdit->text(), stored.address);
    // Changes another field, so that this OK has something to store and the empty secret field is
    // put to the test.
    panel->hourlyBox->setChecked(false);
    dialog.okButton->click();
    QVERIFY(fixture.dbase.push().readPushSettings(stored));
    QCOMPARE(stored.secret, token);
    QVERIFY(!stored.hourlyProgress);
    QStringList after;
    QVERIFY(fixture.folder.execRaw(QStringLiteral("SELECT secret FROM pushset"), &after));
    // Compares the protected text itself: an empty field must leave the stored secret exactly as
    // it was.
    QCOMPARE(after, rows);

    // Push turned off empties the queue: nothing waits to go to an address no longer wanted.
    PushMessage message;
    message.text = QStringLiteral("一");
    fixture.automation->pushSender()->post(message);
    // Read right after post(), before the event loop runs again, so the message is still waiting.
    QCOMPARE(fixture.automation->pushSender()->pending(), 1);
    dialog.show();
    choose(panel->kindBox, PushSettings::Kind::Off);
    dialog.okButton->click();
    QCOMPARE(fixture.automation->pushSender()->pending(), 0);
    // The stored queue is checked as well as the one in memory; a row left behind could be taken
    // up again at a later start.
    QList<PushStore::QueuedPush> queue;
    QVERIFY(fixture.dbase.push().readPushQueue(queue));
    QVERIFY(queue.isEmpty());
}

void TestPushSettingsPanel::unusableSettingsAreRefused_data()
{
    // The kind travels as an int and is turned back into the enum when the row is used.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("told");
    const QString url = QStringLiteral("推送地址必须是以 https:// 或 http:// 开头的网址。");
    QTest::newRow("ntfy without an address")
        << int(PushSettings::Kind::Ntfy) << QString() << QString() << QString() << url;
    // A well-formed address with the wrong scheme: being a URL is not enough, it has to be http or
    // https.
    QTest::newRow("webhook on ftp") << int(PushSettings::Kind::Webhook) << QStringLiteral("ftp://example.org/hook")
                                    << QString() << QString() << url;
    // Server and user are filled in, so the recipient without an @ is the one thing left to
    // refuse. The next row turns this round, with a good recipient and no server.
    QTest::newRow("mail without a recipient")
        << int(PushSettings::Kind::Mail) << QStringLiteral("nobody") << QStringLiteral("smtp.example.org")
        << QStringLiteral("me") << QStringLiteral("请填写收件人邮箱。");
    QTest::newRow("mail without a server")
        << int(PushSettings::Kind::Mail) << QStringLiteral("me@example.org") << QString() << QStringLiteral("me")
        << QStringLiteral("请填写 SMTP 服务器和登录帐号。");
}

void TestPushSettingsPanel::unusableSettingsAreRefused()
{
    QFETCH(int, kind);
    QFETCH(QString, address);
    QFETCH(QString, server);
    QFETCH(QString, user);
    QFETCH(QString, told);
    WindowFixture fixture;
    SettingsDialog &dialog = fixture.program->settingsDialog();
    PushSettingsPanel *panel = dialog.pushPanel();
    dialog.show();
    choose(panel->kindBox, PushSettings::Kind(kind));
    panel->addressEdit->setText(address);
    panel->serverEdit->setText(server);
    panel->userEdit->setText(user);
    // Queued before the click, because the box comes up while the click is still being handled.
    MessageBoxes::setNextAnswer(QMessageBox::Ok);
    dialog.okButton->click();
    // The dialog stays open after a refusal, so what was typed can be corrected.
    QVERIFY(dialog.isVisible());
    QCOMPARE(MessageBoxes::shown().size(), 1);
    QCOMPARE(MessageBoxes::shown().at(0).text, told);
    PushSettings stored;
    QVERIFY(fixture.dbase.push().readPushSettings(stored));
    // Off is what a new store holds, so the refused settings were not written even in part.
    QCOMPARE(stored.kind, PushSettings::Kind::Off);
    dialog.reject();
}

void TestPushSettingsPanel::testMessageShowsItsResult()
{
    WindowFixture fixture;
    HttpPushReceiver receiver;
    SettingsDialog &dialog = fixture.program->settingsDialog();
    PushSettingsPanel *panel = dialog.pushPanel();
    dialog.show();
    choose(panel->kindBox, PushSettings::Kind::Webhook);
    panel->addressEdit->setText(receiver.url(QStringLiteral("/hook")));
    // Set before the click, so that the result cannot be missed; its rows are numbered by test
    // message, 0 for the first and 1 for the second.
    QSignalSpy done(panel, &PushSettingsPanel::testDone);

    // Sent as the fields say, before OK: nothing is stored by the test.
    panel->testButton->click();
    // Locked while the message is under way, so a second one cannot be started before the result
    // is in.
    QVERIFY(!panel->testButton->isEnabled());
    QVERIFY(done.wait(10000));
    QCOMPARE(done.at(0).at(0).toBool(), true);
    QCOMPARE(panel->resultLabel->text(), QStringLiteral("测试消息已发送，请查看手机或邮箱。"));
    QVERIFY(panel->testButton->isEnabled());
    QCOMPARE(receiver.received.size(), 1);
    QCOMPARE(receiver.received.at(0).json()[QStringLiteral("event")].toString(), QStringLiteral("test"));
    PushSettings stored;
    QVERIFY(fixture.dbase.push().readPushSettings(stored));
    // The message went out as a webhook while the stored kind is still Off, so the test used the
    // fields and not the store.
    QCOMPARE(stored.kind, PushSettings::Kind::Off);

    // The receiver answers the next request with this status, which must come back in the label as
    // "HTTP 403".
    receiver.status = 403;
    panel->testButton->click();
    QVERIFY(done.wait(10000));
    QCOMPARE(done.at(1).at(0).toBool(), false);
    QCOMPARE(panel->resultLabel->text(), QStringLiteral("发送失败：推送服务器拒绝了消息（HTTP 403），"));
    dialog.reject();
}

// Makes two pictures of the dialog to look at, one for ntfy and one for mail. It compares no
// pixels, and it is skipped unless the environment names a folder.
void TestPushSettingsPanel::screenshot()
{
    const QString folder = qEnvironmentVariable("VARNELLE_SHOTS_DIR");
    if (folder.isEmpty())
        QSKIP("VARNELLE_SHOTS_DIR names no folder for the picture");
    QVERIFY(QDir().mkpath(folder));
    WindowFixture fixture;
    HttpPushReceiver receiver;
    SettingsDialog &dialog = fixture.program->settingsDialog();
    PushSettingsPanel *panel = dialog.pushPanel();
    dialog.show();
    // Waits until the window is really on screen, so that the picture shows a dialog that has been
    // laid out.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    choose(panel->kindBox, PushSettings::Kind::Ntfy);
    panel->addressEdit->setText(receiver.url(QStringLiteral("/wangxiaoming-phone")));
    panel->secretEdit->setText(QStringLiteral("tk_example"));
    panel->hourlyBox->setChecked(true);
    QSignalSpy done(panel, &PushSettingsPanel::testDone);
    // A real test message is sent to the local receiver, so the first picture includes the result
    // text.
    panel->testButton->click();
    QVERIFY(done.wait(10000));
    // Fits the dialog to its present contents, the result text included, before it is grabbed.
    dialog.adjustSize();
    QVERIFY(dialog.grab().save(folder + QStringLiteral("/settings-dialog-push.png")));
    choose(panel->kindBox, PushSettings::Kind::Mail);
    panel->addressEdit->setText(QStringLiteral("wangxiaoming@example.com"));
    panel->serverEdit->setText(QStringLiteral("smtp.example.com"));
    panel->userEdit->setText(QStringLiteral("assistant@example.com"));
    // The result on show belongs to the ntfy message and would be misleading in the mail picture.
    panel->resultLabel->clear();
    dialog.adjustSize();
    QVERIFY(dialog.grab().save(folder + QStringLiteral("/settings-dialog-push-mail.png")));
    dialog.reject();
}

VARNELLE_WINDOW_TEST_MAIN(TestPushSettingsPanel)
#include "tst_pushsettingspanel.moc"
