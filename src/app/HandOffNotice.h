#pragma once

#include <QObject>

class HandOff;
class QWidget;
class TrayIcon;

// Brings every hand-off to the person at the computer: a warning from the tray icon with the
// cause's text, when the desktop has a notification area, and the main window asking for
// attention in every case. The status line is left alone: what the automation wrote there stays.
class HandOffNotice : public QObject
{
    Q_OBJECT
public:
    HandOffNotice(HandOff &handOff, TrayIcon &tray, QWidget *window);

    static QString title() { return QStringLiteral("挂机助手需要您处理"); }

Q_SIGNALS:
    // The window has asked the desktop for attention (the desktop decides how to show it).
    void attentionRequested();

private:
    void tell(const QString &text);

    TrayIcon &m_tray;
    QWidget *m_window;
};
