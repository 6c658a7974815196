#pragma once

#include "app/EngineSetup.h"

#include "app/Application.h"
#include <QTest>

// Like QTEST_MAIN, but prepares the browser engine the way the program does before the
// application object exists, so tests that load pages see the same engine settings.
#define VARNELLE_TEST_MAIN(TestObject)                                                             \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        EngineSetup::prepareProcess();                                                             \
        Application app(argc, argv);                                                              \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
