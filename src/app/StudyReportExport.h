#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

class StudyReport;

// The study report as files a person keeps or sends on: a CSV table (UTF-8 with a byte order
// mark, so spreadsheet programs take the Chinese for what it is) and an HTML page that holds
// everything it shows, the chart included as a PNG in the page itself.
namespace StudyReportExport {

struct Files {
    QString csv;
    QString html;
};

// What the columns mean, in a sentence each; the report page shows it too.
QString note();

// The course table, then the credited time of each course at each reading that changed it.
QByteArray csv(const StudyReport &report);
// The chart as the report page draws it, at twice its size for sharp print.
QImage chartImage(const StudyReport &report);
QString html(const StudyReport &report);

// Writes both files into folder, named after the report's time, and returns their paths; none,
// with a text for the person, when either could not be written.
std::optional<Files> write(const StudyReport &report, const QString &folder, QString *error);

} // namespace StudyReportExport
