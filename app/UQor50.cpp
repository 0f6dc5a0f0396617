#include "UQor50.h"

TFmain::TFmain(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Qor"));
    resize(900, 600);
}
