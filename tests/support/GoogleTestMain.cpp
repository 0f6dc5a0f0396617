// main() of the GoogleTest programs. QOR_TEST_APPLICATION names the Qt application object the
// tests need (none, QCoreApplication for an event loop, QGuiApplication for fonts and images,
// QApplication for widgets); CMake builds one main per kind.
#include "TestRun.h"

#if QOR_TEST_APPLICATION == 1
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#elif QOR_TEST_APPLICATION == 2
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#elif QOR_TEST_APPLICATION == 3
#include "GuiTestMain.h"
using TestApplication = QApplication;
#endif

int main(int argc, char** argv) {
#if QOR_TEST_APPLICATION >= 2
    qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
#if QOR_TEST_APPLICATION >= 1
    TestApplication app(argc, argv);
#endif
#if QOR_TEST_APPLICATION == 3
    QorTest::PrepareWidgets();
#endif
    return QorTest::RunGoogleTests(argc, argv);
}
