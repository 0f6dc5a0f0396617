// The main window of Qor.
#pragma once

#include <QMainWindow>

class TFmain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFmain(QWidget* parent = nullptr);
};
