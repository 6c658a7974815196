/*
 * Shows the report as a table above a chart and exports it on request. fill rebuilds the table
 * each time the page is shown and, while it is visible, after each change the report signals; it
 * then asks the chart to repaint. The export does not read the table: Btn_exportClick passes the
 * report itself, with the chosen folder, to StudyReportExport::write. The page does not own the
 * report; its pointer turns null when the report is destroyed.
 */
#include "app/StudyReportPage.h"

#include "app/CreditChart.h"
#include "app/StudyReportExport.h"
#include "browser/MessageBoxes.h"
#include "study/RunJournal.h"
#include "study/StudyReport.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Columns from "播放" on are minutes, and the course name, the three times, the state and the
// progress text come before them.
constexpr int kFirstMinutesColumn = 5;
// Must match the column order of StudyReport::rowTexts; the HTML export relies on the same index
// for the state.
constexpr int kStateColumn = 3;
const QColor kLagBackground(0xfd, 0xec, 0xea);
const QColor kLagText(0xc6, 0x28, 0x28);

QIcon colourKey(const QColor &colour)
{
    QPixmap key(12, 12);
    key.fill(Qt::transparent);
    QPainter painter(&key);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(1, 1, 10, 10), 2, 2);
    return QIcon(key);
}

} // namespace

StudyReportPage::StudyReportPage(const StudyReport &report, QWidget *parent)
    : QWidget(parent)
    , lbl_note(new QLabel(StudyReportExport::note(), this))
    , grd_bg(new QTableWidget(0, int(StudyReport::columnTitles().size()), this))
    , cht_jr(new CreditChart(report, this))
    , lbl_export(new QLabel(this))
    , Btn_export(new QPushButton(QStringLiteral("导出"), this))
    , m_report(&report)
    , m_chooseFolder([](QWidget *owner) {
        return QFileDialog::getExistingDirectory(owner, QStringLiteral("选择导出学习报告的文件夹"), QDir::homePath());
    })
{
    setObjectName(QStringLiteral("pg_bg"));
    lbl_note->setObjectName(QStringLiteral("lbl_note"));
    lbl_note->setWordWrap(true);
    grd_bg->setObjectName(QStringLiteral("grd_bg"));
    grd_bg->setHorizontalHeaderLabels(StudyReport::columnTitles());
    grd_bg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grd_bg->setSelectionBehavior(QAbstractItemView::SelectRows);
    grd_bg->setWordWrap(false);
    grd_bg->verticalHeader()->hide();
    grd_bg->verticalHeader()->setDefaultSectionSize(22);
    // The course name takes what room is left; the figures keep their widths.
    grd_bg->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Every column as wide as its title or its widest text, so the row fits a common screen whole.
    const QFontMetrics metrics = grd_bg->fontMetrics();
    const QFontMetrics titleMetrics = grd_bg->horizontalHeader()->fontMetrics();
    // The sample has two digits in month, day and hour, so that times with the longest numbers
    // fit.
    const int timeWidth
        = metrics.horizontalAdvance(RunJournal::timeText(QDateTime(QDate(2000, 12, 28), QTime(23, 59, 59))));
    const int minutesWidth = metrics.horizontalAdvance(QStringLiteral("0000.0"));
    // Column 0 starts from 190, though its stretch mode settles the real width; columns 1 and 2
    // use the time sample, the rest the minutes sample. A title 60 wide against a content of 42
    // gives 60 + 18 = 78.
    for (int c = 0; c < grd_bg->columnCount(); ++c) {
        int content = minutesWidth;
        if (c == 0)
            content = 190;
        else if (c <= 2)
            content = timeWidth;
        const int title = titleMetrics.horizontalAdvance(StudyReport::columnTitles().at(c));
        grd_bg->setColumnWidth(c, std::max(title, content) + 18);
    }
    lbl_export->setObjectName(QStringLiteral("lbl_export"));
    lbl_export->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Btn_export->setObjectName(QStringLiteral("Btn_export"));

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(grd_bg);
    splitter->addWidget(cht_jr);
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lbl_export, 1);
    buttons->addWidget(Btn_export);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbl_note);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);

    connect(Btn_export, &QPushButton::clicked, this, &StudyReportPage::Btn_exportClick);
    // Changes that come while the page is hidden are skipped here; showEvent reads the report
    // afresh, so the table catches up.
    connect(&report, &StudyReport::changed, this, [this] {
        if (isVisible())
            fill();
    });
}

// The chooser must be callable, since Btn_exportClick calls it without a test, and must return an
// empty text for a cancelled choice.
void StudyReportPage::setFolderChooser(FolderChooser chooser)
{
    m_chooseFolder = std::move(chooser);
}

void StudyReportPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    fill();
}

void StudyReportPage::fill()
{
    // Dropping all rows first deletes the old items with their colours and icons. If the report is
    // gone, the table stays empty.
    grd_bg->setRowCount(0);
    if (!m_report)
        return;
    const QList<StudyReport::Course> &courses = m_report->courses();
    grd_bg->setRowCount(int(courses.size()));
    for (int row = 0; row < grd_bg->rowCount(); ++row) {
        const StudyReport::Course &course = courses.at(row);
        // There must be at least one text, as the icon below is set on the item in column 0
        // without a null test.
        const QStringList texts = StudyReport::rowTexts(course);
        for (int column = 0; column < int(texts.size()); ++column) {
            auto *item = new QTableWidgetItem(texts.at(column));
            item->setToolTip(texts.at(column));
            if (column >= kFirstMinutesColumn)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (course.lagging) {
                item->setBackground(kLagBackground);
                if (column == kStateColumn)
                    item->setForeground(kLagText);
            }
            grd_bg->setItem(row, column, item);
        }
        // The row is also the course's index in the report, and the colour is chosen by it; rows
        // in another order would get other courses' colours.
        grd_bg->item(row, 0)->setIcon(colourKey(CreditChart::colourOf(row)));
    }
    cht_jr->update();
}

void StudyReportPage::Btn_exportClick()
{
    if (!m_report)
        return;
    const QString folder = m_chooseFolder(this);
    // A cancelled choice leaves the paths of the last export on show.
    if (folder.isEmpty())
        return;
    QString error;
    const std::optional<StudyReportExport::Files> files = StudyReportExport::write(*m_report, folder, &error);
    if (!files) {
        // Paths left from an earlier export would look like the result of this failed one.
        lbl_export->clear();
        MessageBoxes::error(this, error);
        return;
    }
    lbl_export->setText(QStringLiteral("已导出：%1  %2")
                            .arg(QDir::toNativeSeparators(files->csv), QDir::toNativeSeparators(files->html)));
}
