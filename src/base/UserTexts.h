#pragma once

#include <QString>

// The program's texts that more than one place needs: the code that shows them and the tests that
// expect them. Each is the system's own wording, to be shown exactly as it stands.
namespace UserTexts {

// The one-click login.
inline const QString loginStarted = QStringLiteral("正在自动登陆，请稍候！");
inline const QString loginOpening = QStringLiteral("自动登陆中，请耐心等候！正在打开您的学习登陆网页，有点慢。");
inline const QString loginFilling = QStringLiteral("自动登陆中，请耐心等候！正在自动填写您的帐号、密码。");
inline const QString loginSucceeded = QStringLiteral("自动登陆成功！请选择学习课程。");
inline const QString loginFailed = QStringLiteral("自动登陆失败！");
// Followed by the student's name.
inline const QString currentStudent = QStringLiteral("当前登陆学员：");

// The student dialogs.
inline const QString storeFailed = QStringLiteral("连接数据库出错!");
inline const QString studentAdded = QStringLiteral("添加学员成功!");

// The keep-alive and its recoveries.
inline const QString clockStoppedReloading = QStringLiteral("时间停止，软件重新刷新并暂停8秒，请稍候。");
inline const QString playerProcessRestarted = QStringLiteral("播放页面进程意外退出，已自动重新打开页面。");
inline const QString playerHungRestarted = QStringLiteral("播放页面长时间没有响应，已结束其进程并重新打开页面。");

// The automatic run.
inline const QString secondTabNeeded = QStringLiteral("第二个网页标签必须进入选课页面之后再使用此功能.");
inline const QString autoRunStarting = QStringLiteral("开始自动换课。");
inline const QString autoRunStarted = QStringLiteral("系统已进入自动换课学习所有课程的模式。");
inline const QString courseSwitched = QStringLiteral("自动换课成功。");
inline const QString pause5 = QStringLiteral("软件暂停5秒，请稍候。");
inline const QString pause10 = QStringLiteral("软件暂停10秒，请稍候。");
inline const QString runTickFailed
    = QStringLiteral("定时检查自动换课时读取课程进度失败。请检查第一页面是否在课程选择页面。");
inline const QString reloggedReopening = QStringLiteral("已重新登陆，正在重新打开当前课程。");
inline const QString playerMissingReopening = QStringLiteral("第二页面已没有课程播放页面，软件重新打开当前课程。");
// The journal's word for a player the platform closed, reopened at once or left to the tick now.
inline const QString playerClosedReopening = QStringLiteral("播放页面被平台关闭，立即重新打开当前课程。");
inline const QString playerClosedChecking = QStringLiteral("播放页面被平台关闭，立即检查课程。");
inline const QString playerNotArrivedChecking = QStringLiteral("打开课程后没有出现播放页面，立即检查课程。");
inline const QString playerNotArrivedReopening = QStringLiteral("打开课程后没有出现播放页面，软件重新打开当前课程。");
inline const QString progressStalledReopening
    = QStringLiteral("当前课程的学习进度长时间没有增长，软件重新打开当前课程。");

// The run kept from the last start. Followed by the seconds left and resumeNoticeEnd.
inline const QString resumeNoticeStart = QStringLiteral("上次挂机未正常结束，");
inline const QString resumeNoticeEnd = QStringLiteral(" 秒后自动继续……");
inline const QString resumeCancel = QStringLiteral("取消");
inline const QString runNotKeptReadOnly
    = QStringLiteral("数据库不能写入，挂机状态只记在内存中：软件意外退出后不能自动继续挂机。");

// The finishing actions.
inline const QString lastCourseFailed = QStringLiteral("已经是最后一门课程了，自动换课程失败！");
inline const QString timeUsedUpStopped = QStringLiteral("已超过规定学习时间，停止挂机。");
inline const QString timeUsedUpClosing = QStringLiteral("已超过规定学习时间，系统正在自动关软件。");
inline const QString timeUsedUpShuttingDown = QStringLiteral("已超过规定学习时间，系统正在自动关机。");

// A study lane of a queue of several students at once: why its student was skipped when the person
// closed its window.
inline const QString laneWindowClosed = QStringLiteral("学习窗口已被手动关闭");

} // namespace UserTexts
