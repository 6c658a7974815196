// "排队挂机" as the program puts it together: the dialog lists the stored students in their order
// with a tick box each, moves them up and down, keeps order and ticks between two showings, turns
// down an OK with nothing ticked and drops a student removed while it waited; the queue started
// from it takes the ticked students in the order shown, and a student removed while the queue
// waits for their turn is handed off and skipped, the queue going on to its end. How many students
// study at once is 1 unless chosen, kept between showings, and never more than the memory allows.

#include "WindowFixture.h"
#include "WindowTestMain.h"
#include "app/MainWindow.h"
#include "app/QueueDialog.h"
#include "base/LaneLimit.h"
#include "browser/MessageBoxes.h"
#include "courses/StudyQueue.h"
#include "courses/WholeNumberSpinBox.h"
#include "store/StudyState.h"
#include "study/HandOff.h"

#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QStringList kStudents {QStringLiteral("王小明"), QStringLiteral("李小红"), QStringLiteral("张大力")};

QStringList rowsOf(const QueueDialog &dialog)
{
    QStringList rows;
    for (int k = 0; k < dialog.lst_students->count(); ++k) {
        const QListWidgetItem *item = dialog.lst_students->item(k);
        rows << (item->checkState() == Qt::Checked ? QStringLiteral("+") : QStringLiteral("-")) + item->text();
    }
    return rows;
}

void tick(QueueDialog &dialog, const QString &name)
{
    const QList<QListWidgetItem *> items = dialog.lst_students->findItems(name, Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    items.first()->setCheckState(Qt::Checked);
}

// A meminfo of the machine with room for lanes lanes.
bool writeMeminfo(const QString &path, int lanes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const qint64 kibibytes = qint64(lanes) * LaneLimit::kBytesPerLane / 1024 + 1000;
    return file.write("MemTotal:       16312344 kB\nMemAvailable:   " + QByteArray::number(kibibytes) + " kB\n") > 0;
}

void select(QueueDialog &dialog, const QString &name)
{
    dialog.lst_students->setCurrentItem(dialog.lst_students->findItems(name, Qt::MatchExactly).value(0));
}

} // namespace

class TestQueueDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void ordersTheTickedStudents();
    void keepsOrderAndTicksBetweenShowings();
    void nothingTickedIsTurnedDown();
    void dropsAStudentRemovedWhileItWaits();
    void skipsAStudentRemovedWhileTheQueueWaits();
    void studentsAtOnceAreKeptWithinTheMemory();
    void screenshot();

private:
    bool addStudent(
        const QString &name, const QString &loginUrl = QStringLiteral("http://www.varnelle.cn.localhost:9/login"))
    {
        return m_f->dbase.insertStudent(
            StudentRecord {name, loginUrl, QStringLiteral("110101199001011234"), QStringLiteral("pw"), 600});
    }
    QueueDialog &dialog() { return m_f->program->queueDialog(); }

    std::unique_ptr<WindowFixture> m_f;
};

void TestQueueDialog::init()
{
    MessageBoxes::clearTestState();
    m_f = std::make_unique<WindowFixture>();
    for (const QString &name : kStudents)
        QVERIFY(addStudent(name));
}

void TestQueueDialog::cleanup()
{
    m_f->automation->studyQueue().cancel();
    dialog().hide();
    m_f.reset();
    MessageBoxes::clearTestState();
}

void TestQueueDialog::ordersTheTickedStudents()
{
    QueueDialog &d = dialog();
    d.show();
    QCOMPARE(rowsOf(d), (QStringList {u"-王小明"_s, u"-李小红"_s, u"-张大力"_s}));
    tick(d, QStringLiteral("王小明"));
    tick(d, QStringLiteral("张大力"));
    // The last one up to the top, then a step past the top that moves nothing.
    select(d, QStringLiteral("张大力"));
    d.Btn_up->click();
    d.Btn_up->click();
    d.Btn_up->click();
    QCOMPARE(rowsOf(d), (QStringList {u"+张大力"_s, u"+王小明"_s, u"-李小红"_s}));
    QCOMPARE(d.lst_students->currentItem()->text(), QStringLiteral("张大力"));
    select(d, QStringLiteral("李小红"));
    d.Btn_down->click();
    QCOMPARE(rowsOf(d), (QStringList {u"+张大力"_s, u"+王小明"_s, u"-李小红"_s}));
    select(d, QStringLiteral("张大力"));
    d.Btn_down->click();
    QCOMPARE(rowsOf(d), (QStringList {u"+王小明"_s, u"+张大力"_s, u"-李小红"_s}));

    d.cmb_finish->setCurrentIndex(1);
    d.spn_minutes->setValue(45);
    d.Btn_ok->click();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(d.chosen(), (QStringList {u"王小明"_s, u"张大力"_s}));
    QCOMPARE(d.finishAction(), FinishAction::CloseProgram);
    QCOMPARE(d.minutesPerCourse(), 45);
    QVERIFY(MessageBoxes::shown().isEmpty());

    // From the tool button: the queue takes the students as the dialog ordered them.
    QObject::connect(
        &d, &QueueDialog::formShown, &d, [&d] { d.Btn_ok->click(); },
        Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    m_f->window->ui().Btn_pdgj->click();
    const std::optional<KeptQueue> &queue = m_f->automation->studyQueue().queue();
    QVERIFY(queue);
    QCOMPARE(queue->students.size(), 2);
    QCOMPARE(queue->students[0].name, QStringLiteral("王小明"));
    QCOMPARE(queue->students[1].name, QStringLiteral("张大力"));
    QCOMPARE(queue->finishAction, FinishAction::CloseProgram);
    QCOMPARE(queue->minutesPerCourse, 45);
    // Kept in the store as it starts.
    KeptQueue kept;
    QCOMPARE(m_f->dbase.keptQueue().readKeptQueue(kept), Tdm_Dbase::KeptRunRead::Kept);
    QCOMPARE(kept, *queue);
}

void TestQueueDialog::keepsOrderAndTicksBetweenShowings()
{
    QueueDialog &d = dialog();
    d.show();
    tick(d, QStringLiteral("李小红"));
    select(d, QStringLiteral("李小红"));
    d.Btn_up->click();
    d.Btn_cancel->click();
    QVERIFY(!d.isVisible());
    // One removed and one added meanwhile: the rest keep their place, the new one comes last.
    QVERIFY(m_f->dbase.deleteStudent(QStringLiteral("张大力")));
    QVERIFY(addStudent(QStringLiteral("赵六")));
    d.show();
    QCOMPARE(rowsOf(d), (QStringList {u"+李小红"_s, u"-王小明"_s, u"-赵六"_s}));
}

void TestQueueDialog::nothingTickedIsTurnedDown()
{
    QueueDialog &d = dialog();
    d.show();
    MessageBoxes::setNextAnswer(QMessageBox::Ok);
    d.Btn_ok->click();
    QVERIFY(d.isVisible());
    QCOMPARE(MessageBoxes::shown().size(), 1);
    QCOMPARE(MessageBoxes::shown().first().text, QStringLiteral("请您先选择要排队挂机的学员！"));
    QVERIFY(!m_f->automation->studyQueue().active());
}

void TestQueueDialog::dropsAStudentRemovedWhileItWaits()
{
    QueueDialog &d = dialog();
    d.show();
    tick(d, QStringLiteral("王小明"));
    tick(d, QStringLiteral("李小红"));
    QVERIFY(m_f->dbase.deleteStudent(QStringLiteral("李小红")));
    MessageBoxes::setNextAnswer(QMessageBox::Ok);
    d.Btn_ok->click();
    // Told, and left for the person to confirm what is left.
    QVERIFY(d.isVisible());
    QCOMPARE(MessageBoxes::shown().size(), 1);
    QVERIFY(MessageBoxes::shown().first().text.contains(QStringLiteral("李小红")));
    QCOMPARE(rowsOf(d), (QStringList {u"+王小明"_s, u"-张大力"_s}));
    d.Btn_ok->click();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(d.chosen(), QStringList {QStringLiteral("王小明")});
}

void TestQueueDialog::skipsAStudentRemovedWhileTheQueueWaits()
{
    StudyQueue &queue = m_f->automation->studyQueue();
    QSignalSpy skipped(&queue, &StudyQueue::studentSkipped);
    QSignalSpy finished(&queue, &StudyQueue::finished);
    QSignalSpy handedOff(&m_f->automation->handOff(), &HandOff::handedOff);
    StudyState &state = m_f->pubdata.studyState();
    state.finishAction = FinishAction::PowerOff;
    QVERIFY(queue.start(kStudents.mid(0, 2), FinishAction::Stop, 30));
    // Gone before the queue comes to them: the login reads the store at the student's turn.
    QVERIFY(m_f->dbase.deleteStudent(QStringLiteral("王小明")));
    QVERIFY(finished.wait(20000));
    // Both are handed off, each with their own text; the queue's own finishing action ends it.
    QCOMPARE(skipped.size(), 2);
    QCOMPARE(skipped[0][0].toString(), QStringLiteral("王小明"));
    QVERIFY2(
        skipped[0][1].toString().contains(QStringLiteral("系统中已没有学员")), qPrintable(skipped[0][1].toString()));
    QCOMPARE(skipped[1][0].toString(), QStringLiteral("李小红"));
    QCOMPARE(handedOff.size(), 2);
    QCOMPARE(m_f->shutdown.requests, 0);
    QCOMPARE(state.finishAction, FinishAction::Stop);
    QVERIFY(!queue.active());
    KeptQueue kept;
    QCOMPARE(m_f->dbase.keptQueue().readKeptQueue(kept), Tdm_Dbase::KeptRunRead::NoRun);
}

void TestQueueDialog::studentsAtOnceAreKeptWithinTheMemory()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString meminfo = dir.filePath(QStringLiteral("meminfo"));
    QVERIFY(writeMeminfo(meminfo, 3));
    QueueDialog &d = dialog();
    d.setLaneLimit(LaneLimit(meminfo));
    // One at a time unless chosen otherwise.
    QCOMPARE(d.laneCount(), 1);
    d.show();
    QCOMPARE(d.spn_lanes->value(), 1);
    QCOMPARE(d.spn_lanes->minimum(), 1);
    QCOMPARE(d.spn_lanes->maximum(), 3);
    tick(d, QStringLiteral("王小明"));
    d.Btn_ok->click();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(d.laneCount(), 1);

    // More than the memory allows cannot be typed or set.
    d.show();
    d.spn_lanes->selectAll();
    QTest::keyClicks(d.spn_lanes, QStringLiteral("7"));
    d.spn_lanes->setValue(9);
    QCOMPARE(d.spn_lanes->value(), 3);
    d.Btn_ok->click();
    QCOMPARE(d.laneCount(), 3);
    QCOMPARE(d.minutesPerCourse(), m_f->pubdata.studyState().minutesPerCourse);

    // Kept for the next showing; what a cancel left behind is not.
    d.show();
    QCOMPARE(d.spn_lanes->value(), 3);
    d.spn_lanes->setValue(2);
    d.Btn_cancel->click();
    QCOMPARE(d.laneCount(), 3);
    d.show();
    QCOMPARE(d.spn_lanes->value(), 3);
    d.hide();

    // The memory is read at each showing: with room for two lanes now, two it is; with room for
    // eight and more, eight at most.
    QVERIFY(writeMeminfo(meminfo, 2));
    d.show();
    QCOMPARE(d.spn_lanes->maximum(), 2);
    QCOMPARE(d.spn_lanes->value(), 2);
    d.Btn_ok->click();
    QCOMPARE(d.laneCount(), 2);
    QVERIFY(writeMeminfo(meminfo, 12));
    d.show();
    QCOMPARE(d.spn_lanes->maximum(), LaneLimit::kMostLanes);
    QCOMPARE(d.spn_lanes->value(), 2);
    d.hide();
}

// A picture of the dialog for a person to look at; taken only when a folder is named.
void TestQueueDialog::screenshot()
{
    const QString folder = qEnvironmentVariable("VARNELLE_SHOTS_DIR");
    if (folder.isEmpty())
        QSKIP("VARNELLE_SHOTS_DIR names no folder for the pictures");
    QVERIFY(QDir().mkpath(folder));
    QueueDialog &d = dialog();
    d.show();
    tick(d, QStringLiteral("王小明"));
    tick(d, QStringLiteral("张大力"));
    select(d, QStringLiteral("张大力"));
    d.Btn_up->click();
    d.cmb_finish->setCurrentIndex(2);
    QVERIFY(d.grab().save(folder + QStringLiteral("/study-queue-dialog.png")));
    d.hide();

    // With three students at once, on a machine with room for eight.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeMeminfo(dir.filePath(QStringLiteral("meminfo")), 8));
    d.setLaneLimit(LaneLimit(dir.filePath(QStringLiteral("meminfo"))));
    d.show();
    d.spn_lanes->setValue(3);
    QVERIFY(d.grab().save(folder + QStringLiteral("/queue-dialog-lanes.png")));
}

VARNELLE_WINDOW_TEST_MAIN(TestQueueDialog)
#include "tst_queuedialog.moc"
