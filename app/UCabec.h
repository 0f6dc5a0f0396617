// The header viewer: the raw header of the inbox message CurrentMessageRow and the reasons the
// rules gave for it.
#pragma once

#include "Language.h"

#include <QDialog>

class MainState;
class QLabel;
class QPlainTextEdit;
class TExtStringGrid;
class ImageList;

class TFCabec : public QDialog {
    Q_OBJECT
public:
    TFCabec(MainState& state, ImageList* images, QWidget* parent = nullptr);

    QLabel* RxGradientCaption1 = nullptr;
    QPlainTextEdit* RE = nullptr;
    TExtStringGrid* AdvCabec = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    MainState& m_state;
};

// The reason grid shared by both viewers: image, rule family, reason.
TExtStringGrid* MakeReasonGrid(QWidget* parent, ImageList* images, const char* name);
// Its column titles in a language.
void SetReasonTitles(TExtStringGrid* grid, Language language);
// Widens the family and reason columns to their longest text (titles included), so that no
// list name or reason is cut; a reason that quotes a very long subject stops at a bound.
void FitReasonColumns(TExtStringGrid* grid);
