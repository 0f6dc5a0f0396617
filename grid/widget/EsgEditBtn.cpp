#include "EsgEditBtn.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionFrame>
#include <algorithm>

TEsgEditBtn::TEsgEditBtn(QWidget* parent) : QLineEdit(parent), button_(new QToolButton(this)) {
    button_->setText(QStringLiteral("..."));
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setCursor(Qt::ArrowCursor);
    // The button acts on the press, before it is released.
    connect(button_, &QToolButton::pressed, this, [this] {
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
    rightAlign_ = on;
    setAlignment(on ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
}

void TEsgEditBtn::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    placeButton();
}

void TEsgEditBtn::keyPressEvent(QKeyEvent* event) {
    if ((event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)) &&
        (!EditorEnabled || isReadOnly())) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TEsgEditBtn::placeButton() {
    const int w = std::max(15, std::min(20, height()));
    const int d = hasFrame() ? 2 : 0;
    button_->setGeometry(width() - w - d, d, w, std::max(4, height() - 2 * d));
    setTextMargins(0, 0, w + 3 + unitSpace(), 0);
}

TEsgUnitEditBtn::TEsgUnitEditBtn(QWidget* parent) : TEsgEditBtn(parent) {
    SetRightAlign(true);
    placeButton();
}

void TEsgUnitEditBtn::SetUnitID(const QString& unit) {
    unitId_ = unit;
    update();
}

void TEsgUnitEditBtn::SetUnitSpace(int pixels) {
    unitSpace_ = std::clamp(pixels, 0, 400);
    placeButton();
    update();
}

void TEsgUnitEditBtn::ClickButton() {
    delete menu_;
    menu_ = new QMenu(this);
    for (qsizetype i = 0; i < Units.size(); ++i) {
        const QString unit = Units[i];
        menu_->addAction(unit, this, [this, unit] { SetUnitID(unit); });
    }
    menu_->popup(mapToGlobal(QPoint(width() - 15, height())));
}

void TEsgUnitEditBtn::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (unitId_.isEmpty())
        return;
    QPainter painter(this);
    const int right = width() - Button()->width() - 3 - (hasFrame() ? 2 : 0);
    painter.drawText(QRect(right - unitSpace_, 2, unitSpace_, height() - 4),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, unitId_);
}

TExtComboBox::TExtComboBox(QWidget* parent) : QComboBox(parent) {}

void TExtComboBox::SetButtonWidth(int width) {
    if (width < 14 || width > 32)
        return;
    buttonWidth_ = width;
    update();
}

void TExtComboBox::SetFlat(bool on) {
    flat_ = on;
    setFrame(!on);
    update();
}

void TExtComboBox::FitDropDownWidth() {
    int widest = width();
    const QFontMetrics metrics(font());
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(itemText(i)) + 6);
    view()->setMinimumWidth(widest);
}
