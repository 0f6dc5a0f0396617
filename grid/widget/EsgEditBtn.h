// TEsgEditBtn: an edit with a button at its right edge (the button fires OnClickBtn as soon as
// it is pressed); TEsgUnitEditBtn adds a unit shown between the text and the button, chosen
// from a pop-up menu of Units. TExtComboBox: the combo box the grid's combo editor rests on.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QStringList>
#include <QToolButton>
#include <functional>

class QMenu;

class TEsgEditBtn : public QLineEdit {
    Q_OBJECT
public:
    explicit TEsgEditBtn(QWidget* parent = nullptr);
    bool EditorEnabled = true;
    bool RightAlign() const { return m_rightAlign; }
    void SetRightAlign(bool on);
    QString ButtonCaption() const { return m_button->text(); }
    void SetButtonCaption(const QString& caption) { m_button->setText(caption); }
    QToolButton* Button() const { return m_button; }
    std::function<void()> OnClickBtn;
    // The button was pressed: fires OnClickBtn (the unit edit opens its menu instead).
    virtual void ClickButton();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    virtual int unitSpace() const { return 0; }
    void placeButton();

private:
    QToolButton* m_button;
    bool m_rightAlign = false;
};

class TEsgUnitEditBtn : public TEsgEditBtn {
    Q_OBJECT
public:
    explicit TEsgUnitEditBtn(QWidget* parent = nullptr);
    QStringList Units;
    QString UnitID() const { return m_unitId; }
    void SetUnitID(const QString& unit);
    int UnitSpace() const { return m_unitSpace; }
    void SetUnitSpace(int pixels);
    // Opens the menu of Units at the edit's bottom right; choosing line n sets UnitID.
    void ClickButton() override;
    QMenu* UnitMenu() const { return m_menu; }

protected:
    void paintEvent(QPaintEvent* event) override;
    int unitSpace() const override { return m_unitSpace; }

private:
    QString m_unitId;
    int m_unitSpace = 20;
    QMenu* m_menu = nullptr;
};

// Flat, the combo draws itself: a thin border (sunken while the mouse is in it or it has the
// focus, with FocusBorder), and a drop button ButtonWidth pixels wide that looks raised (or
// etched, with Etched) only then, pushed while the list is open, else a plain face. Not flat,
// the style draws it as any combo box.
class TExtComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TExtComboBox(QWidget* parent = nullptr);
    // Width of the drop button; only 14 to 32 pixels are taken.
    int ButtonWidth() const { return m_buttonWidth; }
    void SetButtonWidth(int width);
    bool Flat() const { return m_flat; }
    void SetFlat(bool on);
    bool Etched() const { return m_etched; }
    void SetEtched(bool on);
    bool FocusBorder() const { return m_focusBorder; }
    void SetFocusBorder(bool on);
    // The mouse entering the combo gives it the focus.
    bool AutoFocus = false;
    // The list's width follows its widest item (at least the combo's width).
    void FitDropDownWidth();
    void showPopup() override;
    void hidePopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // Whether the border and the button show their raised look now.
    bool lookActive() const { return m_mouseInside || hasFocus(); }
    QRect buttonRect() const;
    void placeLineEdit();

    int m_buttonWidth = 18;
    bool m_flat = true;
    bool m_etched = false;
    bool m_focusBorder = false;
    bool m_mouseInside = false;
    bool m_dropped = false;
};
