#include "app/SettingsDialog.h"

#include "app/ProgramIcon.h"
#include "app/PushSettingsPanel.h"
#include "browser/MessageBoxes.h"
#include "browser/QtWindowSystem.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SettingsDialog::SettingsDialog(const QString &autostartFolder, const QString &executable, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , autostartBox(new QCheckBox(QStringLiteral("登录系统后自动启动"), this))
    , okButton(new QPushButton(QStringLiteral("确定"), this))
    , cancelButton(new QPushButton(QStringLiteral("取消"), this))
    , m_entry(autostartFolder, executable)
{
    setObjectName(QStringLiteral("frm_settings"));
    // The person who opened it answers it; the watch over unanswered boxes leaves it alone.
    QtWindowSystem::markProgramDialog(this);
    setWindowTitle(QStringLiteral("设置"));
    setWindowIcon(ProgramIcon::icon());
    autostartBox->setObjectName(QStringLiteral("chk_autostart"));
    okButton->setObjectName(QStringLiteral("Btn_ok"));
    okButton->setDefault(true);
    cancelButton->setObjectName(QStringLiteral("Btn_cancel"));
    // Plain buttons without the style's icons, as the program's other dialogs have them.
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(okButton, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancelButton, QDialogButtonBox::RejectRole);

    auto *hint = new QLabel(QStringLiteral("登录桌面后自动打开挂机助手，无需手动启动。"), this);
    hint->setWordWrap(true);
    QPalette muted = hint->palette();
    muted.setColor(QPalette::WindowText, muted.color(QPalette::PlaceholderText));
    hint->setPalette(muted);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addWidget(autostartBox);
    layout->addSpacing(2);
    layout->addWidget(hint);
    layout->addSpacing(14);
    layout->addStretch(1);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &SettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SettingsDialog::reject);
    setMinimumWidth(320);
}

QString SettingsDialog::failureText(const QString &path, const QString &error)
{
    return QStringLiteral("无法保存自动启动设置。\n\n文件：%1\n原因：%2").arg(QDir::toNativeSeparators(path), error);
}

void SettingsDialog::showEvent(QShowEvent *event)
{
    // The entry may have been added or removed outside the program since the last opening.
    autostartBox->setChecked(m_entry.exists());
    if (m_push)
        m_push->load();
    QDialog::showEvent(event);
}

void SettingsDialog::setPushPanel(PushSettingsPanel *panel)
{
    m_push = panel;
    panel->setParent(this);
    auto *box = static_cast<QVBoxLayout *>(layout());
    // Below the autostart hint's spacing, above the stretch and the buttons.
    box->insertWidget(box->count() - 2, panel);
    box->insertSpacing(box->count() - 2, 10);
    setMinimumWidth(460);
}

void SettingsDialog::accept()
{
    QString error;
    if (m_push && !m_push->save(error)) {
        MessageBoxes::error(this, error);
        return;
    }
    // Ticked, the entry is written again, so that it names the program where it is now.
    if (!m_entry.setEnabled(autostartBox->isChecked(), &error)) {
        MessageBoxes::error(this, failureText(m_entry.filePath(), error));
        autostartBox->setChecked(m_entry.exists());
        return;
    }
    QDialog::accept();
}
