#pragma once

#include "browser/EngineSetup.h"
#include "browser/MessageBoxes.h"

#include <QApplication>
#include <QTest>

// Like QTEST_MAIN, but prepares the browser engine the way the program does before the
// application object exists, so tests that load pages see the same engine settings.
// AppClass is the application object: QApplication below the windows layer, the program's own
// Application (which discards escaped errors) for window tests.
#define VARNELLE_TEST_MAIN_WITH(AppClass, TestObject)                                              \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        EngineSetup::prepareProcess();                                                             \
        AppClass app(argc, argv);                                                                  \
        EngineSetup::applicationCreated();                                                         \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        MessageBoxes::setUnansweredHandler([](const QString &text) {                               \
            QTest::qFail(qPrintable(QStringLiteral("a box appeared with no answer queued: ") + text), \
                         __FILE__, __LINE__);                                                      \
        });                                                                                        \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

#define VARNELLE_TEST_MAIN(TestObject) VARNELLE_TEST_MAIN_WITH(QApplication, TestObject)
