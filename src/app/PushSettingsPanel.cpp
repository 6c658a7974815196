#include "app/PushSettingsPanel.h"

#include "browser/LimitedField.h"
#include "store/PushStore.h"
#include "study/PushSender.h"
#include "study/PushTransport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString kStoredHint = QStringLiteral("已保存，不修改请留空");

// What may be stored from the fields, in characters. The fields never cut a text: a stored value
// is shown in full, and one over its limit is refused, saying so, when it would be written again.
constexpr int kAddressLimit = 8192;
constexpr int kMailFieldLimit = 1024;
constexpr int kSecretLimit = 4096;

} // namespace

PushSettingsPanel::PushSettingsPanel(PushStore &store, PushSender &sender, PushTransport &transport, QWidget *parent)
    : QGroupBox(QStringLiteral("消息推送"), parent)
    , kindBox(new QComboBox(this))
    , addressEdit(new QLineEdit(this))
    , mailToEdit(new QLineEdit(this))
    , serverEdit(new QLineEdit(this))
    , portBox(new QSpinBox(this))
    , securityBox(new QComboBox(this))
    , userEdit(new QLineEdit(this))
    , fromEdit(new QLineEdit(this))
    , secretEdit(new QLineEdit(this))
    , hourlyBox(new QCheckBox(QStringLiteral("每小时报告进度"), this))
    , testButton(new QPushButton(QStringLiteral("发送测试消息"), this))
    , resultLabel(new GrowingLabel(this))
    , m_store(store)
    , m_sender(sender)
    , m_transport(transport)
    , m_form(new QFormLayout)
    , m_serverRow(new QHBoxLayout)
{
    setObjectName(QStringLiteral("grp_push"));
    kindBox->setObjectName(QStringLiteral("cmb_pushkind"));
    kindBox->addItem(QStringLiteral("不推送"), int(PushSettings::Kind::Off));
    kindBox->addItem(QStringLiteral("ntfy 主题"), int(PushSettings::Kind::Ntfy));
    kindBox->addItem(QStringLiteral("Webhook"), int(PushSettings::Kind::Webhook));
    kindBox->addItem(QStringLiteral("电子邮件（SMTP）"), int(PushSettings::Kind::Mail));
    portBox->setRange(1, 65535);
    securityBox->addItem(QStringLiteral("STARTTLS"), int(PushSettings::MailSecurity::StartTls));
    securityBox->addItem(QStringLiteral("TLS"), int(PushSettings::MailSecurity::Tls));
    LimitedField::limit(addressEdit, kAddressLimit);
    LimitedField::limit(mailToEdit, kAddressLimit);
    LimitedField::limit(serverEdit, kMailFieldLimit);
    LimitedField::limit(userEdit, kMailFieldLimit);
    LimitedField::limit(fromEdit, kMailFieldLimit);
    LimitedField::limit(secretEdit, kSecretLimit);
    secretEdit->setEchoMode(QLineEdit::Password);
    secretEdit->setObjectName(QStringLiteral("edt_pushsecret"));
    testButton->setObjectName(QStringLiteral("Btn_pushtest"));
    resultLabel->setObjectName(QStringLiteral("lbl_pushresult"));
    mailToEdit->setObjectName(QStringLiteral("edt_pushmailto"));

    // One form for every row, so that all fields start at the same place; the mail's rows are
    // shown only while mail is chosen.
    m_form->addRow(QStringLiteral("推送方式："), kindBox);
    m_form->addRow(QStringLiteral("推送地址："), addressEdit);
    m_form->addRow(QStringLiteral("收件人邮箱："), mailToEdit);
    m_serverRow->addWidget(serverEdit, 1);
    m_serverRow->addWidget(portBox);
    m_serverRow->addWidget(securityBox);
    m_form->addRow(QStringLiteral("SMTP 服务器："), m_serverRow);
    m_form->addRow(QStringLiteral("登录帐号："), userEdit);
    m_form->addRow(QStringLiteral("发件人："), fromEdit);
    fromEdit->setPlaceholderText(QStringLiteral("留空则用登录帐号"));
    mailToEdit->setPlaceholderText(QStringLiteral("name@example.com"));
    m_form->addRow(QStringLiteral("密码/令牌："), secretEdit);
    auto *testRow = new QHBoxLayout;
    testRow->addWidget(testButton, 0, Qt::AlignTop);
    testRow->addWidget(resultLabel, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_form);
    layout->addWidget(hourlyBox);
    layout->addLayout(testRow);

    connect(kindBox, &QComboBox::currentIndexChanged, this, &PushSettingsPanel::kindChanged);
    connect(securityBox, &QComboBox::currentIndexChanged, this, [this] {
        // The usual port of each way, unless another one was typed.
        const bool tls = securityBox->currentData().toInt() == int(PushSettings::MailSecurity::Tls);
        if (portBox->value() == 587 || portBox->value() == 465)
            portBox->setValue(tls ? 465 : 587);
    });
    connect(testButton, &QPushButton::clicked, this, &PushSettingsPanel::sendTest);
    kindChanged();
}

void PushSettingsPanel::kindChanged()
{
    const auto kind = PushSettings::Kind(kindBox->currentData().toInt());
    const bool on = kind != PushSettings::Kind::Off;
    const bool mail = kind == PushSettings::Kind::Mail;
    m_form->setRowVisible(addressEdit, !mail);
    m_form->setRowVisible(mailToEdit, mail);
    m_form->setRowVisible(m_serverRow, mail);
    m_form->setRowVisible(userEdit, mail);
    m_form->setRowVisible(fromEdit, mail);
    addressEdit->setEnabled(on);
    secretEdit->setEnabled(on);
    hourlyBox->setEnabled(on);
    testButton->setEnabled(on && m_test.isNull());
    switch (kind) {
    case PushSettings::Kind::Ntfy:
        addressEdit->setPlaceholderText(QStringLiteral("https://ntfy.sh/主题名"));
        break;
    case PushSettings::Kind::Webhook:
        addressEdit->setPlaceholderText(QStringLiteral("https://example.com/webhook"));
        break;
    case PushSettings::Kind::Mail:
    case PushSettings::Kind::Off:
        addressEdit->setPlaceholderText(QString());
        break;
    }
}

void PushSettingsPanel::load()
{
    PushSettings settings;
    bool unreadable = false;
    if (!m_store.readPushSettings(settings, &unreadable))
        settings = m_sender.settings();
    m_storedSecret = settings.secret;
    kindBox->setCurrentIndex(std::max(0, kindBox->findData(int(settings.kind))));
    addressEdit->setText(settings.address);
    mailToEdit->setText(settings.mailTo);
    serverEdit->setText(settings.mailServer);
    // The box holds only ports that can be; a stored one outside them goes back as it was unless
    // another is set, and is refused where mail would use it.
    m_storedPort = settings.mailPort;
    portBox->setValue(settings.mailPort);
    m_shownPort = portBox->value();
    securityBox->setCurrentIndex(std::max(0, securityBox->findData(int(settings.mailSecurity))));
    userEdit->setText(settings.mailUser);
    fromEdit->setText(settings.mailFrom);
    secretEdit->clear();
    secretEdit->setPlaceholderText(unreadable ? QStringLiteral("已保存的密码无法读取，请重新输入")
                                              : (m_storedSecret.isEmpty() ? QString() : kStoredHint));
    hourlyBox->setChecked(settings.hourlyProgress);
    resultLabel->clear();
    kindChanged();
}

PushSettings PushSettingsPanel::entered() const
{
    PushSettings settings;
    settings.kind = PushSettings::Kind(kindBox->currentData().toInt());
    settings.address = addressEdit->text().trimmed();
    settings.mailTo = mailToEdit->text().trimmed();
    settings.mailServer = serverEdit->text().trimmed();
    settings.mailPort = portBox->value() == m_shownPort ? m_storedPort : portBox->value();
    settings.mailSecurity = PushSettings::MailSecurity(securityBox->currentData().toInt());
    settings.mailUser = userEdit->text().trimmed();
    settings.mailFrom = fromEdit->text().trimmed();
    settings.secret = secretEdit->text().isEmpty() ? m_storedSecret : secretEdit->text();
    settings.hourlyProgress = hourlyBox->isChecked();
    return settings;
}

QString PushSettingsPanel::lengthProblem(const PushSettings &settings) const
{
    // Only what the chosen way uses and shows: the rest is stored back as it was read.
    const bool mail = settings.kind == PushSettings::Kind::Mail;
    const struct {
        bool used;
        const QLineEdit *field;
        QString label;
        QString value;
    } fields[] = {
        {!mail, addressEdit, QStringLiteral("推送地址"), settings.address},
        {mail, mailToEdit, QStringLiteral("收件人邮箱"), settings.mailTo},
        {mail, serverEdit, QStringLiteral("SMTP 服务器"), settings.mailServer},
        {mail, userEdit, QStringLiteral("登录帐号"), settings.mailUser},
        {mail, fromEdit, QStringLiteral("发件人"), settings.mailFrom},
        // A secret nobody typed is the stored one, kept as it is.
        {true, secretEdit, QStringLiteral("密码/令牌"), secretEdit->text()},
    };
    for (const auto &check : fields) {
        if (!check.used)
            continue;
        if (QString why = LimitedField::problem(check.field, check.label, check.value); !why.isEmpty())
            return why;
    }
    return {};
}

QString PushSettingsPanel::problem() const
{
    const PushSettings settings = entered();
    if (settings.kind != PushSettings::Kind::Off) {
        if (QString why = lengthProblem(settings); !why.isEmpty())
            return why;
    }
    switch (settings.kind) {
    case PushSettings::Kind::Off:
        return {};
    case PushSettings::Kind::Ntfy:
    case PushSettings::Kind::Webhook: {
        const QUrl url(settings.address, QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty()
            || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
            return QStringLiteral("推送地址必须是以 https:// 或 http:// 开头的网址。");
        return {};
    }
    case PushSettings::Kind::Mail:
        if (!settings.mailTo.contains(QLatin1Char('@')))
            return QStringLiteral("请填写收件人邮箱。");
        if (settings.mailServer.isEmpty() || settings.mailUser.isEmpty())
            return QStringLiteral("请填写 SMTP 服务器和登录帐号。");
        if (settings.mailPort < portBox->minimum() || settings.mailPort > portBox->maximum())
            return QStringLiteral("SMTP 端口 %1 无效：端口必须在 %2 到 %3 之间。")
                .arg(settings.mailPort)
                .arg(portBox->minimum())
                .arg(portBox->maximum());
        return {};
    }
    return {};
}

bool PushSettingsPanel::save(QString &error)
{
    error = problem();
    if (!error.isEmpty())
        return false;
    // A refused or failed save returns before the secret in memory and the sender's settings are
    // touched, so the sender goes on with what it had.
    const PushSettings settings = entered();
    // Nothing typed: the stored secret stays as the store has it, never written again from memory.
    if (!m_store.savePushSettings(settings, secretEdit->text().isEmpty())) {
        error = QStringLiteral("无法保存推送设置：数据库不能写入。");
        return false;
    }
    m_storedSecret = settings.secret;
    m_sender.setSettings(settings);
    return true;
}

void PushSettingsPanel::sendTest()
{
    if (const QString why = problem(); !why.isEmpty()) {
        resultLabel->setText(why);
        Q_EMIT testDone(false);
        return;
    }
    PushMessage message;
    message.event = QStringLiteral("test");
    message.title = QStringLiteral("挂机助手测试消息");
    message.text = QStringLiteral("这是一条测试消息：挂机助手可以把需要您处理的情况和挂机结果发送到这里。");
    message.time = QDateTime::currentDateTime();
    testButton->setEnabled(false);
    resultLabel->setText(QStringLiteral("正在发送……"));
    m_test = m_transport.send(entered(), message);
    connect(m_test, &PushJob::finished, this, [this](PushJob::Failure failure, const QString &detail) {
        const bool sent = failure == PushJob::Failure::None;
        resultLabel->setText(sent ? QStringLiteral("测试消息已发送，请查看手机或邮箱。")
                                  : QStringLiteral("发送失败：") + PushSender::failureText(failure, detail));
        m_test.clear();
        testButton->setEnabled(kindBox->currentData().toInt() != int(PushSettings::Kind::Off));
        Q_EMIT testDone(sent);
    });
}
