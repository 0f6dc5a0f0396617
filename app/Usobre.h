// The about box: what Qor is, its version and who makes it. Opened modally from the main
// window's help button and its menu, then freed.
#pragma once

#include "Language.h"

#include <QDialog>

class QLabel;
class QMovie;
class QPushButton;

class TFSobre : public QDialog {
    Q_OBJECT
public:
    // Texts in the language given.
    explicit TFSobre(Language language, QWidget* parent = nullptr);

    // Creates the box, shows it modally through the prompter and frees it.
    static void showAbout(Language language, QWidget* parent = nullptr);

    QLabel* RxGradientCaption1 = nullptr;
    QLabel* Picture = nullptr;
    QLabel* LProgram = nullptr;
    QLabel* LAbout = nullptr;
    QLabel* LMaker = nullptr;
    QPushButton* BHelp = nullptr;
    QPushButton* BOk = nullptr;

private:
    Language m_language;
    QMovie* m_movie = nullptr;
};
