// The main function of a window test: the program's own application
// object, so that escaped errors reach the top-level error display as in
// the program, with the boxes answered by RecordingDialogs.
#pragma once

#include <QTest>

#include "CorvanApplication.h"
#include "RecordingDialogs.h"

#define CORVAN_TEST_MAIN(TestClass)             \
  int main(int argc, char* argv[]) {            \
    RecordingDialogs dialogs;                   \
    CorvanApplication app(argc, argv, dialogs); \
    TestClass test(dialogs);                    \
    return QTest::qExec(&test, argc, argv);     \
  }
