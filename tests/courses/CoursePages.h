#pragma once

#include "LocalPages.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

// The platform's course pages in small: a course-selection page with its course table, a page
// per course with its lecture links, a page per lecture. Courses count from 1 in addresses, as
// the table's rows do.
struct CourseTableRow {
    QString name;
    QString progress;
    bool link = true; // the row's "学习课程" link
    bool cells = true; // false: a row with its number cell only (no name, no progress)
};

struct CourseSite {
    LocalPages server;
    QList<CourseTableRow> rows;
    QString beforeTable; // HTML put before the course table
    bool survey = true; // the survey column, whose header completes the signature
    bool timeHeaders = true; // the header names the required and the studied time columns
    QString lectureTarget; // target of the lecture links ("_blank" opens a window)
    QMap<int, QStringList> lectures; // lecture link texts of course k; two lectures by default

    QUrl url(const QString &path) const { return server.url(path); }
    QUrl listUrl() const { return url(QStringLiteral("/list.html")); }
    static QString coursePath(int k) { return QStringLiteral("/course-%1.html").arg(k); }
    static QString lecturePath(int k, int i) { return QStringLiteral("/lecture-%1-%2.html").arg(k).arg(i); }
    int lectureRequests(int k, int i) const { return server.requests(lecturePath(k, i)); }
    // Requests of every lecture page of every course, so that "no lecture opened" shows.
    int allLectureRequests() const
    {
        int total = 0;
        for (int k = 1; k <= rows.size() + 1; ++k) {
            for (int i = 1; i <= 4; ++i)
                total += lectureRequests(k, i);
        }
        return total;
    }

    QString listHtml() const
    {
        QString html = QStringLiteral("<!DOCTYPE html><title>课程选择</title><body><h2>我的课程</h2>") + beforeTable
            + QStringLiteral("<table border=\"1\"><tr><th>序号</th><th>课程名称</th><th>类别</th><th>学时</th>")
            + (timeHeaders ? QStringLiteral("<th>要求学习时间</th><th>已学时间</th>")
                           : QStringLiteral("<th></th><th></th>"))
            + QStringLiteral("<th>学习进度</th><th>操作</th>")
            + (survey ? QStringLiteral("<th>调查问卷</th>") : QStringLiteral("<th>备注</th>"))
            + QStringLiteral("</tr>");
        for (int k = 1; k <= rows.size(); ++k) {
            const CourseTableRow &row = rows.at(k - 1);
            html += QStringLiteral("<tr><td>%1</td>").arg(k);
            if (row.cells) {
                html += QStringLiteral("<td>%1</td><td>必修</td><td>2.0</td><td>1:00:00</td><td>0:20:00</td>"
                                       "<td>%2</td><td>")
                            .arg(row.name, row.progress);
                if (row.link)
                    html += QStringLiteral("<a href=\"%1\">学习课程</a>").arg(coursePath(k));
                else
                    html += QStringLiteral("暂未开放");
                html += QStringLiteral("</td><td><a href=\"/survey-%1.html\">填写问卷</a></td>").arg(k);
            }
            html += QStringLiteral("</tr>");
        }
        return html + QStringLiteral("</table>")
            + (survey ? QStringLiteral("<p>学完课程后请填写调查问卷。</p>") : QString()) + QStringLiteral("</body>");
    }

    QString courseHtml(int k) const
    {
        const QStringList texts = lectures.value(k, {QStringLiteral("第1讲 概述"), QStringLiteral("第2讲 方法")});
        QString html = QStringLiteral("<!DOCTYPE html><title>课程%1</title><body><h2>课程%1</h2>"
                                      "<a href=\"/list.html\">返回课程列表</a><ul>")
                           .arg(k);
        const QString target
            = lectureTarget.isEmpty() ? QString() : QStringLiteral(" target=\"%1\"").arg(lectureTarget);
        for (int i = 1; i <= texts.size(); ++i)
            html += QStringLiteral("<li><a href=\"%1\"%2>%3</a></li>").arg(lecturePath(k, i), target, texts.at(i - 1));
        return html + QStringLiteral("</ul></body>");
    }

    // Serves the pages as the fields describe them now; call again after changing a field.
    void publish()
    {
        server.set(QStringLiteral("/list.html"), listHtml());
        server.set(QStringLiteral("/home.html"), QStringLiteral("<!DOCTYPE html><title>首页</title><p>欢迎</p>"));
        server.set(QStringLiteral("/menu.html"),
            QStringLiteral("<!DOCTYPE html><title>菜单</title><p>个人信息 课程名称 操作</p>"));
        server.set(QStringLiteral("/space-list.html"),
            QStringLiteral("<!DOCTYPE html><title>学习空间</title><iframe src=\"/list.html\"></iframe>"));
        server.set(QStringLiteral("/space-menu.html"),
            QStringLiteral("<!DOCTYPE html><title>学习空间</title><iframe src=\"/menu.html\"></iframe>"
                           "<iframe src=\"/list.html\"></iframe>"));
        server.set(
            QStringLiteral("/space-plain.html"), QStringLiteral("<!DOCTYPE html><title>学习空间</title><p>空间</p>"));
        server.set(
            QStringLiteral("/loggedout.html"), QStringLiteral("<!DOCTYPE html><title>登录</title><p>请重新登录</p>"));
        for (int k = 1; k <= rows.size() + 1; ++k) {
            server.set(coursePath(k), courseHtml(k));
            for (int i = 1; i <= 4; ++i) {
                server.set(lecturePath(k, i),
                    QStringLiteral("<!DOCTYPE html><title>课件</title><p>课程%1 第%2讲</p>").arg(k).arg(i));
            }
        }
    }
    // Sets course k's progress on the platform.
    void setProgress(int k, const QString &progress)
    {
        rows[k - 1].progress = progress;
        publish();
    }
};
