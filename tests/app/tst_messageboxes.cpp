// The program's message boxes as the desktop shows them: each one wide enough for its whole title
// beside the frame's buttons, within the screen.

#include "WindowTestMain.h"
#include "browser/MessageBoxes.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>

class TestMessageBoxes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void wideEnoughForTheWholeTitle_data();
    void wideEnoughForTheWholeTitle();
};

void TestMessageBoxes::cleanup()
{
    // As the tests' main has it: a box nobody answers fails the test.
    MessageBoxes::setUnansweredHandler([](const QString &text) { QTest::qFail(qPrintable(text), __FILE__, __LINE__); });
    MessageBoxes::clearTestState();
}

void TestMessageBoxes::wideEnoughForTheWholeTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shot"); // the picture's name in VARNELLE_SHOTS_DIR, if any
    QTest::newRow("the program's title, short text")
        << MessageBoxes::programTitle() << QStringLiteral("请先选择学员。") << QStringLiteral("message-box-title.png");
    QTest::newRow("error") << QStringLiteral("错误") << QStringLiteral("无法打开数据库。") << QString();
    QTest::newRow("a long title") << QStringLiteral("无法关闭计算机：系统的电源管理拒绝了关机请求，请手动关机")
                                  << QStringLiteral("好") << QString();
    QTest::newRow("longer than the screen") << QString(400, QChar(u'长')) << QStringLiteral("好") << QString();
}

void TestMessageBoxes::wideEnoughForTheWholeTitle()
{
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, shot);
    MessageBoxes::setUnansweredHandler(nullptr);
    int width = 0;
    int wanted = 0;
    int screenWidth = 0;
    QTimer::singleShot(0, qApp, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        width = box->width();
        wanted = MessageBoxes::titleWidth(*box, title);
        screenWidth = box->screen()->availableGeometry().width();
        const QString folder = qEnvironmentVariable("VARNELLE_SHOTS_DIR");
        if (!shot.isEmpty() && !folder.isEmpty()) {
            // The frame is the desktop's: wait until it has drawn it, then take the screen there.
            if (!QTest::qWaitForWindowExposed(box))
                return;
            box->screen()
                ->grabWindow(0, box->frameGeometry().x(), box->frameGeometry().y(), box->frameGeometry().width(),
                    box->frameGeometry().height())
                .save(QDir(folder).filePath(shot));
        }
        box->accept();
    });
    MessageBoxes::titled(nullptr, title, text);
    QVERIFY(width > 0);
    // The estimate holds the title in the program's font and room for the frame's buttons.
    const int titleAlone = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(title);
    QVERIFY(wanted >= std::min(titleAlone + 3 * 20, screenWidth - 48));
    QVERIFY2(width >= wanted, qPrintable(QStringLiteral("%1 px wide, %2 wanted").arg(width).arg(wanted)));
    QVERIFY2(
        width <= screenWidth, qPrintable(QStringLiteral("%1 px wide on a screen of %2").arg(width).arg(screenWidth)));
}

VARNELLE_WINDOW_TEST_MAIN(TestMessageBoxes)
#include "tst_messageboxes.moc"
