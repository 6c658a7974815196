#pragma once

#include "app/GrowingLabel.h"
#include "store/PushSettings.h"

#include <QGroupBox>
#include <QPointer>

class PushJob;
class PushSender;
class PushStore;
class PushTransport;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;

// The push part of "设置": where messages for the person go (an ntfy topic, a webhook, or a mail
// through an SMTP server) and whether the progress is reported every hour. The stored password or
// token is never shown: its field stays empty, and left empty it keeps what is stored.
// "发送测试消息" sends what the fields say now, saved or not, and tells the result underneath.
class PushSettingsPanel : public QGroupBox
{
    Q_OBJECT
public:
    PushSettingsPanel(PushStore &store, PushSender &sender, PushTransport &transport, QWidget *parent = nullptr);

    // The stored settings into the fields.
    void load();
    // The fields into the store and the queue; false with the reason when they are not complete
    // or the store cannot be written.
    bool save(QString &error);
    // What the fields say, with the stored secret where none is typed.
    PushSettings entered() const;
    // Why the fields cannot be used as they are; empty when they can.
    QString problem() const;

    QComboBox *const kindBox;
    // The ntfy topic's or the webhook's address.
    QLineEdit *const addressEdit;
    // The mail's recipient.
    QLineEdit *const mailToEdit;
    QLineEdit *const serverEdit;
    QSpinBox *const portBox;
    QComboBox *const securityBox;
    QLineEdit *const userEdit;
    QLineEdit *const fromEdit;
    QLineEdit *const secretEdit;
    QCheckBox *const hourlyBox;
    QPushButton *const testButton;
    GrowingLabel *const resultLabel;

Q_SIGNALS:
    // The test message's result is on the panel.
    void testDone(bool sent);

private:
    void kindChanged();
    // Why a field the chosen way uses holds more than may be stored from it; empty when none does.
    QString lengthProblem(const PushSettings &settings) const;
    void sendTest();

    PushStore &m_store;
    PushSender &m_sender;
    PushTransport &m_transport;
    QFormLayout *m_form;
    QHBoxLayout *m_serverRow;
    QString m_storedSecret;
    // The port as stored and as the box could show it, when they differ.
    int m_storedPort = 587;
    int m_shownPort = 587;
    QPointer<PushJob> m_test;
};
