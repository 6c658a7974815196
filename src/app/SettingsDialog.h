#pragma once

#include "base/AutostartEntry.h"

#include <QDialog>

class PushSettingsPanel;
class QCheckBox;
class QPushButton;

// "设置": whether the program starts when the user logs in to the desktop. The box shows whether
// the autostart entry is there each time the dialog opens; OK writes or removes it, and a failure
// is told in a box while the dialog stays open.
class SettingsDialog : public QDialog
{
    Q_OBJECT
public:
    // autostartFolder: where the entry goes (see AutostartEntry); executable: what it starts.
    SettingsDialog(const QString &autostartFolder, const QString &executable, QWidget *parent = nullptr);

    const AutostartEntry &autostartEntry() const { return m_entry; }

    // What the box says when the entry could not be written or removed.
    static QString failureText(const QString &path, const QString &error);

    QCheckBox *const autostartBox;
    QPushButton *const okButton;
    QPushButton *const cancelButton;

    // The push settings, put in above the buttons; the dialog loads them at each opening and OK
    // saves them. The dialog owns the panel from then on.
    void setPushPanel(PushSettingsPanel *panel);
    PushSettingsPanel *pushPanel() const { return m_push; }

    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    AutostartEntry m_entry;
    PushSettingsPanel *m_push = nullptr;
};
