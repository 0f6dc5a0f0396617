/*
 * Implements an edit with a button at its right edge, its unit variant, and a flat combo box. The
 * edit keeps its button against the right edge through placeButton, which runs on construction and
 * on each resize. placeButton also reserves a text margin for the button and, in the unit edit,
 * for the unit that paintEvent draws. The unit edit replaces the button's action with a menu
 * rebuilt from Units on each press. The flat combo keeps hover, focus and open-list state in
 * flags, repaints itself from them, and places its line editor by its own button width.
 */
#include "EsgEditBtn.h"

#include <QAbstractItemView>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyleOption>
#include <QStyleOptionFrame>
#include <algorithm>
#include <qdrawutil.h>

TEsgEditBtn::TEsgEditBtn(QWidget* parent) : QLineEdit(parent), m_button(new QToolButton(this)) {
    m_button->setText(QStringLiteral("..."));
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setCursor(Qt::ArrowCursor);
    // The button acts on the press, before it is released.
    connect(m_button, &QToolButton::pressed, this, [this] {
        ClickButton();
        setFocus(Qt::MouseFocusReason);
    });
    setText(QStringLiteral("0"));
    placeButton();
}

void TEsgEditBtn::ClickButton() {
    if (OnClickBtn)
        OnClickBtn();
}

void TEsgEditBtn::SetRightAlign(bool on) {
    m_rightAlign = on;
    setAlignment(on ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
}

void TEsgEditBtn::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    placeButton();
}

void TEsgEditBtn::keyPressEvent(QKeyEvent* event) {
    // Paste and Cut are swallowed when editing is off or the edit is read-only; every other key
    // goes to QLineEdit.
    if ((event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)) &&
        (!EditorEnabled || isReadOnly())) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TEsgEditBtn::placeButton() {
    // The button is as wide as the edit is high, held between 15 and 20 pixels. For example, a
    // framed edit 24 pixels high gets a 20-pixel button at x = width − 22, 20 pixels high. The
    // right text margin adds a 3-pixel gap and unitSpace(), which is 0 in this class.
    const int w = std::max(15, std::min(20, height()));
    const int d = hasFrame() ? 2 : 0;
    m_button->setGeometry(width() - w - d, d, w, std::max(4, height() - 2 * d));
    setTextMargins(0, 0, w + 3 + unitSpace(), 0);
}

TEsgUnitEditBtn::TEsgUnitEditBtn(QWidget* parent) : TEsgEditBtn(parent) {
    // placeButton runs again because, inside the base constructor, the virtual unitSpace()
    // resolved to the base's 0.
    SetRightAlign(true);
    placeButton();
}

void TEsgUnitEditBtn::SetUnitID(const QString& unit) {
    m_unitId = unit;
    update();
}

void TEsgUnitEditBtn::SetUnitSpace(int pixels) {
    // Clamped to 0–400 pixels. The margin is then recomputed so the text stays clear of the unit.
    m_unitSpace = std::clamp(pixels, 0, 400);
    placeButton();
    update();
}

void TEsgUnitEditBtn::ClickButton() {
    // The old menu is deleted and a new one built, so changes to Units show on the next press.
    // Each action captures its unit by value.
    delete m_menu;
    m_menu = new QMenu(this);
    for (qsizetype i = 0; i < Units.size(); ++i) {
        const QString unit = Units[i];
        m_menu->addAction(unit, this, [this, unit] { SetUnitID(unit); });
    }
    m_menu->popup(mapToGlobal(QPoint(width() - 15, height())));
}

void TEsgUnitEditBtn::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (m_unitId.isEmpty())
        return;
    QPainter painter(this);
    // The unit sits in the m_unitSpace-wide strip just left of the button and its 3-pixel gap, the
    // strip that placeButton left in the text margin.
    const int right = width() - Button()->width() - 3 - (hasFrame() ? 2 : 0);
    painter.drawText(QRect(right - m_unitSpace, 2, m_unitSpace, height() - 4),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_unitId);
}

TExtComboBox::TExtComboBox(QWidget* parent) : QComboBox(parent) {}

void TExtComboBox::SetButtonWidth(int width) {
    // Widths outside 14–32 are ignored, and the old width stays.
    if (width < 14 || width > 32)
        return;
    m_buttonWidth = width;
    update();
}

// A flat combo drops the style's frame and draws its own in paintEvent.
void TExtComboBox::SetFlat(bool on) {
    m_flat = on;
    setFrame(!on);
    placeLineEdit();
    update();
}

void TExtComboBox::SetEtched(bool on) {
    m_etched = on;
    update();
}

void TExtComboBox::SetFocusBorder(bool on) {
    m_focusBorder = on;
    update();
}

void TExtComboBox::showPopup() {
    // m_dropped is set before the list opens and cleared after it closes, so the button paints
    // pushed for the whole time the list is open.
    m_dropped = true;
    update();
    QComboBox::showPopup();
}

void TExtComboBox::hidePopup() {
    QComboBox::hidePopup();
    m_dropped = false;
    update();
}

QRect TExtComboBox::buttonRect() const {
    return QRect(width() - 2 - m_buttonWidth, 2, m_buttonWidth, std::max(0, height() - 4));
}

// The style places the text editor of an editable combo by its own button width.
void TExtComboBox::placeLineEdit() {
    // Only a flat editable combo is moved: inside the 3-pixel border, ending 4 pixels before the
    // drop button.
    if (m_flat && lineEdit())
        lineEdit()->setGeometry(3, 3, std::max(0, buttonRect().left() - 4),
                                std::max(0, height() - 6));
}

void TExtComboBox::resizeEvent(QResizeEvent* event) {
    QComboBox::resizeEvent(event);
    placeLineEdit();
}

void TExtComboBox::enterEvent(QEnterEvent* event) {
    m_mouseInside = true;
    if (AutoFocus)
        setFocus(Qt::MouseFocusReason);
    update();
    QComboBox::enterEvent(event);
}

void TExtComboBox::leaveEvent(QEvent* event) {
    m_mouseInside = false;
    update();
    QComboBox::leaveEvent(event);
}

void TExtComboBox::paintEvent(QPaintEvent* event) {
    if (!m_flat) {
        QComboBox::paintEvent(event);
        return;
    }
    // The editor is placed again before each paint, so it matches the current button width.
    placeLineEdit();
    QPainter painter(this);
    const QPalette& pal = palette();
    const QWidget* host = parentWidget();
    const QColor parentColor =
        host ? host->palette().color(host->backgroundRole()) : pal.color(QPalette::Window);
    // A disabled flat combo takes its parent's colour.
    const QColor face = isEnabled() ? pal.color(QPalette::Base) : parentColor;
    const QRect all = rect();
    painter.fillRect(all, face);
    // When active with FocusBorder, it draws a sunken one-pixel panel, then the inner rectangle in
    // the button colour. Otherwise the outer edge is drawn in the parent's colour so it blends in,
    // and the inner rectangle uses that same pen.
    if (m_focusBorder && lookActive()) {
        qDrawShadePanel(&painter, all, pal, true, 1);
        painter.setPen(pal.color(QPalette::Button));
    } else {
        painter.setPen(parentColor);
        painter.drawRect(all.adjusted(0, 0, -1, -1));
    }
    painter.drawRect(all.adjusted(1, 1, -2, -2));
    const QRect button = buttonRect();
    // Etched draws a shade rectangle that is sunken while the list is closed. Otherwise it draws a
    // panel that is raised while the list is closed and pushed while it is open.
    if (lookActive()) {
        if (m_etched)
            qDrawShadeRect(&painter, button, pal, !m_dropped, 1);
        else
            qDrawShadePanel(&painter, button, pal, m_dropped, 1, &pal.brush(QPalette::Button));
    } else {
        painter.fillRect(button, pal.color(QPalette::Button));
    }
    QStyleOption arrow;
    arrow.initFrom(this);
    arrow.rect = button.adjusted(3, 3, -3, -3);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);
    // An editable combo shows its text in the line editor, so only a non-editable one draws
    // currentText here.
    if (!isEditable()) {
        painter.setPen(
            pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
        painter.drawText(QRect(4, 0, std::max(0, button.left() - 6), height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, currentText());
    }
}

void TExtComboBox::FitDropDownWidth() {
    // Starting from the combo's width keeps the list at least as wide as the combo. Each item adds
    // 6 pixels to its text width.
    int widest = width();
    const QFontMetrics metrics(font());
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(itemText(i)) + 6);
    view()->setMinimumWidth(widest);
}
