/*
 * Provides the grid's in-place editors: a filtering line edit, a spin, a combo, a date and time
 * picker, a check box, edits with a button, a unit edit and a push button, each created hidden and
 * bound to one GridEditing. Each hands most key presses to GridEditing::EditorKey and handles only
 * those it leaves, and reports losing focus through EditorFocusLost unless a popup took it. The
 * line edit applies its editor type's rules to typed, pasted and input-method text through
 * Insertion and insertMasked. The line edit and the combo complete from lookup lists in
 * ExtGridData, adding new entries when LookupHistory is set.
 */
#include "GridEditors.h"

#include "ExtGridData.h"
#include "ExtStringGrid.h"
#include "ExtUtil.h"
#include "GridEditing.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <algorithm>

namespace {

// The integer types; the two float types are tested by IsFloatType, and every other type takes no
// number rules.
bool IsNumericType(TEditorType t) {
    return t == etNumeric || t == etPositiveNumeric || t == etNumEditButton;
}

bool IsFloatType(TEditorType t) {
    return t == etFloat || t == etFloatEditButton;
}

// The rules for one typed character of the number types; `beep` tells a refusal to sound.
bool NumberCharAllowed(TEditorType type, QChar c, const QString& text, int caret,
                       const QString& selected, bool& beep) {
    beep = false;
    // Only ASCII digits pass; isDigit alone would also pass digits of other scripts.
    if (c.isDigit() && c.unicode() < 128)
        return true;
    const bool signAllowed = type != etPositiveNumeric;
    // A minus is taken only at the start and only when the text has none outside the selection:
    // with "-12" and the "-" selected, typing "-" replaces it. A refused minus beeps.
    if (c == u'-' && signAllowed) {
        const bool hasSign = text.contains(u'-') && !selected.contains(u'-');
        if (caret != 0 || hasSign) {
            beep = true;
            return false;
        }
        return true;
    }
    // At most one separator is allowed, with a point and a comma counting alike; a selected one
    // may be replaced. This refusal is silent.
    if (IsFloatType(type) && (c == u'.' || c == u',')) {
        const bool hasPoint = (text.contains(u'.') || text.contains(u',')) &&
                              !(selected.contains(u'.') || selected.contains(u','));
        return !hasPoint;
    }
    // Any other character is refused, with a beep only for the integer types; a minus on
    // etPositiveNumeric also ends here.
    beep = IsNumericType(type);
    return false;
}

// Pasted or committed text as a whole: integers may carry a leading "-" only where the type
// allows a sign; decimals use one point or comma.
bool NumberTextAllowed(TEditorType type, const QString& text) {
    // Under the decimal pattern "1", "1.", "1,5", ".5" and "-,5" pass, while "." and "" do not.
    // Types without number rules accept any text.
    static const QRegularExpression positive(QStringLiteral("^[0-9]+$"));
    static const QRegularExpression integer(QStringLiteral("^-?[0-9]+$"));
    static const QRegularExpression decimal(QStringLiteral("^-?([0-9]+([.,][0-9]*)?|[.,][0-9]+)$"));
    if (type == etPositiveNumeric)
        return positive.match(text).hasMatch();
    if (IsNumericType(type))
        return integer.match(text).hasMatch();
    if (IsFloatType(type))
        return decimal.match(text).hasMatch();
    return true;
}

bool IsPrintable(const QKeyEvent* event) {
    const QString t = event->text();
    return !t.isEmpty() && t.at(0).unicode() >= 32 && t.at(0) != QChar(127) &&
           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

} // namespace

// Completes the text left of the caret to the first item that starts with it, replacing whatever
// followed the caret. The prefix keeps the case it was typed in, and the added rest, at most 255
// characters, is selected so the next key replaces it. Example: caret after "ap", items "Banana"
// and "Apple", case-insensitive, gives "apple" with "ple" selected and returns 1. An empty prefix
// or no match returns -1 and leaves the text alone.
int CompleteFromItems(QLineEdit& edit, const QStringList& items, bool caseSensitive) {
    const QString prefix = edit.text().left(edit.cursorPosition());
    if (prefix.isEmpty())
        return -1;
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!items[i].startsWith(prefix, cs))
            continue;
        const QString rest = items[i].mid(prefix.size(), 255);
        edit.setText(prefix + rest);
        edit.setSelection(int(prefix.size()), int(rest.size()));
        return int(i);
    }
    return -1;
}

// --- the text editor ---------------------------------------------------------------------------

TExtInplaceEdit::TExtInplaceEdit(GridEditing& editing, QWidget* parent)
    : QLineEdit(parent), m_editing(editing) {
    setFrame(false);
    hide();
}

void TExtInplaceEdit::SetType(TEditorType type) {
    m_type = type;
    const bool password = type == etPassword;
    setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
    // The filtered types take text only through the filters below: no drops, no menu paste.
    const bool filtered = type != etText;
    setAcceptDrops(!filtered);
    setContextMenuPolicy(filtered ? Qt::NoContextMenu : Qt::DefaultContextMenu);
    // Completion starts off for a password and on for every other type.
    LookupEnabled = !password;
}

// etUpperCaseTyped changes typed text only; pasted text keeps its case.
QString InEditorCase(QString text, TEditorType type, bool typed) {
    switch (type) {
    case etUpperCase:
        return text.toUpper();
    case etUpperCaseTyped:
        return typed ? text.toUpper() : text;
    case etLowerCase:
        return text.toLower();
    default:
        return text;
    }
}

// A positive own limit wins, a negative one means none, and zero falls back to the grid's limit,
// raised to at least 0; callers treat 0 as no limit. Examples: (5, 20) gives 5, (0, 20) gives 20,
// (-1, 20) gives 0.
int EditorLengthLimit(int ownLimit, int gridLimit) {
    if (ownLimit > 0)
        return ownLimit;
    if (ownLimit < 0)
        return 0;
    return std::max(0, gridLimit);
}

int TExtInplaceEdit::limit() const {
    return EditorLengthLimit(LengthLimit, m_editing.Data().MaxEditLength);
}

// Returns the whole text as it would read with the piece replacing the selection or inserted at
// the caret, or nothing when the length limit or the number rules refuse it. Example: text "12",
// caret at the end and a limit of 3 refuse typed "34", since "1234" has 4 characters.
std::optional<QString> TExtInplaceEdit::Insertion(const QString& inserted, bool typed) const {
    const QString piece = InEditorCase(inserted, m_type, typed);
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    const int length = hasSelectedText() ? int(selectedText().size()) : 0;
    QString result = text();
    result.replace(start, length, piece);
    if (limit() > 0 && result.size() > limit())
        return std::nullopt;
    if (IsNumericType(m_type) || IsFloatType(m_type)) {
        // Typed characters are checked one by one against the text before insertion, each at its
        // own caret position; pasted text is checked as the finished result.
        if (typed) {
            const QString sel = selectedText();
            bool beep = false;
            for (qsizetype i = 0; i < piece.size(); ++i)
                if (!NumberCharAllowed(m_type, piece[i], text(), start + int(i), sel, beep))
                    return std::nullopt;
        } else if (!NumberTextAllowed(m_type, result)) {
            return std::nullopt;
        }
    }
    // Capitalizing comes after every check and applies to the whole text.
    if (m_type == etMixedCase)
        result = ExtUtil::Capitalize(result);
    return result;
}

bool TExtInplaceEdit::insertTyped(const QString& typed) {
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    const std::optional<QString> result = Insertion(typed, true);
    // On refusal, a single number character is checked again only to learn whether to beep; length
    // refusals and longer commits stay silent.
    if (!result) {
        bool beep = false;
        if ((IsNumericType(m_type) || IsFloatType(m_type)) && typed.size() == 1)
            NumberCharAllowed(m_type, typed[0], text(), start, selectedText(), beep);
        if (beep)
            QApplication::beep();
        return false;
    }
    setText(*result);
    setCursorPosition(start + int(typed.size()));
    return true;
}

void TExtInplaceEdit::SetEditMask(const QString& mask) {
    m_mask = ParseEditMask(mask);
    setInputMask(m_mask.inputMask);
}

void TExtInplaceEdit::LoadCellText(const QString& cell) {
    // The loaded text is kept so CellText can return it unchanged for a masked edit nobody
    // modified.
    m_loaded = cell;
    setText(cell);
    // A mask fills from its first position; plain text is continued at its end.
    setCursorPosition(m_mask.IsEmpty() ? int(cell.size()) : 0);
}

// Masked text converts through the mask only after a change; unchanged, the cell keeps its exact
// loaded text rather than the mask's rendering of it.
QString TExtInplaceEdit::CellText() const {
    if (m_mask.IsEmpty())
        return text();
    return isModified() ? m_mask.CellText(displayText()) : m_loaded;
}

// The type's rule for single characters still holds (a number type takes no letter); the
// mask then decides where each one goes, and refuses it where it fits nowhere. A paste is
// strict: one character the type refuses refuses all of it.
bool TExtInplaceEdit::insertMasked(const QString& inserted, bool typed) {
    // Characters are cased one by one, and the input mask then places the whole piece through
    // insert.
    QString piece;
    for (QChar c : inserted) {
        const bool digit = c.isDigit() && c.unicode() < 128;
        if ((IsNumericType(m_type) || IsFloatType(m_type)) && !digit) {
            const bool sign = c == u'-' && m_type != etPositiveNumeric;
            const bool point = IsFloatType(m_type) && (c == u'.' || c == u',');
            if (!sign && !point) {
                // A refused typed character is dropped and the rest still goes in.
                if (!typed)
                    return false;
                continue;
            }
        }
        if (m_type == etUpperCase || (m_type == etUpperCaseTyped && typed))
            c = c.toUpper();
        else if (m_type == etLowerCase)
            c = c.toLower();
        piece += c;
    }
    const QString before = displayText();
    if (!piece.isEmpty())
        insert(piece);
    // Success means the display changed, so a piece the mask placed nowhere counts as refused.
    return displayText() != before;
}

bool TExtInplaceEdit::PasteText(const QString& pasted) {
    // A masked paste takes the strict masked path, where neither the length limit nor the number
    // patterns apply.
    if (!m_mask.IsEmpty())
        return insertMasked(pasted, false);
    // Empty text, or text already longer than the limit, is refused before Insertion builds the
    // result.
    if (pasted.isEmpty() || (limit() > 0 && pasted.size() > limit()))
        return false;
    const bool hadSelection = hasSelectedText();
    const int start = hadSelection ? selectionStart() : cursorPosition();
    const std::optional<QString> result = Insertion(pasted, false);
    if (!result)
        return false;
    setText(*result);
    // A paste over a selection leaves the pasted text selected; otherwise the caret follows it,
    // kept within the text.
    if (hadSelection)
        setSelection(start, int(pasted.size()));
    else
        setCursorPosition(std::min(int(result->size()), start + int(pasted.size())));
    return true;
}

void TExtInplaceEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Backspace and Delete stop completion, so removing a completed tail does not bring it
    // straight back. Enter and the arrows keep the current state, and any other key enables
    // completion again except on a password.
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete)
        LookupEnabled = false;
    else if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Left &&
             key != Qt::Key_Right && key != Qt::Key_Up && key != Qt::Key_Down)
        LookupEnabled = m_type != etPassword;
    if (m_editing.EditorKey(this, event))
        return;
    // Paste goes through OnClipboardPaste and then PasteText's filters. The key is accepted even
    // when vetoed or refused, so QLineEdit never pastes unfiltered text.
    if (event->matches(QKeySequence::Paste)) {
        bool allow = true;
        if (m_editing.OnClipboardPaste)
            m_editing.OnClipboardPaste(allow);
        if (allow)
            PasteText(QApplication::clipboard()->text());
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)) {
        // Copy and cut are never allowed on a password; elsewhere the handler may veto, and an
        // allowed key is left to QLineEdit.
        bool allow = m_type != etPassword;
        auto& handler = event->matches(QKeySequence::Copy) ? m_editing.OnClipboardCopy
                                                           : m_editing.OnClipboardCut;
        if (allow && handler)
            handler(allow);
        if (allow)
            QLineEdit::keyPressEvent(event);
        event->accept();
        return;
    }
    // Typed characters always go through the filters and are then accepted, so QLineEdit never
    // inserts a refused one.
    if (IsPrintable(event)) {
        if (!m_mask.IsEmpty()) {
            insertMasked(event->text(), true);
            advanceWhenComplete();
        } else {
            insertTyped(event->text());
        }
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// With AdvanceAuto a masked edit that is full, caret at its end, moves on as after Enter.
void TExtInplaceEdit::advanceWhenComplete() {
    if (!m_editing.Data().Navigation.AdvanceAuto || !m_mask.Complete(displayText()) ||
        cursorPosition() < int(displayText().size()))
        return;
    // The built Enter goes through EditorKey just as a pressed one would.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    m_editing.EditorKey(this, &enter);
}

void TExtInplaceEdit::keyReleaseEvent(QKeyEvent* event) {
    QLineEdit::keyReleaseEvent(event);
    const int key = event->key();
    // Completion and widening run on the release of printable keys only, after the character is
    // already in the text.
    if (key == Qt::Key_Left || key == Qt::Key_Right || !IsPrintable(event))
        return;
    // Completion never runs on a password.
    if (LookupEnabled && m_editing.Lookup && m_type != etPassword && !hasSelectedText())
        CompleteFromItems(*this, m_editing.Data().LookupItems, m_editing.LookupCaseSensitive);
    ExtGridData& d = m_editing.Data();
    if (d.SizeWhileTyping.Width && isVisible()) {
        // The column grows with the text so that all of it stays in sight.
        const int col = m_editing.Grid().Col();
        // The wanted width is the text's advance plus 8 pixels, capped at 4096, and the column
        // only ever grows: text measuring 150 pixels in a 120-pixel column widens it to 158.
        const int wanted = fontMetrics().horizontalAdvance(text()) + 8;
        if (wanted > d.ColWidths(col)) {
            d.SetColWidths(col, std::min(wanted, 4096));
            m_editing.Grid().SetInplaceEditor(this);
        }
    }
}

void TExtInplaceEdit::inputMethodEvent(QInputMethodEvent* event) {
    // A committed text passes the same filters as typed characters.
    if (!event->commitString().isEmpty() && !m_mask.IsEmpty()) {
        const QString commit = event->commitString();
        QInputMethodEvent rest(event->preeditString(), event->attributes());
        QLineEdit::inputMethodEvent(&rest);
        insertMasked(commit, true);
        advanceWhenComplete();
        event->accept();
        return;
    }
    // Only etText takes committed text unfiltered.
    if (!event->commitString().isEmpty() && m_type != etText) {
        const QString commit = event->commitString();
        QInputMethodEvent rest(event->preeditString(), event->attributes());
        QLineEdit::inputMethodEvent(&rest);
        insertTyped(commit);
        event->accept();
        return;
    }
    QLineEdit::inputMethodEvent(event);
}

void TExtInplaceEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    QStringList& items = m_editing.Data().LookupItems;
    // With LookupHistory, a new non-empty text joins the shared lookup list when focus leaves,
    // before the grid is told, and never for a password.
    if (m_editing.LookupHistory && m_type != etPassword && !text().isEmpty() &&
        !items.contains(text()))
        items.append(text());
    // A popup taking focus, such as a context menu, does not end editing.
    if (event->reason() != Qt::PopupFocusReason)
        m_editing.EditorFocusLost(this);
}

// --- spin ---------------------------------------------------------------------------------------

TGridSpin::TGridSpin(GridEditing& editing, QWidget* parent)
    : TEsgSpinEdit(parent), m_editing(editing) {
    // Defaults: integers from 0 to 100 in steps of 1.
    MaxValue = 100;
    MinValue = 0;
    Increment = 1;
    setFrame(false);
    hide();
}

void TGridSpin::fireSpin(bool up) {
    // Reports the data column, the grid row and the value after the step to the handler for the
    // spin type; any type other than float, date and time uses OnSpinClick.
    const int col = m_editing.CurrentDataCol();
    const int row = m_editing.Grid().Row();
    switch (SpinType()) {
    case sptFloat:
        if (m_editing.OnFloatSpinClick)
            m_editing.OnFloatSpinClick(col, row, FloatValue(), up);
        break;
    case sptDate:
        if (m_editing.OnDateSpinClick)
            m_editing.OnDateSpinClick(col, row, DateValue(), up);
        break;
    case sptTime:
        if (m_editing.OnTimeSpinClick)
            m_editing.OnTimeSpinClick(col, row, TimeValue(), up);
        break;
    default:
        if (m_editing.OnSpinClick)
            m_editing.OnSpinClick(col, row, Value(), up);
        break;
    }
}

void TGridSpin::UpClick() {
    // The base step runs first so the handler sees the new value.
    TEsgSpinEdit::UpClick();
    fireSpin(true);
}

void TGridSpin::DownClick() {
    TEsgSpinEdit::DownClick();
    fireSpin(false);
}

void TGridSpin::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool numeric = SpinType() == sptNormal || SpinType() == sptFloat;
    // Only integer and float spins take these four keys here, before EditorKey; other types pass
    // them to EditorKey as usual.
    if (numeric && (key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Home ||
                    key == Qt::Key_End)) {
        // PageUp and PageDown step only while the result stays within the bounds; Home and
        // End go to the maximum and the minimum.
        if (SpinType() == sptNormal) {
            const int64_t v = Value();
            // A step that would pass a bound does nothing rather than clamp: at 95 with step 10
            // and maximum 100, PageUp leaves 95.
            if (key == Qt::Key_PageUp && v + Increment <= MaxValue)
                SetValue(v + Increment);
            else if (key == Qt::Key_PageDown && v - Increment >= MinValue)
                SetValue(v - Increment);
            else if (key == Qt::Key_Home)
                SetValue(MaxValue);
            else if (key == Qt::Key_End)
                SetValue(MinValue);
        } else {
            const double v = FloatValue();
            if (key == Qt::Key_PageUp && v + IncrementFloat <= MaxFloatValue)
                SetFloatValue(v + IncrementFloat);
            else if (key == Qt::Key_PageDown && v - IncrementFloat >= MinFloatValue)
                SetFloatValue(v - IncrementFloat);
            else if (key == Qt::Key_Home)
                SetFloatValue(MaxFloatValue);
            else if (key == Qt::Key_End)
                SetFloatValue(MinFloatValue);
        }
        // OnSpinClick fires with Value() after any of the four keys, whether or not the value
        // moved; up is true for PageUp and Home.
        if (m_editing.OnSpinClick)
            m_editing.OnSpinClick(m_editing.CurrentDataCol(), m_editing.Grid().Row(), Value(),
                                  key == Qt::Key_PageUp || key == Qt::Key_Home);
        event->accept();
        return;
    }
    if (m_editing.EditorKey(this, event))
        return;
    TEsgSpinEdit::keyPressEvent(event);
}

void TGridSpin::focusOutEvent(QFocusEvent* event) {
    TEsgSpinEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        m_editing.EditorFocusLost(this);
}

// --- combo --------------------------------------------------------------------------------------

TGridCombo::TGridCombo(GridEditing& editing, QWidget* parent)
    : TExtComboBox(parent), m_editing(editing) {
    SetButtonWidth(16);
    setFocusPolicy(Qt::StrongFocus);
    hide();
    // A chosen item reports its index and text. Edited text reports index -1, and only while the
    // combo has focus, so text set from outside is not reported. Both report the grid's column,
    // not the data column.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (m_editing.OnComboChange)
            m_editing.OnComboChange(m_editing.Grid().Col(), m_editing.Grid().Row(), index,
                                    itemText(index));
    });
    connect(this, &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (m_editing.OnComboChange && hasFocus())
            m_editing.OnComboChange(m_editing.Grid().Col(), m_editing.Grid().Row(), -1, text);
    });
}

void TGridCombo::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Any key other than Backspace and Delete enables completion again, arrows included.
    LookupEnabled = key != Qt::Key_Backspace && key != Qt::Key_Delete;
    if (m_editing.EditorKey(this, event))
        return;
    TExtComboBox::keyPressEvent(event);
}

void TGridCombo::keyReleaseEvent(QKeyEvent* event) {
    TExtComboBox::keyReleaseEvent(event);
    // Completion runs on the editable combo's line edit against the combo items. Selecting the
    // matched index replaces the edit text with the item's own, so the completed text and
    // selection are put back afterwards.
    if (isEditable() && lineEdit() && LookupEnabled && m_editing.Lookup && IsPrintable(event)) {
        const int index = CompleteFromItems(*lineEdit(), m_editing.Data().ComboItems(),
                                            m_editing.LookupCaseSensitive);
        if (index >= 0) {
            const QString text = lineEdit()->text();
            const int start = lineEdit()->selectionStart();
            const int length = int(lineEdit()->selectedText().size());
            setCurrentIndex(index);
            lineEdit()->setText(text);
            lineEdit()->setSelection(start, length);
        }
    }
}

void TGridCombo::focusOutEvent(QFocusEvent* event) {
    TExtComboBox::focusOutEvent(event);
    // With LookupHistory, a new non-empty edit text is added to the combo items when focus leaves.
    if (m_editing.LookupHistory && isEditable() && !currentText().isEmpty() &&
        findText(currentText()) < 0)
        m_editing.Data().AddComboItem(currentText());
    if (event->reason() != Qt::PopupFocusReason)
        m_editing.EditorFocusLost(this);
}

// --- date and time picker ---------------------------------------------------------------------

TGridDatePicker::TGridDatePicker(GridEditing& editing, QWidget* parent)
    : QDateTimeEdit(parent), m_editing(editing) {
    hide();
    // Changes made while Open loads a value do not count, so only later edits set m_changed.
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (!m_opening)
            m_changed = true;
    });
}

// The time picker shows hours, minutes and seconds with no calendar; the date types use the shared
// date format, with a calendar popup only for etDatePicker.
void TGridDatePicker::Open(TEditorType type, const QDateTime& value) {
    m_opening = true;
    m_changed = false;
    if (type == etTimePicker) {
        setDisplayFormat(QStringLiteral("HH:mm:ss"));
        setCalendarPopup(false);
    } else {
        setDisplayFormat(TExtSpinEdit::DateFormat());
        setCalendarPopup(type == etDatePicker);
    }
    setDateTime(value);
    m_opening = false;
}

void TGridDatePicker::keyPressEvent(QKeyEvent* event) {
    if (m_editing.EditorKey(this, event))
        return;
    QDateTimeEdit::keyPressEvent(event);
}

void TGridDatePicker::focusOutEvent(QFocusEvent* event) {
    QDateTimeEdit::focusOutEvent(event);
    // A calendar popup taking focus leaves editing open.
    if (event->reason() != Qt::PopupFocusReason)
        m_editing.EditorFocusLost(this);
}

// --- check box ----------------------------------------------------------------------------------

TGridCheckBox::TGridCheckBox(GridEditing& editing, QWidget* parent)
    : QCheckBox(parent), m_editing(editing) {
    // A filled background covers the cell drawn beneath the check box.
    setAutoFillBackground(true);
    hide();
}

void TGridCheckBox::keyPressEvent(QKeyEvent* event) {
    if (m_editing.EditorKey(this, event))
        return;
    QCheckBox::keyPressEvent(event);
}

void TGridCheckBox::focusOutEvent(QFocusEvent* event) {
    QCheckBox::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        m_editing.EditorFocusLost(this);
}

// --- edit with a button ------------------------------------------------------------------------

TGridEditBtn::TGridEditBtn(GridEditing& editing, QWidget* parent)
    : TEsgEditBtn(parent), m_editing(editing) {
    setFrame(false);
    hide();
}

// The text goes to EllipsClick by reference; whatever it leaves becomes the new text, all
// selected.
void TGridEditBtn::ClickButton() {
    QString s = text();
    m_editing.EllipsClick(s);
    setText(s);
    selectAll();
    update();
}

// A plain etEditButton takes any text. Number types check each character at its own caret position
// and stop at the first refusal, beeping when the rule says so.
bool TGridEditBtn::acceptTyped(const QString& typed) {
    if (Type == etEditButton)
        return true;
    int caret = hasSelectedText() ? selectionStart() : cursorPosition();
    for (QChar c : typed) {
        bool beep = false;
        if (!NumberCharAllowed(Type, c, text(), caret, selectedText(), beep)) {
            if (beep)
                QApplication::beep();
            return false;
        }
        ++caret;
    }
    return true;
}

void TGridEditBtn::keyPressEvent(QKeyEvent* event) {
    if (m_editing.EditorKey(this, event))
        return;
    // A paste into a number type is checked as the finished text and inserted only if it passes
    // and the editor is enabled and not read-only; otherwise it is dropped silently. Either way
    // the key is consumed.
    if (event->matches(QKeySequence::Paste) && Type != etEditButton) {
        const QString pasted = QApplication::clipboard()->text();
        QString result = text();
        const int start = hasSelectedText() ? selectionStart() : cursorPosition();
        result.replace(start, hasSelectedText() ? int(selectedText().size()) : 0, pasted);
        if (EditorEnabled && !isReadOnly() && NumberTextAllowed(Type, result))
            insert(pasted);
        event->accept();
        return;
    }
    // A refused character is consumed so the base edit never inserts it.
    if (IsPrintable(event) && !acceptTyped(event->text())) {
        event->accept();
        return;
    }
    TEsgEditBtn::keyPressEvent(event);
}

void TGridEditBtn::inputMethodEvent(QInputMethodEvent* event) {
    // A committed text is refused as a whole when any of its characters fails.
    if (!event->commitString().isEmpty() && !acceptTyped(event->commitString())) {
        event->accept();
        return;
    }
    TEsgEditBtn::inputMethodEvent(event);
}

void TGridEditBtn::focusOutEvent(QFocusEvent* event) {
    TEsgEditBtn::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        m_editing.EditorFocusLost(this);
}

// --- unit edit ---------------------------------------------------------------------------------

TGridUnitEditBtn::TGridUnitEditBtn(GridEditing& editing, QWidget* parent)
    : TEsgUnitEditBtn(parent), m_editing(editing) {
    setFrame(false);
    hide();
}

// Every ASCII digit, comma, minus and point goes to the number, and every other character to the
// unit, wherever it stands: "12.5 kg" gives "12.5" and " kg", and "1a2" gives "12" and "a".
void TGridUnitEditBtn::SplitCellText(const QString& cell) {
    QString number;
    QString unit;
    for (QChar c : cell) {
        if ((c.isDigit() && c.unicode() < 128) || c == u',' || c == u'-' || c == u'.')
            number += c;
        else
            unit += c;
    }
    setText(number);
    SetUnitID(unit);
}

void TGridUnitEditBtn::keyPressEvent(QKeyEvent* event) {
    if (m_editing.EditorKey(this, event))
        return;
    TEsgUnitEditBtn::keyPressEvent(event);
}

void TGridUnitEditBtn::focusOutEvent(QFocusEvent* event) {
    TEsgUnitEditBtn::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        m_editing.EditorFocusLost(this);
}

// --- button ------------------------------------------------------------------------------------

TGridButton::TGridButton(GridEditing& editing, QWidget* parent)
    : QPushButton(parent), m_editing(editing) {
    // Not auto-default, so focus never makes this the dialog's default button.
    setAutoDefault(false);
    hide();
}

void TGridButton::press() {
    // EllipsClick receives the caption and may change it.
    QString s = text();
    m_editing.EllipsClick(s);
    setText(s);
}

void TGridButton::keyPressEvent(QKeyEvent* event) {
    // Space acts on the press, not on the release as in QPushButton, and a held key does not
    // repeat it.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        press();
        event->accept();
        return;
    }
    if (m_editing.EditorKey(this, event))
        return;
    QPushButton::keyPressEvent(event);
}

void TGridButton::mouseReleaseEvent(QMouseEvent* event) {
    // Containment is tested before the base class handles the release; a release outside the
    // button does not press it.
    const bool inside = rect().contains(event->position().toPoint());
    QPushButton::mouseReleaseEvent(event);
    if (inside)
        press();
}

void TGridButton::focusOutEvent(QFocusEvent* event) {
    QPushButton::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        m_editing.EditorFocusLost(this);
}
