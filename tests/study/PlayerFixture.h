#pragma once

#include "FakeStudyWindow.h"
#include "FakeWait.h"
#include "LocalPages.h"
#include "PageWaits.h"
#include "base/Timings.h"
#include "browser/BrowserProfile.h"
#include "browser/PageAccess.h"
#include "browser/PageElementWatch.h"
#include "browser/WebView.h"
#include "store/StudyState.h"
#include "study/StudyContext.h"

#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>

// A course player of our own in tab page 1 of a fake study window: its buttons count their clicks
// (saves, closes, nexts), its frame 0 holds the progress text. Parts can be left out or changed
// to make the faults a real player shows.
struct PlayerParts {
    QString nextBlockStyle = QStringLiteral(" style=\"display:none\""); // attribute text of divNextWareLink
    bool nextBlock = true;
    bool closeButton = true;
    bool nextLink = true;
    bool saveButton = true;
    bool frame = true;
    bool courseName = true;
    QString course = QStringLiteral("高等数学（一）");
};

// closeButton and nextLink matter only while nextBlock is set, as both lie inside that block. The
// counters are page variables, so every load starts them at 0 again.
inline QString playerHtml(const PlayerParts &p)
{
    QString html = QStringLiteral("<!DOCTYPE html><title>课程播放</title><script>var saves = 0, closes = 0, nexts = 0;</script>");
    if (p.courseName)
        html += QStringLiteral("<span id=\"lblCourseName\">%1</span>").arg(p.course);
    if (p.saveButton)
        html += QStringLiteral("<input type=\"button\" id=\"btnSavePos\" value=\"保存\" onclick=\"saves++\">");
    if (p.nextBlock) {
        html += QStringLiteral("<div id=\"divNextWareLink\"%1>").arg(p.nextBlockStyle);
        if (p.closeButton)
            html += QStringLiteral("<input type=\"button\" id=\"btnClose\" value=\"关闭\" onclick=\"closes++\">");
        if (p.nextLink)
            html += QStringLiteral("<a id=\"hyNextWareLink\" href=\"#next\" onclick=\"nexts++; return false;\">下一章</a>");
        html += QStringLiteral("</div>");
    }
    if (p.frame)
        html += QStringLiteral("<iframe src=\"/progress.html\"></iframe>");
    return html;
}

struct PlayerFixture {
    explicit PlayerFixture(const PlayerParts &parts = {})
        : window(profile.profile())
        , pages(window, timings)
    {
        server.set(QStringLiteral("/list.html"), QStringLiteral("<title>选课</title><p>courses</p>"));
        server.set(QStringLiteral("/player.html"), playerHtml(parts));
        server.set(QStringLiteral("/progress.html"), QStringLiteral("<div id=\"LenInfoDiv\">请稍候</div>"));
        ok = load(window.views().tabView(0), server.url(QStringLiteral("/list.html")));
        window.views().add();
        ok = ok && load(window.views().tabView(1), playerUrl());
    }

    QUrl playerUrl() const { return server.url(QStringLiteral("/player.html")); }

    // Runs a script in tab page i's page (its own world) and gives its value.
    QVariant eval(int i, const QString &script)
    {
        QVariant result;
        bool done = false;
        QEventLoop loop;
        window.tabView(i)->page()->runJavaScript(script, [&](const QVariant &v) {
            result = v;
            done = true;
            loop.quit();
        });
        if (!done) {
            QTimer::singleShot(10000, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return result;
    }
    // Runs a script in tab page 1's page that changes its course name, and waits until the page
    // has told the program: the study panel's next tick acts on it. False when it never tells.
    bool tell(const QString &script)
    {
        QSignalSpy told(&PageElementWatch::of(window.tabView(1)->webPage(), QStringLiteral("lblCourseName")),
            &PageElementWatch::told);
        eval(1, script);
        return !told.isEmpty() || told.wait(10000);
    }
    int count(const char *counter) { return eval(1, QLatin1String(counter)).toInt(); }
    void setProgress(const QString &text)
    {
        eval(1, QStringLiteral("frames[0].document.getElementById('LenInfoDiv').textContent = %1;")
                    .arg(QLatin1Char('\'') + text + QLatin1Char('\'')));
    }

    // The order of the members counts: window is built from profile, pages from window and
    // timings, and context from members that must all exist before it.
    Timings timings = Timings::defaults();
    BrowserProfile profile{QString(), true};
    LocalPages server;
    FakeStudyWindow window;
    PageAccess pages;
    FakeWait wait;
    StudyState state;
    StudyContext context{timings, window, pages, wait, state};
    bool ok = false;
};
