/*
 * Builds the HTML of the study pages as strings, from a student's record and a setup struct whose
 * switches vary the markup. Each public page function gathers its rows or fragments, puts them in
 * the body of a SimLayout::Page and returns what SimLayout::render makes of it. Nothing is kept
 * between calls and the student is only read, so a page shows the progress as it stands when it is
 * built. Indexes count from 0 in the code and from 1 in the addresses and in the numbers shown.
 * The two fragments at the heart of the player serve both as pages of their own and inline in a
 * player without frames.
 */
#include "SimStudyPages.h"

#include "SimLayout.h"
#include "SimStudent.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Credit hours as the course table lists them: in half hours, at least one half.
QString hours(qint64 ms)
{
    // Rounds up to the next half hour: 45 minutes are 2700000 ms, 1.5 half hours, rounded up to 2
    // and halved to 1.0. Zero gives 0.0, which the minimum lifts to 0.5.
    return QString::number(qMax(0.5, std::ceil(double(ms) / 1800000.0) / 2.0), 'f', 1);
}

// The finished test comes first because a finished course may have credited time too and would
// otherwise be classed as going.
QString progressClass(const SimCourse &course)
{
    if (course.finished())
        return u"done"_s;
    return course.creditedMs() > 0 ? u"going"_s : u"todo"_s;
}

// Takes indexes from 0 and writes numbers from 1: course 0, chapter 2 gives course=1 and ware=3.
// The ampersand is already escaped for an HTML attribute, so the result belongs in an href and not
// in script text or a plain address.
QString playerUrl(int course, int chapter)
{
    return u"/Study/Player.aspx?course=%1&amp;ware=%2"_s.arg(course + 1).arg(chapter + 1);
}

} // namespace

QString SimStudyPages::courseList(const SimStudent &student, const CourseListSetup &setup)
{
    // This table must stay the first table of the page: row 0 the header, then one row per
    // course with the name in column 1, the progress in column 6 and one "学习课程" link.
    QString rows;
    // With headerOnly the loop ends before its first row, which leaves the same bare table as a
    // student without courses.
    for (int i = 0; !setup.headerOnly && i < student.courses.size(); ++i) {
        const SimCourse &course = student.courses[i];
        // Rows count from 1 here, so the default of 0 matches none and every course keeps its
        // link. The row itself stays either way, with a muted text in the link's cell.
        const QString link = setup.missingLinkRow == i + 1
            ? u"<span class=\"muted\">暂未开放</span>"_s
            : u"<a class=\"op\" href=\"/Study/Course.aspx?id=%1\" target=\"_self\">学习课程</a>"_s.arg(i + 1);
        // The questionnaire cell comes last in the row, so leaving it out doesn't move the columns
        // before it. The header cell and the closing sentence under the table depend on the same
        // switch and must change with it.
        const QString survey = setup.withoutSurvey
            ? QString()
            : u"<td><a href=\"/Study/Survey.aspx?id=%1\" target=\"_self\">填写问卷</a></td>"_s.arg(i + 1);
        // The first arg fills the row number; the second fills the other eight places in one pass,
        // so a percent sign and digit inside a course name are not taken for a placeholder.
        rows += u"<tr><td>%1</td><td class=\"name\">%2</td><td>%3</td><td>%4</td><td>%5</td><td>%6</td>"
                "<td class=\"progress %7\">%8</td><td>%9</td>"_s
                    .arg(i + 1)
                    .arg(SimLayout::escape(course.name), course.category, hours(course.requiredMs()),
                         SimCourse::clockText(course.requiredMs()),
                         SimCourse::clockText(course.creditedMs()), progressClass(course),
                         course.progressText(setup.finishedAsPercent), link)
            + survey + u"</tr>\n"_s;
    }
    // The note under the table quotes the word for a finished course, so it follows the same
    // switch that is passed to progressText for the column.
    const QString finishedText = setup.finishedAsPercent ? u"100%"_s : u"已完成"_s;
    QString before;
    // The extra link points to the last course; as addresses count from 1, the list's size is its
    // number, 3 for three courses. It sits in a paragraph, not a table, so the course table
    // remains the first one. It appears even when headerOnly drops the rows.
    if (setup.linkBeforeTable && !student.courses.isEmpty()) {
        const int last = int(student.courses.size());
        before = u"<p class=\"course-meta\">推荐课程："_s + SimLayout::escape(student.courses.constLast().name)
            + u" &nbsp; <a href=\"/Study/Course.aspx?id=%1\" target=\"_self\">学习课程</a></p>"_s.arg(last);
    }
    SimLayout::Page page;
    page.title = u"课程选择"_s;
    page.userName = student.account.name;
    page.logoutLink = setup.logoutLink;
    // The hang script goes after the table, so the whole list is in the page before the loop can
    // start. A delay of 0 still adds it; only a negative one leaves it out.
    page.body = u"<div class=\"main\"><div class=\"panel\"><h2>我的课程 · 课程选择</h2><div class=\"body\">"_s
        + before
        + u"<table class=\"grid\" id=\"gvCourseList\">\n<tr><th>序号</th><th>课程名称</th><th>课程类别</th>"
          "<th>学时</th><th>要求学习时间</th><th>已学时间</th><th>学习进度</th><th>操作</th>"_s
        + (setup.withoutSurvey ? QString() : u"<th>调查问卷</th>"_s) + u"</tr>\n"_s
        + rows
        + u"</table><p class=\"muted\">说明：课程学习时间达到要求学习时间后，学习进度显示为“"_s
        + finishedText
        + (setup.withoutSurvey ? u"”。</p></div></div></div>"_s
                               : u"”。学完课程后请填写调查问卷。</p></div></div></div>"_s)
        + (setup.hangAfterMs >= 0 ? hangScript(setup.hangAfterMs) : QString());
    return SimLayout::render(page);
}

// The endless loop blocks the page's script thread for good once the timer fires. A negative delay
// counts as 0 in a browser and would hang the page at once, so a caller must test for "none"
// itself, as courseList does.
QString SimStudyPages::hangScript(int afterMs)
{
    return u"<script>window.setTimeout(function () { for (;;) {} }, %1);</script>"_s.arg(afterMs);
}

// The index must be that of an existing course; it is not checked here.
QString SimStudyPages::course(const SimStudent &student, int courseIndex, const CourseSetup &setup)
{
    const SimCourse &course = student.courses[courseIndex];
    QString rows;
    for (int n = 0; n < course.chapters.size(); ++n) {
        // n is the place in the table and k the chapter's real index. With four chapters reversed,
        // the first row shows k = 3 and links to ware=4, so the order changes while each link
        // still opens its own chapter.
        const int k = setup.reversed ? int(course.chapters.size()) - 1 - n : n;
        const SimChapter &chapter = course.chapters[k];
        // Without the lecture numbers in the link, the chapter's title stays beside it as text.
        const QString target = setup.playerWindow.isEmpty() ? u"_blank"_s : setup.playerWindow;
        // The arguments go by placeholder number, not by position in the text: the address is %1,
        // the title %2 and the window %3, although %3 stands before %2.
        const QString cell = setup.plainLectureLinks
            ? u"<a href=\"%1\" target=\"%3\">进入学习</a> <span>%2</span>"_s.arg(
                  playerUrl(courseIndex, k), SimLayout::escape(chapter.title), target)
            : u"<a href=\"%1\" target=\"%3\">%2</a>"_s.arg(playerUrl(courseIndex, k),
                                                             SimLayout::escape(chapter.title), target);
        // Credited time is capped at the required time for display, so 50 minutes credited on a
        // 45-minute chapter show as 45.
        rows += u"<tr><td class=\"name\">%1</td><td>%2</td><td>%3</td>"
                "<td class=\"progress %4\">%5</td></tr>\n"_s
                    .arg(cell, SimCourse::clockText(chapter.requiredMs),
                         SimCourse::clockText(qMin(chapter.creditedMs, chapter.requiredMs)),
                         chapter.done() ? u"done"_s : u"going"_s,
                         chapter.done() ? u"已学完"_s : u"未学完"_s);
    }
    SimLayout::Page page;
    page.title = course.name;
    page.userName = student.account.name;
    page.logoutLink = setup.logoutLink;
    page.body = u"<div class=\"main\"><div class=\"panel\"><h2>课程："_s + SimLayout::escape(course.name)
        + u"</h2><div class=\"body\"><p class=\"course-meta\">课程类别："_s + course.category
        + u" &nbsp; 要求学习时间："_s + SimCourse::clockText(course.requiredMs())
        + u" &nbsp; 学习进度："_s + course.progressText(setup.finishedAsPercent)
        + u"</p><p class=\"muted\">点击章节名称打开课件播放器（新窗口）。学习过程中请及时保存学习进度。</p>"
          "<table class=\"grid\" id=\"gvWareList\"><tr><th>章节</th><th>要求时间</th><th>已学时间</th><th>状态</th></tr>\n"_s
        + rows
        + u"</table><p><a class=\"btn gray\" href=\"/Study/CourseList.aspx\">返回课程列表</a></p></div></div></div>"_s;
    return SimLayout::render(page);
}

// Both indexes must exist, as neither is checked.
QString SimStudyPages::player(const SimStudent &student, int courseIndex, int chapterIndex,
                              const PlayerSetup &setup)
{
    const SimCourse &course = student.courses[courseIndex];
    const SimChapter &chapter = course.chapters[chapterIndex];
    const bool last = chapterIndex + 1 >= course.chapters.size();
    // After the last chapter the link leads back to the course's lecture list, since there is no
    // next chapter to open.
    const QString nextUrl = last ? u"/Study/Course.aspx?id=%1"_s.arg(courseIndex + 1)
                                 : playerUrl(courseIndex, chapterIndex + 1);
    const QString message = last ? u"本讲学习时间已满，本课程的全部章节已学完。"_s
                                 : u"本讲学习时间已满，请进入下一讲继续学习。"_s;
    // A control that has lost its id still works for a person; the script finds it by its role.
    auto id = [&setup](const QString &name) {
        // The attribute carries its own leading space, so it can be joined straight to the tag and
        // vanish without a trace when its element is the one named.
        return setup.missingElement == name ? QString() : u" id=\""_s + name + u'"';
    };
    QString boxStyle = u" style=\"display:none\""_s;
    // The box is in the markup in every case, only hidden while the chapter is unfinished. For a
    // finished one it shows from the start, either with an explicit display or with no inline
    // style at all.
    if (chapter.done())
        boxStyle = setup.nextBoxUnstyled ? QString() : u" style=\"display:block\""_s;

    // In a frame, the time display belongs to the frame's document and comes with a request of its
    // own; inline, the same elements are part of the player page itself.
    const QString info = setup.withoutFrame
        ? u"<div class=\"info-panel\">"_s + infoBody() + u"</div>"_s
        : u"<iframe id=\"ifrLenInfo\" name=\"ifrLenInfo\" class=\"info-frame\" src=\"/Study/WareInfo.aspx\" title=\"学习信息\"></iframe>"_s;
    const QString ware = setup.withoutFrame
        ? u"<div class=\"ware-inline\">"_s + wareBody(course, chapter) + u"</div>"_s
        : u"<iframe id=\"ifrWare\" name=\"ifrWare\" class=\"ware-frame\" src=\"/Study/Ware.aspx?course=%1&amp;ware=%2\" title=\"课件\"></iframe>"_s
              .arg(courseIndex + 1)
              .arg(chapterIndex + 1);
    auto js = [](bool on) { return on ? u"true"_s : u"false"_s; };

    SimLayout::Page page;
    page.title = u"课件播放"_s;
    page.navigation = false;
    page.bodyClass = u"player-page"_s;
    // The settings object must come before player.js, which would otherwise run without it. The
    // arg calls bind to that last literal alone, so the course and chapter names joined on earlier
    // are never searched for placeholders. The delays are passed on as they are, -1 included.
    // lastWithoutNext matters only on the last chapter; the others keep their link.
    page.body = u"<div class=\"player-top\"><span class=\"brand\"><span class=\"mark\">V</span>课件播放器</span>"
                "<span class=\"course\">课程名称：<span id=\"lblCourseName\">"_s
        + SimLayout::escape(course.name) + u"</span></span><span class=\"ware\">"_s
        + SimLayout::escape(chapter.title)
        + u"</span></div>\n<div class=\"player-body\"><div class=\"player-side\">"_s + info
        + u"<input type=\"button\""_s + id(u"btnSavePos"_s)
        + u" class=\"btn big\" value=\"保存学习进度\" data-role=\"save\">"
          "<div class=\"tips\"><b>温馨提示</b><br>1. 学习时请保持本窗口处于显示状态，最小化或切换到其他页面时不计学习时间。"
          "<br>2. 请及时保存学习进度，未保存的学习时间在关闭或刷新本页后将会丢失。</div></div>"
          "<div class=\"player-main\">"_s
        + ware + u"</div></div>\n<div id=\"divNextWareLink\" class=\"next-box\""_s + boxStyle
        + u"><div class=\"next-title\">系统提示</div><p>"_s + message
        + u"</p><div class=\"actions\"><input type=\"button\""_s + id(u"btnClose"_s)
        + u" class=\"btn gray\" value=\"关闭\" data-role=\"close\">"_s
        + (last && setup.lastWithoutNext
               ? QString()
               : u"<a"_s + id(u"hyNextWareLink"_s) + u" class=\"btn\" href=\""_s + nextUrl
                     + u"\" data-role=\"next\">"_s + (last ? u"返回课程"_s : u"进入下一讲"_s) + u"</a>"_s)
        + u"</div></div>\n<script>window.SIM_PLAYER = {pid: \"%1\", beatMs: %2, confirmOnClose: %3, "
          "confirmAtChapterEnd: %4, leaveQuestion: %5, saveInClick: %6, nextBoxUnstyled: %7, "
          "hangAfterMs: %8, closeAfterMs: %9};</script>\n"
          "<script src=\"/js/player.js\"></script>"_s
              .arg(setup.playerId)
              .arg(setup.beatMs)
              .arg(js(setup.confirmOnClose), js(setup.confirmAtChapterEnd), js(setup.leaveQuestion),
                   js(setup.saveInClick), js(setup.nextBoxUnstyled))
              .arg(setup.hangAfterMs)
              .arg(setup.closeAfterMs);
    return SimLayout::render(page);
}

// Holds only the starting texts and no student data, which is why wareInfo needs no arguments and
// gives the same page for every chapter.
QString SimStudyPages::infoBody()
{
    return u"<div class=\"info-title\">学习信息</div><div class=\"info-row\">本讲学习时间（已学/要求）</div>"
           "<div id=\"LenInfoDiv\" class=\"len\">请稍候...</div>"
           "<div class=\"bar\"><i id=\"barFill\"></i></div><div class=\"info-row\" id=\"stateText\">课件加载中</div>"_s;
}

// Escapes the names itself, so callers pass the course and chapter as they are. The playing time
// shown is the chapter's required time.
QString SimStudyPages::wareBody(const SimCourse &course, const SimChapter &chapter)
{
    return u"<div class=\"screen\"><div class=\"slide\"><div class=\"slide-course\">"_s
        + SimLayout::escape(course.name) + u"</div><div class=\"slide-title\">"_s
        + SimLayout::escape(chapter.title)
        + u"</div><div class=\"play\"></div><div class=\"slide-foot\">主讲：培训学院特聘讲师</div></div>"
          "<div class=\"controls\"><span class=\"dot\"></span>正在播放 &nbsp; 时长 "_s
        + SimCourse::clockText(chapter.requiredMs)
        + u"</div></div><div class=\"notes\"><h3>本讲要点</h3><ol><li>理解本讲的基本概念和主要内容；</li>"
          "<li>结合工作实际，掌握相关要求和方法；</li><li>通过案例分析，提高解决实际问题的能力。</li></ol></div>"_s;
}

QString SimStudyPages::wareInfo()
{
    SimLayout::Page page;
    page.title = u"学习信息"_s;
    page.navigation = false;
    page.bodyClass = u"info-page"_s;
    page.body = infoBody();
    return SimLayout::render(page);
}

// The indexes count from 0, one less than the numbers in the frame's address, and must exist.
QString SimStudyPages::wareContent(const SimStudent &student, int courseIndex, int chapterIndex)
{
    const SimCourse &course = student.courses[courseIndex];
    const SimChapter &chapter = course.chapters[chapterIndex];
    SimLayout::Page page;
    page.title = chapter.title;
    page.navigation = false;
    page.bodyClass = u"ware-page"_s;
    page.body = wareBody(course, chapter);
    return SimLayout::render(page);
}

// Only the course's name and the student's vary; the page has no form and so collects no answers.
QString SimStudyPages::survey(const SimStudent &student, int courseIndex)
{
    SimLayout::Page page;
    page.title = u"调查问卷"_s;
    page.userName = student.account.name;
    page.body = u"<div class=\"main\"><div class=\"panel\"><h2>调查问卷："_s
        + SimLayout::escape(student.courses[courseIndex].name)
        + u"</h2><div class=\"body\"><p>本课程的调查问卷尚未开放，请在课程学完后填写。</p>"
          "<p><a class=\"btn gray\" href=\"/Study/CourseList.aspx\">返回课程列表</a></p></div></div></div>"_s;
    return SimLayout::render(page);
}
