#pragma once

#include "TestMain.h"
#include "app/Application.h"

// Window tests run under the program's own application object.
#define VARNELLE_WINDOW_TEST_MAIN(TestObject) VARNELLE_TEST_MAIN_WITH(Application, TestObject)
