#include "UQor50.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qor"));
    TFmain mainWindow;
    mainWindow.show();
    return app.exec();
}
