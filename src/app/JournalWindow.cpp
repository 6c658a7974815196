/*
 * Shows the journal's entries and courses in two tables, with the study report on a second page.
 * Each showing of the window refills both tables from the journal. While it stays visible, the
 * journal's signals add, rewrite or remove single entry rows, which relies on row numbers matching
 * the positions in the journal's list. While it is hidden those signals are ignored, and the next
 * showing catches up.
 */
#include "app/JournalWindow.h"

#include "app/ProgramIcon.h"
#include "app/StudyReportPage.h"
#include "browser/QtWindowSystem.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QTableWidget *makeTable(const QString &name, const QStringList &headers, QWidget *parent)
{
    auto *table = new QTableWidget(0, int(headers.size()), parent);
    table->setObjectName(name);
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Rows are 20 pixels high and do not wrap, so long text is cut short; the tooltip that cell
    // sets shows it whole.
    table->setWordWrap(false);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(20);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

QTableWidgetItem *cell(const QString &text)
{
    // The table takes ownership in setItem and deletes the item it replaces, so rewriting a row
    // leaks nothing.
    auto *item = new QTableWidgetItem(text);
    item->setToolTip(text);
    return item;
}

} // namespace

Tfrm_yxjl::Tfrm_yxjl(RunJournal &journal, const StudyReport &report, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , pgc_yxjl(new QTabWidget(this))
    , grd_jl(makeTable(
          QStringLiteral("grd_jl"), {QStringLiteral("时间"), QStringLiteral("类别"), QStringLiteral("内容")}, this))
    , grd_kc(makeTable(QStringLiteral("grd_kc"),
          {QStringLiteral("课程"), QStringLiteral("打开时间"), QStringLiteral("完成时间")}, this))
    , pg_bg(new StudyReportPage(report, this))
    , Btn_copy(new QPushButton(QStringLiteral("复制"), this))
    , Btn_close(new QPushButton(QStringLiteral("关闭"), this))
    , m_journal(&journal)
{
    setObjectName(QStringLiteral("frm_yxjl"));
    QtWindowSystem::markProgramDialog(this);
    setWindowTitle(QStringLiteral("运行记录"));
    setWindowIcon(ProgramIcon::icon());
    // Left open, it must not keep the program running once the main window has closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(1280, 680);

    grd_jl->setColumnWidth(0, 150);
    grd_jl->setColumnWidth(1, 70);
    grd_kc->setColumnWidth(0, 300);
    grd_kc->setColumnWidth(1, 150);
    Btn_copy->setObjectName(QStringLiteral("Btn_copy"));
    Btn_close->setObjectName(QStringLiteral("Btn_close"));

    auto *splitter = new QSplitter(Qt::Vertical, this);
    // Neither table can be dragged down to nothing.
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(grd_jl);
    splitter->addWidget(grd_kc);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    pgc_yxjl->setObjectName(QStringLiteral("pgc_yxjl"));
    pgc_yxjl->addTab(splitter, QStringLiteral("运行记录"));
    // The window may be made small enough for the journal alone; the report then scrolls.
    auto *reportArea = new QScrollArea(this);
    reportArea->setFrameShape(QFrame::NoFrame);
    // The page grows with the area, and scroll bars appear only when the area is smaller than the
    // page's minimum size.
    reportArea->setWidgetResizable(true);
    reportArea->setWidget(pg_bg);
    pgc_yxjl->addTab(reportArea, QStringLiteral("学习报告"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Btn_copy);
    buttons->addWidget(Btn_close);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(pgc_yxjl, 1);
    layout->addLayout(buttons);

    connect(Btn_copy, &QPushButton::clicked, this, &Tfrm_yxjl::Btn_copyClick);
    connect(Btn_close, &QPushButton::clicked, this, &Tfrm_yxjl::Btn_closeClick);
    connect(&journal, &RunJournal::entryAdded, this, &Tfrm_yxjl::entryAdded);
    connect(&journal, &RunJournal::lastEntryChanged, this, &Tfrm_yxjl::lastEntryChanged);
    connect(&journal, &RunJournal::oldestDropped, this, &Tfrm_yxjl::oldestDropped);
    // A course record may change in any row, so the whole table is filled again.
    connect(&journal, &RunJournal::coursesChanged, this, [this] {
        if (isVisible())
            fillCourses();
    });
}

void Tfrm_yxjl::open()
{
    // show() alone would leave a minimised window minimised. Only that flag is cleared, so a
    // maximised window comes back maximised.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void Tfrm_yxjl::Btn_copyClick()
{
    if (m_journal)
        QGuiApplication::clipboard()->setText(m_journal->text());
}

void Tfrm_yxjl::Btn_closeClick()
{
    close();
}

void Tfrm_yxjl::showEvent(QShowEvent *event)
{
    // A restored window can get a show event too, which merely fills the tables once more.
    QWidget::showEvent(event);
    fillEntries();
    fillCourses();
}

void Tfrm_yxjl::fillEntries()
{
    // Emptied before the check, so that a destroyed journal leaves an empty table and not old
    // rows.
    grd_jl->setRowCount(0);
    if (!m_journal)
        return;
    const QList<RunJournal::Entry> &entries = m_journal->entries();
    grd_jl->setRowCount(int(entries.size()));
    for (int row = 0; row < grd_jl->rowCount(); ++row)
        setEntryRow(row, entries.at(row));
    scrollToEnd();
}

void Tfrm_yxjl::fillCourses()
{
    grd_kc->setRowCount(0);
    if (!m_journal)
        return;
    const QList<RunJournal::CourseRecord> &courses = m_journal->courses();
    grd_kc->setRowCount(int(courses.size()));
    for (int row = 0; row < grd_kc->rowCount(); ++row) {
        const RunJournal::CourseRecord &course = courses.at(row);
        // A course with a student is shown as student：course, one without by its name alone.
        grd_kc->setItem(
            row, 0, cell(course.student.isEmpty() ? course.name : course.student + QStringLiteral("：") + course.name));
        grd_kc->setItem(row, 1, cell(RunJournal::timeText(course.openedAt)));
        grd_kc->setItem(row, 2, cell(RunJournal::timeText(course.finishedAt)));
    }
    grd_kc->scrollToBottom();
}

void Tfrm_yxjl::entryAdded()
{
    if (!isVisible() || !m_journal)
        return;
    // The row count before the insert is the new row's index: with 5 rows the entry goes into row
    // 5, at the end. The entry must already be in the journal's list when the signal arrives,
    // because last() is read here.
    const int row = grd_jl->rowCount();
    grd_jl->insertRow(row);
    setEntryRow(row, m_journal->entries().last());
    scrollToEnd();
}

void Tfrm_yxjl::lastEntryChanged()
{
    // With no rows the index below would be -1.
    if (!isVisible() || !m_journal || grd_jl->rowCount() == 0)
        return;
    setEntryRow(grd_jl->rowCount() - 1, m_journal->entries().last());
    scrollToEnd();
}

void Tfrm_yxjl::oldestDropped()
{
    // The oldest entry is in row 0, and removing it moves the others up in step with the journal.
    // One signal removes one row, so each dropped entry needs its own.
    if (isVisible() && grd_jl->rowCount() > 0)
        grd_jl->removeRow(0);
}

void Tfrm_yxjl::setEntryRow(int row, const RunJournal::Entry &entry)
{
    grd_jl->setItem(row, 0, cell(RunJournal::timeText(entry.time)));
    grd_jl->setItem(row, 1, cell(RunJournal::kindText(entry.kind)));
    grd_jl->setItem(row, 2, cell(RunJournal::entryText(entry)));
}

void Tfrm_yxjl::scrollToEnd()
{
    grd_jl->scrollToBottom();
}
