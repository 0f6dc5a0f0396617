// main() for QtTest widget tests: the offscreen platform, the Fusion style and DejaVu Sans, so
// that sizes and pixels do not depend on the machine; skips reach CTest as skips.
#pragma once

#include "TestRun.h"

#include <QApplication>
#include <QTest>

namespace QorTest {
// The Fusion style and DejaVu Sans at 12 pixels; the application object must exist.
void PrepareWidgets();
} // namespace QorTest

#define QOR_GUI_TEST_MAIN(TestObject)                                                              \
    int main(int argc, char** argv) {                                                              \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                                   \
        QApplication app(argc, argv);                                                              \
        QorTest::PrepareWidgets();                                                                 \
        TestObject tc;                                                                             \
        return QorTest::RunQtTest(tc, argc, argv);                                                 \
    }
