#include "app/HandOffNotice.h"

#include "app/TrayIcon.h"
#include "study/HandOff.h"

#include <QApplication>
#include <QWidget>

HandOffNotice::HandOffNotice(HandOff &handOff, TrayIcon &tray, QWidget *window)
    : QObject(window)
    , m_tray(tray)
    , m_window(window)
{
    connect(&handOff, &HandOff::handedOff, this, [this](HandOff::Cause, const QString &text) { tell(text); });
}

void HandOffNotice::tell(const QString &text)
{
    m_tray.notify(title(), text);
    // Until the window is brought forward; a window hidden to the tray has nothing to flash, and
    // the tray's warning speaks for it.
    QApplication::alert(m_window);
    Q_EMIT attentionRequested();
}
