#include "browser/MessageBoxes.h"

#include "browser/QtWindowSystem.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QQueue>
#include <QScreen>
#include <QStyle>

namespace {

struct TestState {
    QQueue<QMessageBox::StandardButton> answers;
    QList<MessageBoxes::Shown> shown;
    std::function<void(const QString &)> unanswered;
};

TestState &testState()
{
    // Built at the first call, so it does not depend on the order in which static objects of other
    // files are set up.
    static TestState state;
    return state;
}

} // namespace

int MessageBoxes::titleWidth(const QWidget &box, const QString &title)
{
    // The desktop draws the title in a font of its own, often bold and larger than the program's,
    // beside the window's icon and its buttons (minimise, maximise, close).
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.15);
    const int button = std::max(box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box), 24);
    const int wanted = QFontMetrics(font).horizontalAdvance(title) + 4 * button + 48;
    const QScreen *screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    return screen ? std::min(wanted, screen->availableGeometry().width() - 48) : wanted;
}

QString MessageBoxes::programTitle()
{
    return QStringLiteral("Varnelle挂机助手V2014-01-1");
}

// The program's texts were written for a desktop on which a carriage return alone breaks the line
// in a box; here only a line feed does.
QString MessageBoxes::lineBreaksShown(const QString &text)
{
    QString broken = text;
    // The pair has to go first: with the single return replaced first, "a\r\nb" would become
    // "a\n\nb" and show an empty line.
    broken.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    broken.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return broken;
}

QMessageBox::StandardButton MessageBoxes::ask(
    QWidget *parent, Kind kind, const QString &title, const QString &givenText)
{
    const QString text = lineBreaksShown(givenText);
    TestState &state = testState();
    if (!state.answers.isEmpty()) {
        state.shown.append({kind, title, text});
        return state.answers.dequeue();
    }
    if (state.unanswered) {
        state.shown.append({kind, title, text});
        state.unanswered(text);
        return kind == Kind::Confirmation ? QMessageBox::Cancel : QMessageBox::Ok;
    }
    QMessageBox box(parent);
    // The person answers the program's own boxes; nothing waits on them being answered for it.
    QtWindowSystem::markProgramDialog(&box);
    box.setWindowTitle(title);
    box.setText(text);
    switch (kind) {
    case Kind::Plain:
        box.setIcon(QMessageBox::NoIcon);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Kind::Error:
        box.setIcon(QMessageBox::Critical);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Kind::Information:
        box.setIcon(QMessageBox::Information);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Kind::Confirmation:
        // The program asks with the information icon, as it tells.
        box.setIcon(QMessageBox::Information);
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    }
    // The box sizes itself to its text; a row as wide as the title keeps the whole title shown.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        const QMargins margins = grid->contentsMargins();
        const int inside = titleWidth(box, title) - margins.left() - margins.right();
        grid->addItem(new QSpacerItem(inside, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
            grid->columnCount());
    }
    if (auto *ok = box.button(QMessageBox::Ok))
        ok->setText(QStringLiteral("确定"));
    if (auto *cancel = box.button(QMessageBox::Cancel))
        cancel->setText(QStringLiteral("取消"));
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void MessageBoxes::plain(QWidget *parent, const QString &text)
{
    ask(parent, Kind::Plain, programTitle(), text);
}

void MessageBoxes::error(QWidget *parent, const QString &text)
{
    ask(parent, Kind::Error, QStringLiteral("错误"), text);
}

void MessageBoxes::information(QWidget *parent, const QString &text)
{
    ask(parent, Kind::Information, QStringLiteral("信息"), text);
}

bool MessageBoxes::confirm(QWidget *parent, const QString &text)
{
    return ask(parent, Kind::Confirmation, QStringLiteral("确认"), text) == QMessageBox::Ok;
}

void MessageBoxes::titled(QWidget *parent, const QString &title, const QString &text)
{
    ask(parent, Kind::Plain, title, text);
}

void MessageBoxes::setNextAnswer(QMessageBox::StandardButton answer)
{
    testState().answers.enqueue(answer);
}

void MessageBoxes::setUnansweredHandler(std::function<void(const QString &)> handler)
{
    testState().unanswered = std::move(handler);
}

bool MessageBoxes::hasQueuedAnswers()
{
    return !testState().answers.isEmpty();
}

// The unanswered handler stays set.
void MessageBoxes::clearTestState()
{
    testState().answers.clear();
    testState().shown.clear();
}

// Refers to the live list: later boxes add to it and clearTestState() empties it, so copy it to
// keep a state.
const QList<MessageBoxes::Shown> &MessageBoxes::shown()
{
    return testState().shown;
}
