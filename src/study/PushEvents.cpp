#include "study/PushEvents.h"

#include "store/StudyState.h"
#include "study/PushSender.h"
#include "study/StudyReport.h"

#include <QRegularExpression>
#include <QTimer>

// Sets the timer up without starting it. The interval is read once, here; state, report and sender
// are kept by reference and must outlive this object.
PushEvents::PushEvents(
    const Timings &timings, const StudyState &state, const StudyReport &report, PushSender &sender, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_report(report)
    , m_sender(sender)
    , m_progress(new QTimer(this))
{
    m_progress->setInterval(timings.pushProgressInterval);
    connect(m_progress, &QTimer::timeout, this, &PushEvents::progressDue);
}

QString PushEvents::masked(const QString &text)
{
    // Runs of eight digits or more (an identity number, whose last may be X; an account that is a
    // number) keep their last four.
    static const QRegularExpression number(QStringLiteral("(?<![0-9A-Za-z])[0-9]{7,}[0-9Xx](?![0-9A-Za-z])"));
    QString out = text;
    QRegularExpressionMatchIterator it = number.globalMatch(text);
    QList<QRegularExpressionMatch> matches;
    while (it.hasNext())
        matches.append(it.next());
    // Each replacement is as long as what it covers, so positions found in the original text stay
    // right in the copy: "12345678" becomes "****5678".
    for (auto m = matches.crbegin(); m != matches.crend(); ++m) {
        const qsizetype length = m->capturedLength();
        out.replace(m->capturedStart(), length - 4, QString(length - 4, QLatin1Char('*')));
    }
    return out;
}

QString PushEvents::causeTitle(HandOff::Cause cause)
{
    switch (cause) {
    case HandOff::Cause::UnknownLoginForm:
        return QStringLiteral("需要您登录：登录页面有验证码或不认识的填写项");
    case HandOff::Cause::LoginOffPlatform:
        return QStringLiteral("需要您处理：登陆网页转到了平台以外的网站");
    case HandOff::Cause::WrongPassword:
        return QStringLiteral("需要您处理：平台不接受保存的密码");
    case HandOff::Cause::ReloginsUsedUp:
        return QStringLiteral("需要您处理：平台多次退出登陆");
    case HandOff::Cause::RunTickFailing:
        return QStringLiteral("需要您处理：读不到课程进度");
    case HandOff::Cause::UnansweredBox:
        return QStringLiteral("需要您处理：有对话框无法自动关闭");
    case HandOff::Cause::ResumeFailed:
        return QStringLiteral("需要您处理：上次的挂机不能自动继续");
    case HandOff::Cause::QueueStudentSkipped:
        return QStringLiteral("需要您处理：排队中的学员被跳过");
    case HandOff::Cause::NetworkDown:
        return QStringLiteral("需要您处理：网络长时间中断");
    }
    return QStringLiteral("需要您处理");
}

QString PushEvents::finishActionText(FinishAction action)
{
    switch (action) {
    case FinishAction::Stop:
        return QStringLiteral("停止挂机");
    case FinishAction::CloseProgram:
        return QStringLiteral("关闭软件");
    case FinishAction::PowerOff:
    default:
        return QStringLiteral("关闭计算机");
    }
}

// Title, text, student and course are masked here, so callers pass them as they are, names already
// set into the text included. The time is that of building the message, not of sending it.
PushMessage PushEvents::message(const QString &event, const QString &title, const QString &text, int priority) const
{
    PushMessage out;
    out.event = event;
    out.title = masked(title);
    out.text = masked(text);
    out.student = masked(m_state.oneClickStudent);
    // Calling an empty std::function throws, hence the test before the call.
    out.course = m_courseName ? masked(m_courseName()) : QString();
    out.time = QDateTime::currentDateTime();
    out.priority = priority;
    return out;
}

PushMessage PushEvents::handOffMessage(HandOff::Cause cause, const QString &text) const
{
    return message(QStringLiteral("handoff"), causeTitle(cause), text, 4);
}

namespace {

struct Totals {
    int finished = 0;
    int courses = 0;
    qint64 creditedSeconds = 0;
};

Totals totalsOf(const StudyReport &report)
{
    Totals totals;
    for (const StudyReport::Course &course : report.courses()) {
        ++totals.courses;
        if (course.finishedAt.isValid())
            ++totals.finished;
        // A negative credit counts as 0, so one course cannot eat into another's time: 600 and -60
        // give 600.
        totals.creditedSeconds += std::max<qint64>(0, course.creditedSeconds());
    }
    return totals;
}

} // namespace

PushMessage PushEvents::finishedMessage() const
{
    const Totals totals = totalsOf(m_report);
    const QString next = m_nextStudent ? m_nextStudent() : QString();
    // The finishing action is named only when no student follows.
    const QString then = next.isEmpty() ? finishActionText(m_state.finishAction)
                                        : QStringLiteral("排队中的下一位学员%1接着学习").arg(next);
    // The part that may hold a student's name goes in last, so a "%1" within it is not taken for a
    // placeholder.
    const QString text = QStringLiteral("所选课程已全部学完：学完%1门课程，本次共记入%2分钟。接下来：%3。")
                             .arg(totals.finished)
                             .arg(StudyReport::minutesText(totals.creditedSeconds))
                             .arg(then);
    return message(QStringLiteral("finished"), QStringLiteral("挂机结束"), text, 3);
}

PushMessage PushEvents::stoppedMessage(const QString &text) const
{
    return message(QStringLiteral("stopped"), QStringLiteral("挂机已停止"),
        text + QStringLiteral("软件不能自动继续，请到电脑前重新开始自动换课。"), 5);
}

PushMessage PushEvents::progressMessage() const
{
    const Totals totals = totalsOf(m_report);
    QString progress;
    if (const QString name = m_courseName ? m_courseName() : QString(); !name.isEmpty()) {
        if (const std::optional<StudyReport::Course> course = m_report.course(name);
            course && !course->progress.isEmpty())
            progress = QStringLiteral("，当前课程进度%1").arg(course->progress);
    }
    const QString text = QStringLiteral("挂机进行中：已学完%1/%2门课程，本次共记入%3分钟%4。")
                             .arg(totals.finished)
                             .arg(totals.courses)
                             .arg(StudyReport::minutesText(totals.creditedSeconds), progress);
    return message(QStringLiteral("progress"), QStringLiteral("挂机进度"), text, 2);
}

// Leaves the timer alone: a hand-off does not end the progress reports.
void PushEvents::handedOff(HandOff::Cause cause, const QString &text)
{
    m_sender.post(handOffMessage(cause, text));
}

void PushEvents::runOn()
{
    // start() on a running timer would begin its interval again. As this is called at each new
    // course, courses shorter than the interval would then keep the report from ever coming due.
    if (m_sender.settings().hourlyProgress && !m_progress->isActive())
        m_progress->start();
}

void PushEvents::runEnded()
{
    m_progress->stop();
    m_sender.post(finishedMessage());
}

void PushEvents::runStopped(const QString &text)
{
    m_progress->stop();
    m_sender.post(stoppedMessage(text));
}

void PushEvents::runCalledOff()
{
    // Nothing is posted: the person at the program did this.
    m_progress->stop();
}

void PushEvents::progressDue()
{
    // Ticked off in "设置" since, or the run is over without its end being seen here.
    if (!m_sender.settings().hourlyProgress || !m_state.autoSwitchMode) {
        m_progress->stop();
        return;
    }
    m_sender.post(progressMessage());
}
