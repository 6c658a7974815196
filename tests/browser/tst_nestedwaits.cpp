// Loops nested in handlers that run as posted events: what every page operation in such a handler
// relies on, checked without the browser engine, whose own activity would wake a stalled loop at
// random moments. The engine asks for its next slice of work with one posted event and asks again
// only once that slice has run, so a page operation's nested loop must deliver an event that was
// already queued behind the handler when the handler started; nothing else will wake it.

#include "PostedHandlers.h"
#include "TestMain.h"

#include <QEventLoop>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>

class TestNestedWaits : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void trigger();
    void handlerFinished();

private Q_SLOTS:
    void eventsQueuedBehindAHandlerReachItsNestedLoop_data();
    void eventsQueuedBehindAHandlerReachItsNestedLoop();
    void emptyDispatcherVariableChangesNothing();
};

void TestNestedWaits::eventsQueuedBehindAHandlerReachItsNestedLoop_data()
{
    addPostedHandlerRows();
}

void TestNestedWaits::eventsQueuedBehindAHandlerReachItsNestedLoop()
{
    QFETCH(Dispatch, how);
    QFETCH(OuterLoop, outer);
    QObject scope;
    bool laterRan = false;
    bool laterRanInside = false;
    whenEmitted(this, &TestNestedWaits::trigger, &scope, how, [&] {
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(&scope, &QObject::objectNameChanged, &loop, &QEventLoop::quit);
        limit.start(2000);
        if (!laterRan)
            loop.exec();
        laterRanInside = laterRan;
        Q_EMIT handlerFinished();
    });
    QSignalSpy finished(this, &TestNestedWaits::handlerFinished);
    Q_EMIT trigger();
    // Queued behind the handler's own event.
    QMetaObject::invokeMethod(
        &scope,
        [&] {
            laterRan = true;
            scope.setObjectName(QStringLiteral("later ran"));
        },
        Qt::QueuedConnection);

    QVERIFY(runOuterLoop(outer, finished, 10000));
    QVERIFY(laterRanInside);
}

void TestNestedWaits::emptyDispatcherVariableChangesNothing()
{
    // Qt reads an empty QT_NO_GLIB as unset and would take the GLib dispatcher, under which the
    // check above fails; the program must keep its own choice. A copy of this test started with
    // the empty variable has to pass that check.
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_NO_GLIB"), QString());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    QSignalSpy done(&child, &QProcess::finished);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("eventsQueuedBehindAHandlerReachItsNestedLoop")});
    QVERIFY(done.wait(60000));
    const QByteArray output = child.readAll();
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QVERIFY2(child.exitCode() == 0, output.constData());
}

VARNELLE_TEST_MAIN(TestNestedWaits)
#include "tst_nestedwaits.moc"
