// TExtSpinEdit: a one-line edit with a pair of up/down buttons that steps an integer, a
// floating-point number, a date, a time or a hexadecimal value. TEsgSpinEdit is the same
// control without the hexadecimal kind; the grid's spin editor derives from it.
//
// Sound rules of this control: integer steps run in 64 bits and never leave the 32-bit range
// nor the bounds; a text that is no number reads as MinValue without raising; the date step
// follows the order of the day, month and year sections of the date format in use. Numbers,
// dates and times follow the default locale (the system's unless the program sets another).
#pragma once

#include <QBasicTimer>
#include <QDateTime>
#include <QImage>
#include <QLineEdit>
#include <QToolButton>
#include <cstdint>
#include <functional>

enum TExtSpinType : uint8_t { sptNormal, sptFloat, sptDate, sptTime, sptHex };
enum TSpinDirection : uint8_t { spVertical, spHorizontal };

// A button that clicks (its clicked signal) once at the press, again after 400 ms and then
// every 100 ms while it is held down with the pointer over it; the release clicks no more.
// Transparent, it draws only its arrow or glyph over whatever lies behind it.
class TExtTimerSpeedButton : public QToolButton {
    Q_OBJECT
public:
    static constexpr int kFirstRepeatMs = 400;
    static constexpr int kRepeatMs = 100;

    explicit TExtTimerSpeedButton(QWidget* parent = nullptr);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool on);
    // The running repeat timer: its interval (0 when it does not run) and its id, with which a
    // QTimerEvent sent to the button stands for one tick.
    int RepeatInterval() const { return m_repeat.isActive() ? m_repeatInterval : 0; }
    int RepeatTimerId() const { return m_repeat.timerId(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void startRepeat(int interval);
    bool m_transparent = false;
    QBasicTimer m_repeat;
    int m_repeatInterval = 0;
};

// The up and down buttons, above each other or side by side.
class TExtSpinButton : public QWidget {
    Q_OBJECT
public:
    explicit TExtSpinButton(QWidget* parent = nullptr);
    TSpinDirection Direction() const { return m_direction; }
    void SetDirection(TSpinDirection direction);
    TExtTimerSpeedButton* UpButton() const { return m_up; }
    TExtTimerSpeedButton* DownButton() const { return m_down; }
    // Flat buttons show their face only under the mouse; transparent ones never.
    void SetFlat(bool on);
    void SetTransparent(bool on);
    // Pictures in place of the up and down arrows of the vertical pair; a null image gives the
    // arrow back. The horizontal pair always shows arrows.
    QImage UpGlyph() const { return m_upGlyph; }
    QImage DownGlyph() const { return m_downGlyph; }
    void SetUpGlyph(const QImage& glyph);
    void SetDownGlyph(const QImage& glyph);
    // The control that takes the focus when a button is pressed.
    QWidget* FocusControl = nullptr;
    std::function<void()> OnUpClick;
    std::function<void()> OnDownClick;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutButtons();
    void showFaces();
    TExtTimerSpeedButton* m_up;
    TExtTimerSpeedButton* m_down;
    TSpinDirection m_direction = spVertical;
    QImage m_upGlyph;
    QImage m_downGlyph;
};

class TExtSpinEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TExtSpinEdit(QWidget* parent = nullptr);

    TExtSpinType SpinType() const { return m_spinType; }
    void SetSpinType(TExtSpinType type);

    // The text as a decimal integer; a text that is no integer gives MinValue. Reading does not
    // bound; BoundedValue() does.
    int32_t Value() const;
    int32_t BoundedValue() const { return bound(Value()); }
    void SetValue(int64_t value);
    int32_t MinValue = 0; // equal bounds mean no bounds
    int32_t MaxValue = 0;
    int32_t Increment = 1;

    double FloatValue() const;
    void SetFloatValue(double value);
    double MinFloatValue = 0;
    double MaxFloatValue = 0;
    double IncrementFloat = 0;
    int Precision() const { return m_precision; }
    void SetPrecision(int decimals);

    QDateTime DateValue() const;
    void SetDateValue(const QDateTime& value);
    // Read with the locale's time format, with or without seconds (and, as typed digits carry
    // no AM or PM, as a 24-hour time); a text that is no time gives 0:00. The value is the
    // time on 30 December 1899, the day of a time without a date.
    QDateTime TimeValue() const;
    // Written unbounded, with seconds.
    void SetTimeValue(const QDateTime& value);
    // Bounds of DateValue, and of TimeValue when the control is left; equal means none.
    QDateTime MinDateValue;
    QDateTime MaxDateValue;

    uint32_t HexValue() const;
    void SetHexValue(int64_t value);

    bool EditorEnabled() const { return m_editorEnabled; }
    void SetEditorEnabled(bool on);
    bool ReturnIsTab = false;
    TSpinDirection Direction() const { return m_button->Direction(); }
    void SetDirection(TSpinDirection direction);
    TExtSpinButton* Button() const { return m_button; }
    // Passed to both buttons (TExtSpinButton::SetFlat, SetTransparent).
    bool SpinFlat() const { return m_spinFlat; }
    void SetSpinFlat(bool on);
    bool SpinTransparent() const { return m_spinTransparent; }
    void SetSpinTransparent(bool on);

    // One step up or down by the kind (date and time parts chosen by the caret).
    virtual void UpClick();
    virtual void DownClick();
    // Whether a typed character may enter the text here.
    virtual bool IsValidChar(QChar key) const;

    // The formats the date and time kinds show and read: the locale's short date format, and
    // its short time format with seconds after the minutes.
    static QString DateFormat();
    static QString TimeFormat();
    // The time a text gives in the locale's forms (see TimeValue); invalid when none.
    static QTime ReadTime(const QString& text);

protected:
    // TEsgSpinEdit switches the hexadecimal kind off.
    bool m_hexAllowed = true;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // A typed or committed text: each character must pass IsValidChar (beeps when one fails).
    bool acceptTyped(const QString& text);
    void step(bool up);
    // Reads the current kind's value and writes it back bounded when bounding changes it.
    void boundOnExit();

private:
    int32_t bound(int64_t value) const;
    double boundFloat(double value) const;
    QDateTime boundDate(const QDateTime& value) const;
    void placeButton();

    TExtSpinType m_spinType = sptNormal;
    int m_precision = 0;
    bool m_editorEnabled = true;
    bool m_spinFlat = false;
    bool m_spinTransparent = false;
    TExtSpinButton* m_button;
};

class TEsgSpinEdit : public TExtSpinEdit {
    Q_OBJECT
public:
    explicit TEsgSpinEdit(QWidget* parent = nullptr);
};
