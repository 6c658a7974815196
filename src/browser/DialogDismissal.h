#pragma once

#include "browser/WindowSystem.h"

#include <QObject>

class PageDialog;
class QTimer;
struct Timings;

// Answers the boxes that pages raise over the main window, so that a click in a page never holds
// the automation up. Owns QDTimer, which runs from start-up to the end of the program. Each tick
// answers every open page box that the main window owns with the button that goes on (OK, or
// leave for the leave-page question), in the order the boxes opened. It finds them where their
// pages keep them; the program's own dialogs and message boxes, hidden boxes and boxes of other
// windows are never touched, and nothing is kept from one tick to the next.
class DialogDismissal : public QObject
{
    Q_OBJECT
public:
    DialogDismissal(const Timings &timings, WindowSystem &windows, WindowSystem::Handle mainWindow,
                    QObject *parent = nullptr);

    QTimer *timer() const { return m_QDTimer; }

    // The tick: answers the open page boxes with DismissEnumProc.
    void QDTimerTimer();

    // One page box of the tick: answered "yes" when it is shown and mainHandle owns it. Always
    // true: the tick goes on with the next box.
    bool DismissEnumProc(PageDialog *box, WindowSystem::Handle mainHandle);

Q_SIGNALS:
    // A tick has run to its end (tests wait on it instead of sleeping).
    void tickDone();

private:
    WindowSystem &m_windows;
    WindowSystem::Handle m_mainWindow;
    QTimer *m_QDTimer;
};
