#pragma once

#include "study/RunJournal.h"

#include <QPointer>
#include <QWidget>

class QPushButton;
class QTableWidget;
class QTabWidget;
class StudyReport;
class StudyReportPage;

// "运行记录": the run journal, newest last, with the courses of the automatic run below it, and on
// a second page "学习报告", what the platform credited course by course (StudyReportPage). Made
// once and reused; it is not modal and is owned by no window, so the answering of page boxes,
// which looks only at windows the main window owns, never takes it for one of them, and the
// program still ends with its main window while it is open.
class Tfrm_yxjl : public QWidget
{
    Q_OBJECT
public:
    Tfrm_yxjl(RunJournal &journal, const StudyReport &report, QWidget *parent = nullptr);

    // Shows the window, or brings it to the front when it is already open.
    void open();

    // "复制": the journal as text onto the clipboard.
    void Btn_copyClick();
    void Btn_closeClick();

    QTabWidget *pgc_yxjl;
    QTableWidget *grd_jl;
    QTableWidget *grd_kc;
    StudyReportPage *pg_bg;
    QPushButton *Btn_copy;
    QPushButton *Btn_close;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The tables are kept up to date only while the window is shown; showing it fills them anew.
    void fillEntries();
    void fillCourses();
    void entryAdded();
    void lastEntryChanged();
    void oldestDropped();
    void setEntryRow(int row, const RunJournal::Entry &entry);
    void scrollToEnd();

    QPointer<RunJournal> m_journal;
};
