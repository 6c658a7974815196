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
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

class TestPushSettingsPanel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { MessageBoxes::clearTestState(); }
    void cleanup() { MessageBoxes::clearTestState(); }
    void okStoresTheSettingsWithTheSecretProtected();
    void unusableSettingsAreRefused_data();
    void unusableSettingsAreRefused();
    void overLongValueRefused_data();
    void overLongValueRefused();
    void longStoredValueKeptOnOpenAndConfirm_data();
    void longStoredValueKeptOnOpenAndConfirm();
    void storedPortOutsideTheBoxKept_data();
    void storedPortOutsideTheBoxKept();
    void testMessageShowsItsResult();
    void eachWayShowsItsOwnAddress();
    void longResultLeavesTheRowsWhole();
    void screenshot();
};

namespace {

// Picks the entry by the kind kept as its item data, so the order of the list may change. A kind
// that is not in the list gives index -1, which leaves the box with no selection.
void choose(QComboBox *box, PushSettings::Kind kind)
{
    box->setCurrentIndex(box->findData(int(kind)));
}

// A redirect to a far host: a failure whose text wraps to three lines in the dialog.
const QByteArray kFarLocation
    = QByteArrayLiteral("https://push-gateway-of-the-varnelle-assistant.example.com:8443/hook");

// Every field the person can see and where it starts within the panel.
QList<QWidget *> shownFields(PushSettingsPanel *panel)
{
    QList<QWidget *> fields;
    for (QWidget *field :
        std::initializer_list<QWidget *> {panel->kindBox, panel->addressEdit, panel->mailToEdit, panel->serverEdit,
            panel->portBox, panel->securityBox, panel->userEdit, panel->fromEdit, panel->secretEdit}) {
        if (field->isVisible())
            fields << field;
    }
    return fields;
}

// Why the shown rows are not whole: a field less tall than it asks to be, or a row whose field
// starts elsewhere than the others; empty when they are whole.
QString rowsProblem(PushSettingsPanel *panel)
{
    const QList<QWidget *> fields = shownFields(panel);
    if (fields.size() < 3)
        return QStringLiteral("only %1 fields shown").arg(fields.size());
    const int column = panel->kindBox->mapTo(panel, QPoint()).x();
    for (QWidget *field : fields) {
        if (field->height() < field->sizeHint().height())
            return QStringLiteral("%1: %2 px of %3")
                .arg(field->objectName().isEmpty() ? QLatin1String(field->metaObject()->className())
                                                   : field->objectName())
                .arg(field->height())
                .arg(field->sizeHint().height());
        const int x = field->mapTo(panel, QPoint()).x();
        if (field != panel->portBox && field != panel->securityBox && x != column)
            return QStringLiteral("%1 starts at %2, not %3").arg(field->objectName()).arg(x).arg(column);
    }
    // The whole result within the panel.
    QLabel *result = panel->resultLabel;
    const int needed = result->heightForWidth(result->width());
    if (result->height() < needed || result->geometry().bottom() > panel->contentsRect().bottom())
        return QStringLiteral("the result: %1 px of %2, ends at %3 in %4")
            .arg(result->height())
            .arg(needed)
            .arg(result->geometry().bottom())
            .arg(panel->contentsRect().bottom());
    return {};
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
    (kind == int(PushSettings::Kind::Mail) ? panel->mailToEdit : panel->addressEdit)->setText(address);
    panel->serverEdit->setText(server);
    panel->userEdit->setText(user);
    MessageBoxes::setNextAnswer(QMessageBox::Ok);
    dialog.okButton->click();
    QVERIFY(dialog.isVisible());
    QCOMPARE(MessageBoxes::shown().size(), 1);
    QCOMPARE(MessageBoxes::shown().at(0).text, told);
    PushSettings stored;
    QVERIFY(fixture.dbase.push().readPushSettings(stored));
    QCOMPARE(stored.kind, PushSettings::Kind::Off);
    dialog.reject();
}

void TestPushSettingsPanel::overLongValueRefused_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("told"); // empty: stored as typed
    const auto over = [](const char *label, int limit) {
        return QStringLiteral("%1太长：最多 %2 个字符，现在有 %3 个字符。请改短后再保存。")
            .arg(QString::fromUtf8(label))
            .arg(limit)
            .arg(limit + 1);
    };
    const int ntfy = int(PushSettings::Kind::Ntfy);
    const int mail = int(PushSettings::Kind::Mail);
    QTest::newRow("address at the limit") << ntfy << QStringLiteral("address") << 8192 << QString();
    QTest::newRow("address") << ntfy << QStringLiteral("address") << 8193 << over("推送地址", 8192);
    QTest::newRow("mail recipient") << mail << QStringLiteral("mailTo") << 8193 << over("收件人邮箱", 8192);
    QTest::newRow("token") << ntfy << QStringLiteral("secret") << 4097 << over("密码/令牌", 4096);
    QTest::newRow("mail server") << mail << QStringLiteral("server") << 1025 << over("SMTP 服务器", 1024);
    QTest::newRow("mail sender") << mail << QStringLiteral("from") << 1025 << over("发件人", 1024);
}

// A value longer than what may be stored from its field is refused with a box naming the field,
// whatever the field could hold, and nothing is stored; one at the limit is stored whole.
void TestPushSettingsPanel::overLongValueRefused()
{
    QFETCH(int, kind);
    QFETCH(QString, field);
    QFETCH(int, length);
    QFETCH(QString, told);
    WindowFixture fixture;
    SettingsDialog &dialog = fixture.program->settingsDialog();
    PushSettingsPanel *panel = dialog.pushPanel();
    dialog.show();
    choose(panel->kindBox, PushSettings::Kind(kind));
    const bool mail = kind == int(PushSettings::Kind::Mail);
    (mail ? panel->mailToEdit : panel->addressEdit)
        ->setText(mail ? QStringLiteral("me@example.org") : QStringLiteral("https://ntfy.example.org/t"));
    panel->serverEdit->setText(QStringLiteral("smtp.example.org"));
    panel->userEdit->setText(QStringLiteral("me"));
    const QHash<QString, QLineEdit *> fields {{QStringLiteral("address"), panel->addressEdit},
        {QStringLiteral("mailTo"), panel->mailToEdit}, {QStringLiteral("secret"), panel->secretEdit},
        {QStringLiteral("server"), panel->serverEdit}, {QStringLiteral("from"), panel->fromEdit}};
    QLineEdit *edit = fields.value(field);
    QVERIFY(edit);
    const QString start = edit->text();
    const QString text = start + QString(length - start.size(), QLatin1Char('a'));
    edit->setText(text);
    QCOMPARE(edit->text(), text);
    MessageBoxes::setNextAnswer(QMessageBox::Ok);
    dialog.okButton->click();
    PushSettings stored;
    QVERIFY(fixture.dbase.push().readPushSettings(stored));
    if (!told.isEmpty()) {
        QVERIFY(dialog.isVisible());
        QCOMPARE(MessageBoxes::shown().size(), 1);
        QCOMPARE(MessageBoxes::shown().at(0).text, told);
        QCOMPARE(stored.kind, PushSettings::Kind::Off);
        QCOMPARE(edit->text(), text);
        dialog.reject();
        return;
    }
    QVERIFY(!dialog.isVisible());
    QVERIFY(MessageBoxes::shown().isEmpty());
    QCOMPARE(stored.address, text);
}

void TestPushSettingsPanel::longStoredValueKeptOnOpenAndConfirm_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("refused");
    QTest::newRow("webhook") << int(PushSettings::Kind::Webhook) << true;
    QTest::newRow("mail") << int(PushSettings::Kind::Mail) << true;
    // Push off: the address is neither used nor shown, and goes back as it was.
    QTest::newRow("off") << int(PushSettings::Kind::Off) << false;
}

// An address longer than the field's old 32,767 characters, stored by another program or by hand:
// "设置" opened and confirmed without touching anything never shortens it. Where push uses it,
// the box says it is too long and nothing is written; where it does not, it is written back whole.
void TestPushSettingsPanel::longStoredValueKeptOnOpenAndConfirm()
{
    QFETCH(int, kind);
    QFETCH(bool, refused);
    WindowFixture fixture;
    PushSettings settings;
    settings.kind = PushSettings::Kind(kind);
    const bool mail = kind == int(PushSettings::Kind::Mail);
    (mail ? settings.mailTo : settings.address) = mail
        ? QString(40000, QLatin1Char('m')) + QStringLiteral("@example.org")
        : QStringLiteral("https://example.org/hook/") + QString(40000, QLatin1Char('h'));
    settings.mailServer = QStringLiteral("smtp.example.org");
    settings.mailUser = QStringLiteral("me");
    QVERIFY(fixture.dbase.push().savePushSettings(settings));
    PushSettings before;
    QVERIFY(fixture.dbase.push().readPushSettings(before));
    QCOMPARE(before.target(), settings.target());

    SettingsDialog &dialog = fixture.program->settingsDialog();
    PushSettingsPanel *panel = dialog.pushPanel();
    dialog.show();
    QCOMPARE((mail ? panel->mailToEdit : panel->addressEdit)->text(), settings.target());
    MessageBoxes::setNextAnswer(QMessageBox::Ok);
    dialog.okButton->click();
    PushSettings after;
    QVERIFY(fixture.dbase.push().readPushSettings(after));
    QCOMPARE(after.target().size(), settings.target().size());
    QCOMPARE(after, before);
    QCOMPARE(dialog.isVisible(), refused);
    if (refused) {
        QCOMPARE(MessageBoxes::shown().size(), 1);
        const QString label = mail ? QStringLiteral("收件人邮箱") : QStringLiteral("推送地址");
        QCOMPARE(MessageBoxes::shown().at(0).text,
            QStringLiteral("%1太长：最多 8192 个字符，现在有 %2 个字符。请改短后再保存。")
                .arg(label)
                .arg(settings.target().size()));
        dialog.reject();
    } else {
        QVERIFY(MessageBoxes::shown().isEmpty());
    }
}

void TestPushSettingsPanel::storedPortOutsideTheBoxKept_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("told"); // empty: confirmed, the port written back as it was
    QTest::newRow("mail, port 0") << int(PushSettings::Kind::Mail) << 0
                                  << QStringLiteral("SMTP 端口 0 无效：端口必须在 1 到 65535 之间。");
    QTest::newRow("mail, port 70000") << int(PushSettings::Kind::Mail) << 70000
                                      << QStringLiteral("SMTP 端口 70000 无效：端口必须在 1 到 65535 之间。");
    QTest::newRow("webhook, port 70000") << int(PushSettings::Kind::Webhook) << 70000 << QString();
}

// A stored port the box cannot hold is not turned into the nearest one it can: where mail uses it,
// confirming says it is wrong; where it is not used, it is written back as it was.
void TestPushSettingsPanel::storedPortOutsideTheBoxKept()
{
    QFETCH(int, kind);
    QFETCH(int, port);
    QFETCH(QString, told);
    WindowFixture fixture;
    PushSettings settings;
    settings.kind = PushSettings::Kind(kind);
    settings.mailTo = QStringLiteral("me@example.org");
    settings.address = QStringLiteral("https://example.org/hook");
    settings.mailServer = QStringLiteral("smtp.example.org");
    settings.mailUser = QStringLiteral("me");
    settings.mailPort = port;
    QVERIFY(fixture.dbase.push().savePushSettings(settings));
    SettingsDialog &dialog = fixture.program->settingsDialog();
    dialog.show();
    MessageBoxes::setNextAnswer(QMessageBox::Ok);
    dialog.okButton->click();
    PushSettings after;
    QVERIFY(fixture.dbase.push().readPushSettings(after));
    QCOMPARE(after.mailPort, port);
    QCOMPARE(dialog.isVisible(), !told.isEmpty());
    if (told.isEmpty()) {
        QVERIFY(MessageBoxes::shown().isEmpty());
        return;
    }
    QCOMPARE(MessageBoxes::shown().size(), 1);
    QCOMPARE(MessageBoxes::shown().at(0).text, told);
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
    QSignalSpy done(panel, &PushSettingsPanel::testDone);

    // Sent as the fields say, before OK: nothing is stored by the test.
    panel->testButton->click();
    QVERIFY(!panel->testButton->isEnabled());
    QVERIFY(done.wait(10000));
    QCOMPARE(done.at(0).at(0).toBool(), true);
    QCOMPARE(panel->resultLabel->text(), QStringLiteral("测试消息已发送，请查看手机或邮箱。"));
    QVERIFY(panel->testButton->isEnabled());
    QCOMPARE(receiver.received.size(), 1);
    QCOMPARE(receiver.received.at(0).json()[QStringLiteral("event")].toString(), QStringLiteral("test"));
    PushSettings stored;
    QVERIFY(fixture.dbase.push().readPushSettings(stored));
    QCOMPARE(stored.kind, PushSettings::Kind::Off);

    receiver.status = 403;
    panel->testButton->click();
    QVERIFY(done.wait(10000));
    QCOMPARE(done.at(1).at(0).toBool(), false);
    QCOMPARE(panel->resultLabel->text(), QStringLiteral("发送失败：推送服务器拒绝了消息（HTTP 403）。"));
    dialog.reject();
}

// The mail has its own recipient, apart from the ntfy topic's or webhook's address: choosing
// another way never offers the address of the one before, and both are stored.
void TestPushSettingsPanel::eachWayShowsItsOwnAddress()
{
    WindowFixture fixture;
    SettingsDialog &dialog = fixture.program->settingsDialog();
    PushSettingsPanel *panel = dialog.pushPanel();
    dialog.show();
    const QString hook = QStringLiteral("https://example.org/hook");
    const QString phone = QStringLiteral("wangxiaoming@example.com");
    choose(panel->kindBox, PushSettings::Kind::Webhook);
    QVERIFY(panel->addressEdit->isVisible());
    QVERIFY(!panel->mailToEdit->isVisible());
    panel->addressEdit->setText(hook);

    choose(panel->kindBox, PushSettings::Kind::Mail);
    QVERIFY(!panel->addressEdit->isVisible());
    QVERIFY(panel->mailToEdit->isVisible());
    QVERIFY(panel->mailToEdit->text().isEmpty());
    auto *form = qobject_cast<QFormLayout *>(panel->layout()->itemAt(0)->layout());
    QVERIFY(form);
    auto *label = qobject_cast<QLabel *>(form->labelForField(panel->mailToEdit));
    QVERIFY(label && label->isVisible());
    QCOMPARE(label->text(), QStringLiteral("收件人邮箱："));
    panel->mailToEdit->setText(phone);
    panel->serverEdit->setText(QStringLiteral("smtp.example.com"));
    panel->userEdit->setText(QStringLiteral("assistant@example.com"));
    dialog.okButton->click();
    QVERIFY(!dialog.isVisible());
    PushSettings stored;
    QVERIFY(fixture.dbase.push().readPushSettings(stored));
    QCOMPARE(stored.kind, PushSettings::Kind::Mail);
    QCOMPARE(stored.mailTo, phone);
    QCOMPARE(stored.address, hook);
    QCOMPARE(fixture.automation->pushSender()->settings().target(), phone);

    // Opened again and turned back to the webhook: its own address, not the recipient.
    dialog.show();
    QCOMPARE(panel->mailToEdit->text(), phone);
    choose(panel->kindBox, PushSettings::Kind::Webhook);
    QCOMPARE(panel->addressEdit->text(), hook);
    dialog.reject();
}

// A test result of three lines makes the dialog taller; the rows above keep their height and
// their column, also when the dialog is made as small as it goes.
void TestPushSettingsPanel::longResultLeavesTheRowsWhole()
{
    WindowFixture fixture;
    HttpPushReceiver receiver;
    receiver.status = 307;
    receiver.location = kFarLocation;
    SettingsDialog &dialog = fixture.program->settingsDialog();
    PushSettingsPanel *panel = dialog.pushPanel();
    for (const auto kind : {PushSettings::Kind::Webhook, PushSettings::Kind::Mail}) {
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        choose(panel->kindBox, kind);
        panel->addressEdit->setText(receiver.url(QStringLiteral("/hook")));
        panel->mailToEdit->setText(QStringLiteral("wangxiaoming@example.com"));
        // Nothing listens at the mail server's port.
        panel->serverEdit->setText(QStringLiteral("127.0.0.1"));
        panel->portBox->setValue(freePort());
        panel->userEdit->setText(QStringLiteral("assistant@example.com"));
        // The rows as the layout sets them now, before the result comes.
        dialog.layout()->activate();
        const int before = dialog.height();
        QSignalSpy done(panel, &PushSettingsPanel::testDone);
        panel->testButton->click();
        QVERIFY2(done.count() == 1 || done.wait(15000), qPrintable(panel->resultLabel->text()));
        const QString told = kind == PushSettings::Kind::Webhook
            ? QStringLiteral("发送失败：推送服务器拒绝了消息（服务器要求转到别的地址（")
            : QStringLiteral("发送失败：无法连接推送服务器（");
        QVERIFY2(panel->resultLabel->text().startsWith(told), qPrintable(panel->resultLabel->text()));
        const int lines = kind == PushSettings::Kind::Webhook ? 3 : 2;
        QTRY_VERIFY(panel->resultLabel->height() >= lines * panel->resultLabel->fontMetrics().lineSpacing());
        QTRY_COMPARE(rowsProblem(panel), QString());
        QVERIFY(dialog.height() >= before);
        dialog.resize(dialog.width(), 50);
        QCoreApplication::sendPostedEvents();
        dialog.layout()->activate();
        QCOMPARE(rowsProblem(panel), QString());
        QVERIFY(panel->resultLabel->height() >= lines * panel->resultLabel->fontMetrics().lineSpacing());
        dialog.reject();
    }
}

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
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    choose(panel->kindBox, PushSettings::Kind::Ntfy);
    panel->addressEdit->setText(receiver.url(QStringLiteral("/wangxiaoming-phone")));
    panel->secretEdit->setText(QStringLiteral("tk_example"));
    panel->hourlyBox->setChecked(true);
    QSignalSpy done(panel, &PushSettingsPanel::testDone);
    panel->testButton->click();
    QVERIFY(done.wait(10000));
    dialog.adjustSize();
    QVERIFY(dialog.grab().save(folder + QStringLiteral("/settings-dialog-push.png")));
    receiver.status = 307;
    receiver.location = kFarLocation;
    panel->testButton->click();
    QVERIFY(done.wait(10000));
    QTRY_COMPARE(rowsProblem(panel), QString());
    QVERIFY(dialog.grab().save(folder + QStringLiteral("/settings-dialog-push-long-result.png")));
    // Mail to a server nobody listens at, told in the program's words with the library's after.
    choose(panel->kindBox, PushSettings::Kind::Mail);
    panel->mailToEdit->setText(QStringLiteral("wangxiaoming@example.com"));
    panel->serverEdit->setText(QStringLiteral("127.0.0.1"));
    panel->portBox->setValue(freePort());
    panel->userEdit->setText(QStringLiteral("assistant@example.com"));
    panel->testButton->click();
    QVERIFY(done.wait(15000));
    QTRY_COMPARE(rowsProblem(panel), QString());
    QVERIFY(dialog.grab().save(folder + QStringLiteral("/settings-dialog-push-mail.png")));
    dialog.reject();
}

VARNELLE_WINDOW_TEST_MAIN(TestPushSettingsPanel)
#include "tst_pushsettingspanel.moc"
