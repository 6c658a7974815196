/*
 * Builds the HTML around studying as strings: portal home, login form, busy answer, search result,
 * the student's own page and the learning space window. Apart from busy(), the methods fill a
 * SimLayout::Page and hand it to SimLayout::render(). Nothing is kept between calls: what varies
 * comes in as arguments, so SimSite decides who is logged in and which faults apply. Typed text
 * and the names of students and courses go through SimLayout::escape() before they join a body.
 */
#include "SimPortalPages.h"

#include "SimLayout.h"
#include "SimStudent.h"

using namespace Qt::StringLiterals;

namespace {

// Shared by the home and login pages. It is a bare list, so the caller supplies the box around it.
QString notices()
{
    return u"<ul class=\"notice\">"
           "<li><span class=\"date\">2014-01-06</span><a href=\"#\">关于做好2014年度专业技术人员继续教育学习的通知</a></li>"
           "<li><span class=\"date\">2013-12-20</span><a href=\"#\">平台系统升级维护公告</a></li>"
           "<li><span class=\"date\">2013-12-02</span><a href=\"#\">学时认定及证书打印说明</a></li>"
           "<li><span class=\"date\">2013-11-15</span><a href=\"#\">学员常见问题解答（更新）</a></li>"
           "</ul>"_s;
}

// Puts one star for each character between the first and last four, so the length can still be
// read: 18 characters give 4, then 10 stars, then 4.
QString maskedId(const QString &id)
{
    // Up to eight characters the two ends would meet or overlap and leave no room for stars, so
    // the id comes back unchanged. Nine is the shortest length that gets a star.
    if (id.size() <= 8)
        return id;
    return id.left(4) + QString(id.size() - 8, u'*') + id.right(4);
}

} // namespace

// An empty userName stands for a visitor without a valid session. The login button is in the body
// either way.
QString SimPortalPages::home(const QString &userName, bool logoutLink)
{
    SimLayout::Page page;
    page.logoutLink = logoutLink;
    page.title = u"首页"_s;
    page.userName = userName;
    page.body = u"<div class=\"banner\"><div class=\"banner-text\"><h1>终身学习 · 与时俱进</h1>"
                "<p>Varnelle 网络培训学院为广大学员提供专业技术人员继续教育在线学习服务</p>"
                "<a class=\"btn big\" href=\"/Space/Login.aspx\">学员登录</a></div></div>"
                "<div class=\"main cols\"><div class=\"panel wide\" id=\"notice\"><h2>通知公告</h2><div class=\"body\">"_s
        + notices()
        + u"</div></div><div class=\"panel narrow\" id=\"help\"><h2>学习指南</h2><div class=\"body\"><ol class=\"steps\">"
          "<li>使用身份证号、姓名和密码登录</li><li>进入学习空间，选择课程</li>"
          "<li>打开课件学习，及时保存学习进度</li><li>学习进度达到要求后完成课程</li></ol>"
          "<p class=\"muted\">咨询电话：400-000-0000</p></div></div></div>"_s;
    return SimLayout::render(page);
}

// The names of the inputs are a contract with SimSite::login(), which reads tbx_UserID,
// tbx_UserName, tbx_Password, tbx_Code and captchaToken from the posted form. A name changed here
// has to change there too.
QString SimPortalPages::login(const QString &error, const QString &notice,
                              const QString &missingInput, const QString &typedId,
                              const QString &typedName, const QString &captchaToken, bool pageForm)
{
    // The id doubles as the name the value is posted under. Only value is escaped, because it can
    // hold what someone typed; the other arguments are literals written below.
    auto field = [&](const QString &id, const QString &label, const QString &type,
                     const QString &value, const QString &hint) -> QString {
        // Label and input go together. With tbx_Password missing, two fields are left and a post
        // carries no password; an empty missingInput matches no id.
        if (missingInput == id)
            return QString();
        return u"<div class=\"field\"><label for=\""_s + id + u"\">"_s + label
            + u"</label><input type=\""_s + type + u"\" id=\""_s + id + u"\" name=\""_s + id
            + u"\" value=\""_s + SimLayout::escape(value) + u"\" placeholder=\""_s + hint
            + u"\" autocomplete=\"off\"></div>"_s;
    };
    QString messages;
    if (!notice.isEmpty())
        messages += u"<div class=\"notice-box\">"_s + SimLayout::escape(notice) + u"</div>"_s;
    if (!error.isEmpty())
        messages += u"<div class=\"error\" id=\"lblError\">"_s + SimLayout::escape(error) + u"</div>"_s;
    // Without btn_Login the form still has a plain button, so people can log in by hand.
    const QString button = missingInput == "btn_Login"_L1
        ? u"<input type=\"submit\" class=\"btn big\" value=\"登 录\">"_s
        : u"<input type=\"submit\" id=\"btn_Login\" name=\"btn_Login\" class=\"btn big\" value=\"登 录\">"_s;

    QString captcha;
    // In the picture's address the token selects the picture; in the hidden field it tells
    // SimSite::login() which code the typed digits answer.
    if (!captchaToken.isEmpty()) {
        captcha = u"<div class=\"field\"><label for=\"tbx_Code\">验 证 码</label>"
                  "<input type=\"text\" id=\"tbx_Code\" name=\"tbx_Code\" maxlength=\"4\" "
                  "placeholder=\"请输入图中数字\" autocomplete=\"off\">"
                  "<img id=\"imgCaptcha\" alt=\"验证码\" src=\"/Space/Captcha.aspx?t="_s
            + captchaToken + u"\"><input type=\"hidden\" name=\"captchaToken\" value=\""_s + captchaToken
            + u"\"></div>"_s;
    }

    SimLayout::Page page;
    page.title = u"学员登录"_s;
    page.bodyClass = u"login-page"_s;
    // HTML allows no form inside a form. When the layout makes the whole page one, the login box
    // below has to be a plain div whose inputs post with the outer form.
    if (pageForm)
        page.pageFormAction = u"/Space/Login.aspx"_s;
    // The two pageForm choices for the box belong together, as its opening and closing tags must
    // be of one kind. The password field gets an empty value, so a refused login gives back the id
    // and name but not the password.
    page.body = u"<div class=\"main\"><div class=\"login-wrap\"><div class=\"login-intro\"><h1>学员登录</h1>"
                "<p>欢迎参加专业技术人员继续教育网络培训。</p><p>请输入您的身份证号、姓名和密码登录学习平台。"
                "初始密码请向所在单位培训管理员索取。</p>"_s
        + notices()
        + (pageForm ? u"</div><div class=\"login-box\">"_s
                    : u"</div><form class=\"login-box\" method=\"post\" action=\"/Space/Login.aspx\" id=\"loginForm\">"_s)
        + u"<h3>学员登录</h3>"_s
        + messages + field(u"tbx_UserID"_s, u"身份证号"_s, u"text"_s, typedId, u"请输入18位身份证号"_s)
        + field(u"tbx_UserName"_s, u"姓　　名"_s, u"text"_s, typedName, u"请输入真实姓名"_s)
        + field(u"tbx_Password"_s, u"密　　码"_s, u"password"_s, QString(), u"请输入密码"_s)
        + captcha + u"<div class=\"actions\">"_s + button
        + u"</div><p class=\"muted\">忘记密码？请联系单位培训管理员。</p>"_s
        + (pageForm ? u"</div>"_s : u"</form>"_s) + u"</div></div>"_s;
    return SimLayout::render(page);
}

// The message goes into a quoted script string and into the HTML unescaped, so its wording must
// stay free of single quotes, backslashes, line breaks and markup characters.
QString SimPortalPages::busy()
{
    const QString message = u"系统繁忙，请稍后再试。"_s;
    // As pages written straight into the answer by the server's code are: the script comes
    // before the doctype, and the page waits for the box before it shows.
    return u"<script type=\"text/javascript\">alert('"_s + message
        + u"');</script>\n<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
          "<title>提示信息 - "_s
        + SimLayout::siteName()
        + u"</title>\n<link rel=\"stylesheet\" href=\"/css/site.css\">\n</head>\n<body class=\"login-page\">\n"
          "<div class=\"main\"><div class=\"panel\"><h2>提示信息</h2><div class=\"body\">"
          "<p><span class=\"error\" id=\"lblError\">"_s
        + message
        + u"</span></p><p>登录的学员较多，请错开学习高峰时段，稍后重新登录。</p>"
          "<p><a class=\"btn\" href=\"/Space/Login.aspx\">返回登录页面</a></p></div></div></div>\n</body>\n</html>\n"_s;
}

QString SimPortalPages::search(const QString &keyword, const QString &userName, bool logoutLink)
{
    SimLayout::Page page;
    page.logoutLink = logoutLink;
    page.title = u"站内搜索"_s;
    page.userName = userName;
    page.body = u"<div class=\"main\"><div class=\"panel\"><h2>站内搜索</h2><div class=\"body\"><p>没有找到与“"_s
        + SimLayout::escape(keyword) + u"”有关的内容。</p></div></div></div>"_s;
    return SimLayout::render(page);
}

// finishedAsPercent changes how progressText() words each course's tag. The number of finished
// courses comes from course.finished() and is the same either way.
QString SimPortalPages::studentSpace(const SimStudent &student, bool finishedAsPercent, bool logoutLink,
                                     const QString &spaceLinkText)
{
    int finished = 0;
    for (const SimCourse &course : student.courses)
        finished += course.finished() ? 1 : 0;
    QString recent;
    for (const SimCourse &course : student.courses) {
        recent += u"<li>"_s + SimLayout::escape(course.name) + u"<span class=\"tag\">"_s
            + course.progressText(finishedAsPercent) + u"</span></li>"_s;
    }

    SimLayout::Page page;
    page.logoutLink = logoutLink;
    page.title = u"个人空间"_s;
    page.userName = student.account.name;
    // The script opens a window with the fixed name StudySpace, so loading this page again reuses
    // that window while it is open. The link's _blank target opens a new one on each click.
    page.body = u"<div class=\"main cols\"><div class=\"panel narrow\"><h2>个人信息</h2><div class=\"body\">"
                "<div class=\"avatar\">"_s
        + SimLayout::escape(student.account.name.left(1))
        + u"</div><p>学员姓名：<span id=\"lblPersonName\">"_s + SimLayout::escape(student.account.name)
        + u"</span></p><p>身份证号："_s + SimLayout::escape(maskedId(student.account.id))
        + u"</p><p>培训年度：2014年度</p><p>已选课程："_s + QString::number(student.courses.size())
        + u" 门，已完成 "_s + QString::number(finished)
        + u" 门</p></div></div><div class=\"panel wide\"><h2>学习中心</h2><div class=\"body\">"_s
        + (spaceLinkText.isEmpty()
               ? u"<p>学习空间已在新窗口中打开，请在课程列表中选择课程开始学习。</p>"
                 "<script>window.addEventListener('load', function () { window.open('/Study/Space.aspx', "
                 "'StudySpace'); });</script>"_s
               : u"<p>请点击下方按钮进入学习空间，在课程列表中选择课程开始学习。学习空间将在新窗口中打开。</p>"
                 "<p><a class=\"btn big\" id=\"hyStudySpace\" href=\"/Study/Space.aspx\" target=\"_blank\">"_s
                     + SimLayout::escape(spaceLinkText) + u"</a></p>"_s)
        + u"<h3 class=\"sub\">我的课程</h3><ul class=\"courses\">"_s + recent + u"</ul></div></div></div>"_s;
    return SimLayout::render(page);
}

// The window holds a frame and not the courses: the browser fetches the course list with a request
// of its own, which SimSite checks for a session again. So this window can stand open while its
// frame shows the login page.
QString SimPortalPages::learningSpace(const SimStudent &student)
{
    SimLayout::Page page;
    page.title = u"学习空间"_s;
    page.navigation = false;
    page.bodyClass = u"space-page"_s;
    page.body = u"<div class=\"topbar slim\"><div class=\"logo\"><span class=\"mark\">V</span>学习空间"
                "<small>Varnelle 网络培训学院</small></div><div class=\"user\">学员："_s
        + SimLayout::escape(student.account.name)
        + u" &nbsp;|&nbsp; <a href=\"javascript:window.close()\">关闭窗口</a></div></div>"
          "<iframe id=\"mainFrame\" name=\"mainFrame\" class=\"space-frame\" src=\"/Study/CourseList.aspx\" "
          "title=\"课程选择\"></iframe>"_s;
    return SimLayout::render(page);
}
