// The grid's in-place editors. The text editor TExtInplaceEdit filters what is typed, pasted
// or committed by an input method by its editor type; the seven editor controls rest on the
// spin, edit-button and combo controls. Every editor belongs to one GridEditing, which opens
// it over the current cell, writes its value back and moves on; the editors hand it the keys
// that close them.
#pragma once

#include "EditMask.h"
#include "EsgEditBtn.h"
#include "ExtGridOptions.h"
#include "ExtSpinEdit.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <optional>

class GridEditing;
class QKeyEvent;

// Completes the text before the caret from the first item it begins; the completed part is
// selected. Returns the index of that item, or -1.
int CompleteFromItems(QLineEdit& edit, const QStringList& items, bool caseSensitive);

// Text entering a text editor takes the case its editor type asks for (etUpperCaseTyped only
// for what is typed, not pasted).
QString InEditorCase(QString text, TEditorType type, bool typed);
// The most characters a text editor holds: its own LengthLimit when positive, none when
// negative, else the grid's MaxEditLength; 0 means no limit.
int EditorLengthLimit(int ownLimit, int gridLimit);

class TExtInplaceEdit : public QLineEdit {
    Q_OBJECT
public:
    TExtInplaceEdit(GridEditing& editing, QWidget* parent);
    TEditorType Type() const { return m_type; }
    void SetType(TEditorType type);
    // At most this many characters (0: the grid's MaxEditLength; below 0: none).
    int16_t LengthLimit = 0;
    bool LookupEnabled = true;
    // The text that an insertion would give, or no value when the type refuses it. `typed`
    // says whether the text was typed (a refused typed character beeps).
    std::optional<QString> Insertion(const QString& inserted, bool typed) const;
    // Pastes strictly: the whole result must suit the type and stay within LengthLimit.
    bool PasteText(const QString& text);
    // The column's edit mask (empty: none). With a mask every character, typed, pasted or
    // committed by an input method, goes only where the mask takes it.
    void SetEditMask(const QString& mask);
    const EditMask& Mask() const { return m_mask; }
    // Shows a cell's text; the edit counts as unchanged until the user changes it.
    void LoadCellText(const QString& cell);
    // The text to store: a masked edit's entered characters, literals as its mask says; a
    // masked edit the user did not change gives back the text it was loaded with, even one
    // that does not suit the mask.
    QString CellText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int limit() const;
    bool insertTyped(const QString& text);
    bool insertMasked(const QString& text, bool typed);
    void advanceWhenComplete();
    GridEditing& m_editing;
    TEditorType m_type = etText;
    EditMask m_mask;
    QString m_loaded;
};

class TGridSpin : public TEsgSpinEdit {
    Q_OBJECT
public:
    TGridSpin(GridEditing& editing, QWidget* parent);
    void UpClick() override;
    void DownClick() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void fireSpin(bool up);
    GridEditing& m_editing;
};

class TGridCombo : public TExtComboBox {
    Q_OBJECT
public:
    TGridCombo(GridEditing& editing, QWidget* parent);
    bool LookupEnabled = true;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    GridEditing& m_editing;
};

class TGridDatePicker : public QDateTimeEdit {
    Q_OBJECT
public:
    TGridDatePicker(GridEditing& editing, QWidget* parent);
    // Opens on a value; only a change by the user after this makes Changed() true.
    void Open(TEditorType type, const QDateTime& value);
    bool Changed() const { return m_changed; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    GridEditing& m_editing;
    bool m_opening = false;
    bool m_changed = false;
};

class TGridCheckBox : public QCheckBox {
    Q_OBJECT
public:
    TGridCheckBox(GridEditing& editing, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    GridEditing& m_editing;
};

class TGridEditBtn : public TEsgEditBtn {
    Q_OBJECT
public:
    TGridEditBtn(GridEditing& editing, QWidget* parent);
    TEditorType Type = etEditButton;
    void ClickButton() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool acceptTyped(const QString& text);
    GridEditing& m_editing;
};

class TGridUnitEditBtn : public TEsgUnitEditBtn {
    Q_OBJECT
public:
    TGridUnitEditBtn(GridEditing& editing, QWidget* parent);
    // Splits a cell text: digits, ",", "-" and "." make the number, the rest the unit.
    void SplitCellText(const QString& cell);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    GridEditing& m_editing;
};

class TGridButton : public QPushButton {
    Q_OBJECT
public:
    TGridButton(GridEditing& editing, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void press();
    GridEditing& m_editing;
};
