// main() for widget tests: the offscreen platform, the Fusion style and DejaVu Sans, so that
// sizes and pixels do not depend on the machine.
#pragma once

#include <QApplication>
#include <QFont>
#include <QStyleFactory>
#include <QTest>

inline void qorPrepareGuiTest() {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    QApplication::setFont(font);
}

#define QOR_GUI_TEST_MAIN(TestObject)                                                              \
    int main(int argc, char** argv) {                                                              \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                                   \
        QApplication app(argc, argv);                                                              \
        qorPrepareGuiTest();                                                                       \
        TestObject tc;                                                                             \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
