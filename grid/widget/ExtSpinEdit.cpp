/*
 * Implements a spin edit: a line edit whose text holds an integer, a floating value, a date, a
 * time or a hexadecimal number, stepped by a pair of auto-repeating buttons. The value exists only
 * as the text. Each kind has a getter that parses the text and a setter that bounds the value and
 * writes it back, and step, the arrow keys and the buttons all go through these. Dates and times
 * follow the locale's short formats, times with seconds added. Typed characters pass IsValidChar
 * before QLineEdit sees them, and losing the focus brings the text back inside the bounds.
 */
#include "ExtSpinEdit.h"

#include <QApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLocale>
#include <QPixmap>
#include <QPointer>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kButtonWidth = 15;

// The date separator is the first non-letter in the locale's short date format, or "/" when the
// format has none.
QChar DateSeparator() {
    const QString format = TExtSpinEdit::DateFormat();
    for (QChar c : format)
        if (!c.isLetter())
            return c;
    return u'/';
}

// The character between the hour and the minutes of the locale's short time format.
QChar TimeSeparator() {
    // The scan starts at the first h or H, so anything before the hour is passed over. Quotes and
    // spaces are never taken: "h:mm AP" gives ":".
    const QString format = QLocale().timeFormat(QLocale::ShortFormat);
    const qsizetype hour = format.indexOf(QRegularExpression(QStringLiteral("[hH]")));
    for (qsizetype i = hour < 0 ? 0 : hour; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (!c.isLetter() && !c.isSpace() && c != u'\'')
            return c;
    }
    return u':';
}

// A time format with seconds: the format itself when it has them, else seconds written after
// its minutes with the time separator. Quoted text is left alone.
QString WithSeconds(const QString& format) {
    // minutesEnd ends up just after the last m outside quotes, so "HH:mm" becomes "HH:mm:ss". A
    // format with no unquoted m is returned unchanged.
    qsizetype minutesEnd = -1;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && c == u's')
            return format;
        else if (!quoted && c == u'm')
            minutesEnd = i + 1;
    }
    if (minutesEnd < 0)
        return format;
    return format.left(minutesEnd) + TimeSeparator() + QStringLiteral("ss") +
           format.mid(minutesEnd);
}

} // namespace

TExtTimerSpeedButton::TExtTimerSpeedButton(QWidget* parent) : QToolButton(parent) {
    setFocusPolicy(Qt::NoFocus);
}

// Starting a running QBasicTimer restarts it, so the interval is replaced in place.
void TExtTimerSpeedButton::startRepeat(int interval) {
    m_repeatInterval = interval;
    m_repeat.start(interval, this);
}

void TExtTimerSpeedButton::mousePressEvent(QMouseEvent* event) {
    QToolButton::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || !isDown())
        return;
    // The first step comes with the press; holding the button repeats it.
    const QPointer<TExtTimerSpeedButton> alive(this);
    // The QPointer detects a clicked handler that deleted the button. The repeat starts only if
    // the button still exists and is still held down.
    Q_EMIT clicked(isChecked());
    if (alive && isDown())
        startRepeat(kFirstRepeatMs);
}

void TExtTimerSpeedButton::mouseReleaseEvent(QMouseEvent* event) {
    // Every release, from any mouse button, stops the repeat first.
    m_repeat.stop();
    if (event->button() != Qt::LeftButton) {
        QToolButton::mouseReleaseEvent(event);
        return;
    }
    // The press has clicked already: the release only lifts the button.
    setDown(false);
    QToolButton::mouseReleaseEvent(event);
    event->accept();
}

void TExtTimerSpeedButton::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_repeat.timerId()) {
        QToolButton::timerEvent(event);
        return;
    }
    // After the first, longer delay, each tick re-arms the timer at kRepeatMs.
    startRepeat(kRepeatMs);
    // While the pointer is off the button it stays up and the ticks click nothing.
    if (isDown())
        Q_EMIT clicked(isChecked());
}

void TExtTimerSpeedButton::hideEvent(QHideEvent* event) {
    // Stopping here means a hidden button does not keep clicking.
    m_repeat.stop();
    QToolButton::hideEvent(event);
}

void TExtTimerSpeedButton::SetTransparent(bool on) {
    m_transparent = on;
    update();
}

void TExtTimerSpeedButton::paintEvent(QPaintEvent* event) {
    if (!m_transparent) {
        QToolButton::paintEvent(event);
        return;
    }
    // Transparent draws only the label, the arrow or icon, with no button face.
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    painter.drawControl(QStyle::CE_ToolButtonLabel, option);
}

TExtSpinButton::TExtSpinButton(QWidget* parent)
    : QWidget(parent), m_up(new TExtTimerSpeedButton(this)),
      m_down(new TExtTimerSpeedButton(this)) {
    // Starts kButtonWidth wide; the owning edit sets the final geometry.
    resize(kButtonWidth, 25);
    showFaces();
    // Pressing either button passes the focus to FocusControl, so the edit keeps the caret while
    // spinning.
    auto focus = [this] {
        if (FocusControl)
            FocusControl->setFocus(Qt::MouseFocusReason);
    };
    connect(m_up, &QToolButton::pressed, this, focus);
    connect(m_down, &QToolButton::pressed, this, focus);
    connect(m_up, &QToolButton::clicked, this, [this] {
        if (OnUpClick)
            OnUpClick();
    });
    connect(m_down, &QToolButton::clicked, this, [this] {
        if (OnDownClick)
            OnDownClick();
    });
    layoutButtons();
}

void TExtSpinButton::SetDirection(TSpinDirection direction) {
    m_direction = direction;
    showFaces();
    // A horizontal pair is 20 pixels wide, a vertical one kButtonWidth.
    resize(direction == spHorizontal ? 20 : kButtonWidth, height());
    layoutButtons();
}

void TExtSpinButton::SetFlat(bool on) {
    m_up->setAutoRaise(on);
    m_down->setAutoRaise(on);
}

void TExtSpinButton::SetTransparent(bool on) {
    m_up->SetTransparent(on);
    m_down->SetTransparent(on);
}

void TExtSpinButton::SetUpGlyph(const QImage& glyph) {
    m_upGlyph = glyph;
    showFaces();
}

void TExtSpinButton::SetDownGlyph(const QImage& glyph) {
    m_downGlyph = glyph;
    showFaces();
}

void TExtSpinButton::showFaces() {
    const bool horizontal = m_direction == spHorizontal;
    auto face = [horizontal](TExtTimerSpeedButton* button, const QImage& glyph, Qt::ArrowType arrow,
                             Qt::ArrowType sideways) {
        // Glyphs replace the arrows only when vertical. Horizontal buttons show arrows pointing
        // left for down and right for up.
        const bool useGlyph = !horizontal && !glyph.isNull();
        button->setArrowType(useGlyph ? Qt::NoArrow : horizontal ? sideways : arrow);
        button->setIcon(useGlyph ? QIcon(QPixmap::fromImage(glyph)) : QIcon());
        if (useGlyph)
            button->setIconSize(glyph.size());
    };
    face(m_up, m_upGlyph, Qt::UpArrow, Qt::RightArrow);
    face(m_down, m_downGlyph, Qt::DownArrow, Qt::LeftArrow);
}

void TExtSpinButton::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutButtons();
}

void TExtSpinButton::layoutButtons() {
    const int w = width();
    const int h = height();
    if (m_direction == spVertical) {
        // Vertical: up takes the upper half, rounded down. A height of 21 gives up 10 pixels and
        // down 11.
        const int upHeight = h / 2;
        m_up->setGeometry(0, 0, w, upHeight);
        m_down->setGeometry(0, upHeight, w, h - upHeight);
    } else {
        // Horizontal: down sits on the left, and up on the right takes the odd pixel.
        m_down->setGeometry(0, 0, w / 2, h);
        m_up->setGeometry(w / 2, 0, w - w / 2, h);
    }
}

TExtSpinEdit::TExtSpinEdit(QWidget* parent)
    : QLineEdit(parent), m_button(new TExtSpinButton(this)) {
    // The buttons reach the edit only through these callbacks, which step the current kind.
    m_button->FocusControl = this;
    m_button->OnUpClick = [this] { UpClick(); };
    m_button->OnDownClick = [this] { DownClick(); };
    // The edit starts as the integer 0.
    setText(QStringLiteral("0"));
    placeButton();
}

void TExtSpinEdit::SetSpinFlat(bool on) {
    m_spinFlat = on;
    m_button->SetFlat(on);
}

void TExtSpinEdit::SetSpinTransparent(bool on) {
    m_spinTransparent = on;
    m_button->SetTransparent(on);
}

TEsgSpinEdit::TEsgSpinEdit(QWidget* parent) : TExtSpinEdit(parent) {
    // This edit refuses the hexadecimal kind: SetSpinType turns it into the normal kind.
    m_hexAllowed = false;
}

QString TExtSpinEdit::DateFormat() {
    return QLocale().dateFormat(QLocale::ShortFormat);
}

QString TExtSpinEdit::TimeFormat() {
    return WithSeconds(QLocale().timeFormat(QLocale::ShortFormat));
}

// Tries four formats in order: the locale format with seconds, the locale's own short format, then
// H:m:s and H:m with the locale's separator. The first valid parse wins. Empty or unreadable text
// gives an invalid QTime.
QTime TExtSpinEdit::ReadTime(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    const QLocale locale;
    const QString sep = TimeSeparator();
    const QString forms[] = {TimeFormat(), locale.timeFormat(QLocale::ShortFormat),
                             QStringLiteral("H") + sep + QStringLiteral("m") + sep +
                                 QStringLiteral("s"),
                             QStringLiteral("H") + sep + QStringLiteral("m")};
    for (const QString& form : forms)
        if (const QTime time = locale.toTime(t, form); time.isValid())
            return time;
    return {};
}

// Equal MinValue and MaxValue mean no bounds, and reversed bounds still work because the smaller
// is taken as the minimum. The result is then forced into int32. With bounds 0 and 10, a value of
// 12 gives 10.
int32_t TExtSpinEdit::bound(int64_t value) const {
    if (MinValue != MaxValue)
        value =
            std::clamp<int64_t>(value, std::min(MinValue, MaxValue), std::max(MinValue, MaxValue));
    return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

double TExtSpinEdit::boundFloat(double value) const {
    // NaN or infinity becomes MinFloatValue before bounding.
    if (!std::isfinite(value))
        value = MinFloatValue;
    if (MinFloatValue != MaxFloatValue)
        value = std::clamp(value, std::min(MinFloatValue, MaxFloatValue),
                           std::max(MinFloatValue, MaxFloatValue));
    return value;
}

QDateTime TExtSpinEdit::boundDate(const QDateTime& value) const {
    // Dates are bounded only when both bounds are valid and differ.
    if (MinDateValue == MaxDateValue || !MinDateValue.isValid() || !MaxDateValue.isValid())
        return value;
    return std::clamp(value, std::min(MinDateValue, MaxDateValue),
                      std::max(MinDateValue, MaxDateValue));
}

void TExtSpinEdit::SetSpinType(TExtSpinType type) {
    if (type == sptHex && !m_hexAllowed)
        type = sptNormal;
    if (type == m_spinType)
        return;
    // The value is carried over into the new kind.
    const int32_t integer = m_spinType == sptHex ? int32_t(HexValue()) : Value();
    const double floating = m_spinType == sptFloat ? FloatValue() : double(integer);
    // Coming from a number kind, a date or time starts at the current moment.
    const QDateTime date = m_spinType == sptDate   ? DateValue()
                           : m_spinType == sptTime ? TimeValue()
                                                   : QDateTime::currentDateTime();
    // The old values above are read before m_spinType changes, because each getter parses the text
    // by the kind it was written in. The setter below then writes them in the new kind.
    const TExtSpinType old = m_spinType;
    m_spinType = type;
    switch (type) {
    case sptNormal:
        // A float is rounded to the nearest integer: 2.6 becomes 3.
        SetValue(old == sptFloat ? int64_t(std::llround(floating)) : integer);
        break;
    case sptFloat:
        SetFloatValue(floating);
        break;
    case sptDate:
        SetDateValue(date);
        break;
    case sptTime:
        SetTimeValue(date);
        break;
    case sptHex:
        // A negative integer becomes its 32-bit pattern, so -1 gives 0xFFFFFFFF before SetHexValue
        // applies the bounds.
        SetHexValue(uint32_t(integer));
        break;
    }
}

int32_t TExtSpinEdit::Value() const {
    bool ok = false;
    // Unreadable text, or a number outside int32, reads as MinValue.
    const qlonglong value = text().trimmed().toLongLong(&ok);
    if (!ok || value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max())
        return MinValue;
    return int32_t(value);
}

void TExtSpinEdit::SetValue(int64_t value) {
    setText(QString::number(bound(value)));
    // With the editor disabled, the new text is selected.
    if (!m_editorEnabled)
        selectAll();
}

double TExtSpinEdit::FloatValue() const {
    bool ok = false;
    QString t = text().trimmed();
    // The locale's own reading is tried first, then the text with each "," replaced by "." in
    // QString's locale-free reading.
    double value = QLocale().toDouble(t, &ok);
    if (!ok)
        value = t.replace(u',', u'.').toDouble(&ok);
    return ok && std::isfinite(value) ? value : double(MinValue);
}

void TExtSpinEdit::SetFloatValue(double value) {
    value = boundFloat(value);
    // A nonzero precision writes that many fixed decimals, so 3 gives 1.500. Zero writes up to 15
    // significant digits with no trailing zeros.
    if (m_precision != 0)
        setText(QString::number(value, 'f', std::clamp(m_precision, 0, 15)));
    else
        setText(QString::number(value, 'g', 15));
}

void TExtSpinEdit::SetPrecision(int decimals) {
    m_precision = std::clamp(decimals, 0, 15);
    if (m_spinType == sptFloat)
        SetFloatValue(FloatValue());
}

QDateTime TExtSpinEdit::DateValue() const {
    const QString t = text().trimmed();
    // Empty text or "0" means the current moment. Text that doesn't match the short date format
    // gives MinDateValue, or a fixed fallback when that is unset.
    if (t.isEmpty() || t == QLatin1String("0"))
        return QDateTime::currentDateTime();
    const QDate date = QLocale().toDate(t, DateFormat());
    if (!date.isValid())
        return MinDateValue.isValid() ? MinDateValue : QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    return QDateTime(date, QTime(0, 0));
}

void TExtSpinEdit::SetDateValue(const QDateTime& value) {
    // The caret keeps its place, capped at the new length, so repeated steps keep changing the
    // same section.
    const int caret = cursorPosition();
    setText(QLocale().toString(boundDate(value).date(), DateFormat()));
    setCursorPosition(std::min(caret, int(text().size())));
}

QDateTime TExtSpinEdit::TimeValue() const {
    const QTime time = ReadTime(text());
    // An unreadable time counts as midnight on the same fixed date that DateValue falls back on.
    return QDateTime(QDate(1899, 12, 30), time.isValid() ? time : QTime(0, 0));
}

void TExtSpinEdit::SetTimeValue(const QDateTime& value) {
    const int caret = cursorPosition();
    setText(QLocale().toString(value.time(), TimeFormat()));
    setCursorPosition(std::min(caret, int(text().size())));
}

uint32_t TExtSpinEdit::HexValue() const {
    const QString t = text();
    uint32_t value = 0;
    // Parsing starts after the two-character prefix that SetHexValue writes and stops at the first
    // non-hex character. Beyond eight digits only the low 32 bits remain, since unsigned
    // arithmetic wraps.
    for (qsizetype i = 2; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        const int digit = c >= u'0' && c <= u'9'   ? c - u'0'
                          : c >= u'a' && c <= u'f' ? c - u'a' + 10
                          : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                                   : -1;
        if (digit < 0)
            break;
        value = value * 16 + uint32_t(digit);
    }
    return value;
}

void TExtSpinEdit::SetHexValue(int64_t value) {
    // The hexadecimal kind is unsigned: the bounds apply to the 32-bit pattern.
    if (MinValue != MaxValue)
        value =
            std::clamp<int64_t>(value, std::min(MinValue, MaxValue), std::max(MinValue, MaxValue));
    // Without bounds, -5 becomes 0, written as "0x0".
    value = std::clamp<int64_t>(value, 0, std::numeric_limits<uint32_t>::max());
    setText(QStringLiteral("0x") + QString::number(uint32_t(value), 16).toUpper());
}

void TExtSpinEdit::SetEditorEnabled(bool on) {
    m_editorEnabled = on;
}

void TExtSpinEdit::SetDirection(TSpinDirection direction) {
    m_button->SetDirection(direction);
    placeButton();
}

void TExtSpinEdit::UpClick() {
    step(true);
}

void TExtSpinEdit::DownClick() {
    step(false);
}

void TExtSpinEdit::step(bool up) {
    // A read-only edit beeps and keeps its value.
    if (isReadOnly()) {
        QApplication::beep();
        return;
    }
    const int sign = up ? 1 : -1;
    switch (m_spinType) {
    case sptNormal:
        // The sum is taken in 64 bits, so a step past the int32 range cannot overflow before bound
        // clamps it.
        SetValue(int64_t(Value()) + sign * int64_t(Increment));
        break;
    case sptFloat:
        SetFloatValue(FloatValue() + sign * IncrementFloat);
        break;
    case sptHex:
        SetHexValue(int64_t(HexValue()) + sign * int64_t(Increment));
        break;
    case sptDate: {
        // The section under the caret, in the order the date format writes them.
        const QString format = DateFormat();
        const QChar sep = DateSeparator();
        // The section is the number of separators before the caret. With "d/M/yy" and the caret
        // after the first "/", section 1 picks the month. A section past the last part keeps the
        // last part.
        const int section = int(text().left(cursorPosition()).count(sep));
        QString order;
        for (QChar c : format)
            if ((c == u'd' || c == u'M' || c == u'y') && !order.contains(c))
                order += c;
        const QChar part = order.isEmpty()
                               ? QChar(u'd')
                               : order.at(std::min<qsizetype>(section, order.size() - 1));
        const QDate date = DateValue().date();
        // QDate moves months and years by calendar and clamps a day past the month's end to its
        // last day.
        QDate next = part == u'd'   ? date.addDays(sign)
                     : part == u'M' ? date.addMonths(sign)
                                    : date.addYears(sign);
        SetDateValue(QDateTime(next, QTime(0, 0)));
        break;
    }
    case sptTime: {
        const int section = int(text().left(cursorPosition()).count(TimeSeparator()));
        // The first section is hours, the second minutes, and any later one seconds. With the
        // caret in the minutes of 12:30:00 the step is 60 s, and QTime wraps around midnight.
        const int seconds = section == 0 ? 3600 : section == 1 ? 60 : 1;
        SetTimeValue(TimeValue().addSecs(sign * seconds));
        break;
    }
    }
}

bool TExtSpinEdit::IsValidChar(QChar key) const {
    const QLocale locale;
    const QString point = locale.decimalPoint();
    const QChar decimal = point.isEmpty() ? QChar(u'.') : point.at(0);
    const QChar dateSep = DateSeparator();
    const QChar timeSep = TimeSeparator();
    // Control characters other than carriage return pass, so Backspace and similar keys stay
    // usable.
    const bool control = key.unicode() < 32 && key != u'\r';
    bool valid = key == u'+' || key == u'-' || key.isDigit() || key == decimal || key == dateSep ||
                 key == timeSep || control;
    // A locale may write its times and dates with the same separator.
    const bool timeKeyHere = key == timeSep && m_spinType == sptTime;
    const bool dateKeyHere = key == dateSep && m_spinType == sptDate;
    // A separator is refused outside its own kind, unless it doubles as the decimal point.
    if (key == timeSep && !timeKeyHere && !dateKeyHere && key != decimal && !control)
        valid = false;
    if (key == dateSep && !dateKeyHere && !timeKeyHere && key != decimal && !control)
        valid = false;
    if (m_spinType == sptFloat) {
        const QString t = text();
        // Only one decimal point is allowed, unless the selection that typing replaces holds it.
        // Once precision digits follow the point, nothing more goes in after it.
        if (key == decimal && t.contains(decimal) && !selectedText().contains(decimal))
            valid = false;
        const qsizetype dot = t.indexOf(decimal);
        if (m_precision >= 1 && dot >= 0 && cursorPosition() > dot && !hasSelectedText() &&
            t.size() - dot - 1 >= m_precision && !control)
            valid = false;
    }
    // A time holds at most two separators.
    if (m_spinType == sptTime && key == timeSep && text().count(timeSep) >= 2)
        valid = false;
    if (m_spinType == sptHex) {
        const char16_t c = key.unicode();
        // Hex accepts only ASCII digits, a–f, A–F and controls, and never before or inside the
        // "0x" prefix. A Backspace at position 2 would delete its x.
        valid = (key.isDigit() && c < 128) || (c >= u'a' && c <= u'f') ||
                (c >= u'A' && c <= u'F') || control;
        if (cursorPosition() < 2)
            valid = false;
        if (key == u'\b' && cursorPosition() == 2)
            valid = false;
    }
    // With the editor disabled, only control characters other than Backspace pass, so a digit is
    // refused.
    if (!m_editorEnabled && valid)
        valid = control && key != u'\b';
    return valid;
}

// The first invalid character beeps and refuses the whole string.
bool TExtSpinEdit::acceptTyped(const QString& typed) {
    for (QChar c : typed) {
        if (!IsValidChar(c)) {
            QApplication::beep();
            return false;
        }
    }
    return true;
}

void TExtSpinEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // With ReturnIsTab, Enter moves the focus on and never reaches the line edit.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && ReturnIsTab) {
        focusNextChild();
        event->accept();
        return;
    }
    if (key == Qt::Key_Up) {
        UpClick();
        event->accept();
        return;
    }
    if (key == Qt::Key_Down) {
        DownClick();
        event->accept();
        return;
    }
    // Delete is blocked while the editor is disabled, or while the caret is inside the hex prefix.
    if (key == Qt::Key_Delete &&
        (!m_editorEnabled || (m_spinType == sptHex && cursorPosition() < 2))) {
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)) {
        if (!m_editorEnabled || isReadOnly()) {
            event->accept();
            return;
        }
    }
    // Backspace goes through the same filter as typed characters.
    if (key == Qt::Key_Backspace && !IsValidChar(u'\b')) {
        event->accept();
        return;
    }
    const QString typed = event->text();
    // Only printable text typed without Ctrl or Alt is filtered, so shortcuts still reach
    // QLineEdit.
    if (!typed.isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
        typed.at(0).unicode() >= 32 && !acceptTyped(typed)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TExtSpinEdit::inputMethodEvent(QInputMethodEvent* event) {
    // An input method goes through the same character filter as the keyboard.
    if (!event->commitString().isEmpty() && !acceptTyped(event->commitString())) {
        event->accept();
        return;
    }
    QLineEdit::inputMethodEvent(event);
}

void TExtSpinEdit::boundOnExit() {
    switch (m_spinType) {
    case sptNormal: {
        const int32_t v = Value();
        // The text is rewritten when the value is out of bounds or written in another form: " 007"
        // becomes "7".
        if (bound(v) != v || text().trimmed() != QString::number(v))
            SetValue(v);
        break;
    }
    case sptFloat: {
        const double v = FloatValue();
        // A float within bounds keeps its text exactly as typed.
        if (boundFloat(v) != v)
            SetFloatValue(v);
        break;
    }
    case sptDate: {
        const QDateTime v = DateValue();
        if (boundDate(v) != v)
            SetDateValue(v);
        break;
    }
    case sptTime: {
        const QDateTime v = TimeValue();
        if (boundDate(v) != v)
            SetTimeValue(boundDate(v));
        break;
    }
    case sptHex:
        // Hex text is always rewritten, giving the "0x" upper-case form and dropping anything
        // after the digits.
        SetHexValue(HexValue());
        break;
    }
}

void TExtSpinEdit::focusOutEvent(QFocusEvent* event) {
    // Bounds are applied before the base class handles the focus loss.
    boundOnExit();
    QLineEdit::focusOutEvent(event);
}

void TExtSpinEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    placeButton();
}

void TExtSpinEdit::placeButton() {
    // Same geometry rule as the button edit. The text margin leaves the spin buttons' width plus 2
    // pixels.
    const int w = m_button->Direction() == spHorizontal ? 20 : kButtonWidth;
    const int d = hasFrame() ? 2 : 0;
    m_button->setGeometry(width() - w - d, d, w, std::max(4, height() - 2 * d));
    setTextMargins(0, 0, w + 2, 0);
}
