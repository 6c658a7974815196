#pragma once

#include "browser/PageLink.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

// What the course run decides from texts alone: which page is the course-selection page, which
// links open a course or a lecture, when a course is done, and how the minutes field reads.
namespace CourseRules {

// The platform marks a finished course with one of two exact texts. Anything else, 99%, a
// blank before the percent sign or an empty cell, means there is still something to study.
bool isFinished(const QString &progress);

// The course-selection page names the table's columns and offers the survey; a page without all
// three texts is some other page of the platform, wherever they stand on it.
bool isCourseListPage(const QString &bodyText);

// The link that opens a course: exactly this text, no blank around it, same character width.
bool isCourseLink(const QString &linkText);

// A lecture of a course page: its text holds both characters, in any order, anywhere.
bool isLectureLink(const QString &linkText);

// The first of count links (texts read by textAt, in document order) that is a lecture link, or
// -1. No text past the one found is read: each read is a round trip to the page and may fail.
int firstLectureLink(int count, const std::function<QString(int)> &textAt);

// How well a link of the student's own page reads as the way into the learning space or the
// courses, whatever the portal calls it ("进入学习中心", "我的课程", "在线学习", a picture named so):
// 0 for the likeliest, larger for less likely, -1 for a link that is no way in (an exam, a help
// page, the logout, a description of the study).
int learningSpaceRank(const QString &label);

// The links (labels in links order) to try as ways into the learning space, likeliest first and in
// document order among equals; links that only lead to a place on the same page are left out.
QList<int> learningSpaceLinks(const QList<PageLink> &links);

// A link that logs the student out, by what a person reads on it (its text, or its picture's
// name): "退出", "注销", "安全退出", "退出登录" and the like, also in brackets ("[退出]", "【注销】").
bool isLogoutLink(const QString &label);

// The minutes field as a number: a decimal whole number with an optional sign, blanks around it
// allowed, within 32 bits. Anything else reads as 0, as the field has always done.
std::int32_t minutesFromText(const QString &text);

} // namespace CourseRules
