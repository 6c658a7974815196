#pragma once

#include "browser/WindowSystem.h"

#include <QObject>
#include <QString>

class QTimer;
struct Timings;

// The key of the search for a control among the descendants of a window: a piece of its class name
// and a piece of its text.
struct ControlInfor {
    QString ClassName;
    QString ControlName;
};

// Answers the boxes that pages raise over the main window, so that a click in a page never holds
// the automation up. Owns QDTimer, which runs from start-up to the end of the program. Each tick
// presses the affirmative button of every box the main window owns; nothing else is touched, and
// nothing is kept from one tick to the next.
class DialogDismissal : public QObject
{
    Q_OBJECT
public:
    DialogDismissal(const Timings &timings, WindowSystem &windows, WindowSystem::Handle mainWindow,
                    QObject *parent = nullptr);

    QTimer *timer() const { return m_QDTimer; }

    // The tick: visits every top-level window with DismissEnumProc.
    void QDTimerTimer();

    // One top-level window of the tick: when mainHandle owns it, presses its "是(&Y)", then its
    // "确定", then the leave-page button inside its content area, each step asking for the owner
    // again. Always answers true: the tick goes on with the next window.
    bool DismissEnumProc(WindowSystem::Handle window, WindowSystem::Handle mainHandle);

    // The first descendant of parent, in the window system's order, whose class name contains
    // className and whose text contains controlName, ignoring the case of a to z; None when there
    // is none.
    WindowSystem::Handle FindChildWindow(WindowSystem::Handle parent, const QString &className,
                                         const QString &controlName);

    // The test FindChildWindow applies to each descendant: false when window matches the key (the
    // search ends there), true otherwise.
    bool ChildMatchProc(WindowSystem::Handle window, const ControlInfor &key) const;

    // The longest class name and text that a search reads from a window; the rest is not seen.
    static constexpr qsizetype kTextLimit = 260;

Q_SIGNALS:
    // A tick has run to its end (tests wait on it instead of sleeping).
    void tickDone();

private:
    // Presses the direct child of box with the whole class and text, if there is one.
    void pressChild(WindowSystem::Handle box, const QString &className, const QString &text);

    WindowSystem &m_windows;
    WindowSystem::Handle m_mainWindow;
    QTimer *m_QDTimer;
};
