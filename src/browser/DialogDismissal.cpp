#include "browser/DialogDismissal.h"

#include "base/NamedTimer.h"
#include "base/Timings.h"

namespace {

// The buttons a Simplified-Chinese desktop gives its boxes, mnemonic markers included.
const QString kYesText = QStringLiteral("是(&Y)");
const QString kOkText = QStringLiteral("确定");
const QString kLeavePageText = QStringLiteral("离开此页(&L)");
const QString kButtonClass = QStringLiteral("Button");
// The content area of a task dialog, where the leave-page question keeps its buttons.
const QString kContentClass = QStringLiteral("DirectUIHWND");

// Upper case for the letters a to z only; every other character stays as it is, so that no
// language's own case rules make two different texts equal.
QString upperAsciiLetters(QString text)
{
    for (QChar &c : text) {
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z')
            c = QChar(char16_t(u - (u'a' - u'A')));
    }
    return text;
}

} // namespace

DialogDismissal::DialogDismissal(const Timings &timings, WindowSystem &windows, WindowSystem::Handle mainWindow,
                                 QObject *parent)
    : QObject(parent)
    , m_windows(windows)
    , m_mainWindow(mainWindow)
    , m_QDTimer(makeNamedTimer(this, "QDTimer", timings.dialogTimer))
{
    connect(m_QDTimer, &QTimer::timeout, this, &DialogDismissal::QDTimerTimer);
}

void DialogDismissal::QDTimerTimer()
{
    // The list is taken once; a window that goes while the tick presses another one is still
    // visited, harmlessly: a gone window has no owner and no children.
    const QList<WindowSystem::Handle> windows = m_windows.topLevelWindows();
    for (const WindowSystem::Handle window : windows) {
        if (!DismissEnumProc(window, m_mainWindow))
            break;
    }
    Q_EMIT tickDone();
}

bool DialogDismissal::DismissEnumProc(WindowSystem::Handle window, WindowSystem::Handle mainHandle)
{
    // Without a main window nothing is owned by it; an unowned window must not count as its own.
    if (mainHandle == WindowSystem::None)
        return true;
    // Every step asks for the owner again: a press may have closed or moved the box.
    if (m_windows.owner(window) == mainHandle)
        pressChild(window, kButtonClass, kYesText);
    if (m_windows.owner(window) == mainHandle)
        pressChild(window, kButtonClass, kOkText);
    if (m_windows.owner(window) == mainHandle) {
        const WindowSystem::Handle content = m_windows.findChild(window, kContentClass, QString());
        if (content != WindowSystem::None) {
            const WindowSystem::Handle leave = FindChildWindow(content, kButtonClass, kLeavePageText);
            if (leave != WindowSystem::None)
                m_windows.press(leave);
        }
    }
    return true;
}

WindowSystem::Handle DialogDismissal::FindChildWindow(WindowSystem::Handle parent, const QString &className,
                                                      const QString &controlName)
{
    WindowSystem::Handle result = WindowSystem::None;
    const ControlInfor key{className, controlName};
    const QList<WindowSystem::Handle> below = m_windows.descendants(parent);
    for (const WindowSystem::Handle window : below) {
        if (!ChildMatchProc(window, key)) {
            result = window;
            break;
        }
    }
    return result;
}

bool DialogDismissal::ChildMatchProc(WindowSystem::Handle window, const ControlInfor &key) const
{
    const QString className = upperAsciiLetters(m_windows.className(window).left(kTextLimit));
    const QString text = upperAsciiLetters(m_windows.text(window).left(kTextLimit));
    const bool matches = className.contains(upperAsciiLetters(key.ClassName))
        && text.contains(upperAsciiLetters(key.ControlName));
    return !matches;
}

void DialogDismissal::pressChild(WindowSystem::Handle box, const QString &className, const QString &text)
{
    const WindowSystem::Handle button = m_windows.findChild(box, className, text);
    if (button != WindowSystem::None)
        m_windows.press(button);
}
