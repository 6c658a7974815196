#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class CreditChart;
class QLabel;
class QPushButton;
class QTableWidget;
class StudyReport;

// "学习报告": one row per course of the automatic run with what it played, what the platform
// credited and what each kind of recovery cost, a course whose credit lags marked, and the chart
// of the credited time over the run. "导出" writes it as CSV and HTML into a folder the person
// picks.
class StudyReportPage : public QWidget
{
    Q_OBJECT
public:
    // The folder to export into, asked of the person; empty when they cancelled. Tests give their
    // own instead of the dialog.
    using FolderChooser = std::function<QString(QWidget *parent)>;

    explicit StudyReportPage(const StudyReport &report, QWidget *parent = nullptr);

    void setFolderChooser(FolderChooser chooser);

    // "导出".
    void Btn_exportClick();

    QLabel *lbl_note;
    QTableWidget *grd_bg;
    CreditChart *cht_jr;
    QLabel *lbl_export;
    QPushButton *Btn_export;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The table follows the report only while the page is shown; showing it fills it anew.
    void fill();

    QPointer<const StudyReport> m_report;
    FolderChooser m_chooseFolder;
};
