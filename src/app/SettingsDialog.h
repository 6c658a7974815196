#pragma once

#include "base/AutostartEntry.h"

#include <QDialog>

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

    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    AutostartEntry m_entry;
};
