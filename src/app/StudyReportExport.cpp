/*
 * Turns a study report into the contents of two files and puts them in one folder. write asks csv
 * and html for their contents, and html in turn renders chartImage and embeds it as a PNG. Both
 * formats take titles and row texts from the same StudyReport functions, so their course tables
 * agree. Nothing is kept between calls; each works from the report it is given.
 */
#include "app/StudyReportExport.h"

#include "app/CreditChart.h"
#include "study/StudyReport.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>
#include <QStringList>

namespace {

const QSize kChartSize(880, 340);

// A field as spreadsheet programs read it: quoted when it holds a separator, a quote or a line
// break, its quotes doubled.
QString csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r'))) {
        return text;
    }
    // Example: a"b,c holds a quote and a comma, so its quote is doubled and the whole is wrapped:
    // "a""b,c".
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString csvLine(const QStringList &fields)
{
    QStringList quoted;
    for (const QString &field : fields)
        quoted << csvField(field);
    // Line ends as the spreadsheet programs of the users' desktops write them.
    return quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

// Texts are escaped here, so callers pass them raw. The two-argument arg fills its places in one
// pass, so a %1 inside a text stays as it is.
QString cellsHtml(const QStringList &texts, const QString &tag)
{
    QString row;
    for (const QString &text : texts)
        row += QStringLiteral("<%1>%2</%1>").arg(tag, text.toHtmlEscaped());
    return row;
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only in commit. If open fails
    // or fewer bytes are taken than given, commit is skipped and an earlier file at this path
    // stays whole.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit();
}

const QString kStyle = QStringLiteral(
    "body{font-family:'Noto Sans CJK SC','Microsoft YaHei','PingFang SC',sans-serif;color:#333;margin:24px;}"
    "h1{font-size:22px;margin:0 0 4px;}p{margin:4px 0;font-size:13px;}p.meta{color:#666;}"
    "table{border-collapse:collapse;margin:14px 0;font-size:13px;}"
    "th,td{border:1px solid #ccc;padding:4px 8px;white-space:nowrap;}th{background:#f2f2f2;font-weight:600;}"
    "td.n{text-align:right;font-variant-numeric:tabular-nums;}"
    "tr.lag td{background:#fdecea;}tr.lag td.state{color:#c62828;font-weight:600;}"
    "span.key{display:inline-block;width:10px;height:10px;margin-right:6px;border-radius:2px;}"
    "img{border:1px solid #ddd;}");

} // namespace

namespace StudyReportExport {

QString note()
{
    return QStringLiteral(
        "时间单位：分钟。播放：软件看到播放页的学习时间前进的分钟数；记入：课程表显示平台记入的学习时间"
        "在本次运行中增加的分钟数；各项丢失：软件每次恢复故障时已播放但没有记入、之后也没有补记的分钟数。"
        "记入比播放少过一次自动保存间隔的课程标为“记入落后”。");
}

QByteArray csv(const StudyReport &report)
{
    QString text = csvLine(StudyReport::columnTitles());
    for (const StudyReport::Course &course : report.courses())
        text += csvLine(StudyReport::rowTexts(course));
    // An empty line parts the course table from the readings below it, which have three columns of
    // their own.
    text += QStringLiteral("\r\n");
    text += csvLine({QStringLiteral("课程"), QStringLiteral("时间"), QStringLiteral("已记入（分钟）")});
    for (const StudyReport::Course &course : report.courses()) {
        for (const StudyReport::Point &point : course.credit)
            text += csvLine(
                {course.name, StudyReport::timeText(point.time), StudyReport::minutesText(point.creditSeconds)});
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QImage chartImage(const StudyReport &report)
{
    // 1760 by 680 pixels; with the ratio of 2 the painter still works in 880 by 340 units, the
    // size the page gives the img tag.
    QImage image(kChartSize * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::white);
    QPainter painter(&image);
    CreditChart::paint(painter, QRectF(QPointF(0, 0), QSizeF(kChartSize)), report.courses());
    painter.end();
    return image;
}

QString html(const StudyReport &report)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    chartImage(report).save(&buffer, "PNG");

    QString rows;
    const QList<StudyReport::Course> &courses = report.courses();
    for (qsizetype i = 0; i < courses.size(); ++i) {
        const StudyReport::Course &course = courses.at(i);
        const QStringList texts = StudyReport::rowTexts(course);
        rows += course.lagging ? QStringLiteral("<tr class=\"lag\">") : QStringLiteral("<tr>");
        rows += QStringLiteral("<td><span class=\"key\" style=\"background:%1\"></span>%2</td>")
                    .arg(CreditChart::colourOf(i).name(), texts.at(0).toHtmlEscaped());
        for (qsizetype c = 1; c < texts.size(); ++c) {
            // Column 3 takes the state style, which turns red only inside a lag row; columns from
            // 5 on are right-aligned figures; 1, 2 and 4 stay plain.
            const QString cls = c == 3 ? QStringLiteral(" class=\"state\"")
                : c >= 5               ? QStringLiteral(" class=\"n\"")
                                       : QString();
            rows += QStringLiteral("<td%1>%2</td>").arg(cls, texts.at(c).toHtmlEscaped());
        }
        rows += QStringLiteral("</tr>\n");
    }
    // All eight places are filled by one arg call. Chained calls would scan text already inserted,
    // and a course name holding %6 would then be changed.
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
                          "<title>学习报告</title>\n<style>%1</style>\n</head>\n<body>\n<h1>学习报告</h1>\n"
                          "<p class=\"meta\">导出时间：%2</p>\n<p>%3</p>\n<table>\n<tr>%4</tr>\n%5</table>\n"
                          "<img alt=\"记入进度\" width=\"%6\" height=\"%7\" src=\"data:image/png;base64,%8\">\n"
                          "</body>\n</html>\n")
        .arg(kStyle, StudyReport::timeText(report.now()).toHtmlEscaped(), note().toHtmlEscaped(),
            cellsHtml(StudyReport::columnTitles(), QStringLiteral("th")), rows, QString::number(kChartSize.width()),
            QString::number(kChartSize.height()), QString::fromLatin1(png.toBase64()));
}

std::optional<Files> write(const StudyReport &report, const QString &folder, QString *error)
{
    // Both files share this stem; a report time of 23:59:59 ends it in -235959. It counts whole
    // seconds, so a second export into the same folder with the same report time replaces the
    // first.
    const QString stem = QStringLiteral("学习报告-") + report.now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QDir dir(folder);
    const Files files {dir.filePath(stem + QStringLiteral(".csv")), dir.filePath(stem + QStringLiteral(".html"))};
    // Both contents are built before the first write, as the list is complete before the loop
    // starts.
    for (const auto &[path, content] :
        {std::pair {files.csv, csv(report)}, std::pair {files.html, html(report).toUtf8()}}) {
        // The first failure ends the loop; when the HTML fails, the CSV has already been committed
        // and stays in the folder.
        if (!writeFile(path, content)) {
            if (error) {
                *error = QStringLiteral(
                    "学习报告导出失败：不能在文件夹“%1”中写入文件“%2”。请确认这个文件夹存在、可以写入，"
                    "或者另选一个文件夹再导出。")
                             .arg(QDir::toNativeSeparators(folder), QFileInfo(path).fileName());
            }
            return std::nullopt;
        }
    }
    return files;
}

} // namespace StudyReportExport
