/*
 * Builds a complete HTML page as one string, in document order: head, optional page-wide form,
 * header bar, body, footer. Two settings of the Page shape it: navigation adds the header and
 * footer, and a form action wraps everything inside <body> in one form. Title, user name and form
 * action are escaped here; head, body and bodyClass go in as they are, so callers must pass
 * finished markup.
 */
#include "SimLayout.h"

using namespace Qt::StringLiterals;

QString SimLayout::siteName()
{
    return u"Varnelle 网络培训学院"_s;
}

QString SimLayout::render(const Page &page)
{
    QString html = u"<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
                   "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>"_s
        + escape(page.title) + u" - "_s + siteName()
        + u"</title>\n<link rel=\"stylesheet\" href=\"/css/site.css\">\n"
          // Inside the learning space's frame the window's own bar already names the site.
          "<script>if (window.top !== window.self) document.documentElement.className = 'framed';</script>\n"_s
        + page.head
        + u"</head>\n<body"_s
        + (page.bodyClass.isEmpty() ? QString() : u" class=\""_s + page.bodyClass + u'"') + u">\n"_s;
    // Decided once, because the opening tag, the search box and the closing tag must agree.
    const bool pageForm = !page.pageFormAction.isEmpty();
    if (pageForm)
        html += u"<form id=\"form1\" method=\"post\" action=\""_s + escape(page.pageFormAction) + u"\">\n"_s;
    // HTML does not allow a form within a form, so with a page-wide form the search box sits in a
    // plain div and its fields are posted along with the page's own.
    if (page.navigation) {
        // The site search of the header: a form of its own, or a part of the page's one form.
        const QString search = u"<input type=\"text\" id=\"txtKeyword\" name=\"txtKeyword\" "
                               "placeholder=\"站内搜索\"><input type=\"submit\" id=\"btnSearch\" "
                               "name=\"btnSearch\" value=\"搜索\">"_s;
        html += u"<div class=\"topbar\"><div class=\"logo\"><span class=\"mark\">V</span>Varnelle"
                "<small>网络培训学院 · 继续教育在线学习平台</small></div>"_s
            + (pageForm ? u"<div class=\"search\">"_s + search + u"</div>"_s
                        : u"<form class=\"search\" method=\"get\" action=\"/Search.aspx\">"_s + search
                            + u"</form>"_s)
            + u"<div class=\"user\">"_s;
        // An empty name means nobody is logged in; logoutLink has no effect then.
        if (page.userName.isEmpty())
            html += u"<a href=\"/Space/Login.aspx\">学员登录</a>"_s;
        else
            html += u"欢迎您，"_s + escape(page.userName)
                + (page.logoutLink ? u" &nbsp;|&nbsp; <a href=\"/Space/Logout.aspx\">退出</a>"_s : QString());
        html += u"</div></div>\n<div class=\"nav\"><a href=\"/\">网站首页</a>"
                "<a href=\"/Space/Default.aspx\">个人空间</a><a href=\"/Study/CourseList.aspx\">我的课程</a>"
                "<a href=\"/#notice\">通知公告</a><a href=\"/#help\">帮助中心</a></div>\n"_s;
    }
    html += page.body;
    if (page.navigation) {
        html += u"\n<div class=\"footer\">主办单位：Varnelle 网络培训学院 &nbsp; 技术支持热线：400-000-0000"
                "<br>建议使用 1366×768 以上分辨率浏览本站</div>"_s;
    }
    // Closed after the footer, to match the opening tag ahead of the header.
    if (pageForm)
        html += u"\n</form>"_s;
    html += u"\n</body>\n</html>\n"_s;
    return html;
}
