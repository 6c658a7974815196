#pragma once

#include "browser/WindowSystem.h"

#include <QObject>

class QTimer;
struct Timings;

// Answers the boxes that pages raise over the main window, so that a click in a page never holds
// the automation up. Owns QDTimer, which runs from start-up to the end of the program.
class DialogDismissal : public QObject
{
    Q_OBJECT
public:
    DialogDismissal(const Timings &timings, WindowSystem &windows, WindowSystem::Handle mainWindow,
                    QObject *parent = nullptr);

    QTimer *timer() const { return m_QDTimer; }

    void QDTimerTimer();

Q_SIGNALS:
    // A tick has run to its end (tests wait on it instead of sleeping).
    void tickDone();

private:
    WindowSystem &m_windows;
    WindowSystem::Handle m_mainWindow;
    QTimer *m_QDTimer;
};
