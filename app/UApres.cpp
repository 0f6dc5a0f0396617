/*
 * Draws the wait window and its animation. WaitAnimation advances a step on its own timer and
 * repaints a ring of dots whose brightness follows the step. TFApres lays out a caption, the
 * animation and a message. showWait sets the caption and message in one language, starts the
 * animation and shows the window centred over its owner's window or the screen, and hideWait stops
 * and hides it.
 */
#include "UApres.h"
#include "Language.h"

#include "GradientCaption.h"
#include "QorVersion.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The ring is drawn with kDots dots, and the bright dot moves one place every kStepMs, so one turn
// takes 800 ms.
constexpr int kDots = 8;
constexpr int kStepMs = 100;

} // namespace

WaitAnimation::WaitAnimation(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Animate1"));
    setMinimumSize(sizeHint());
}

void WaitAnimation::start() {
    // A second start leaves a running timer alone, so the step keeps its pace.
    if (!m_timer.isActive())
        m_timer.start(kStepMs, this);
}

void WaitAnimation::stop() {
    m_timer.stop();
}

void WaitAnimation::timerEvent(QTimerEvent* event) {
    // Only this widget's own timer advances the step, and every other timer goes to the base
    // class.
    if (event->timerId() != m_timer.timerId())
        return QWidget::timerEvent(event);
    m_step = (m_step + 1) % kDots;
    update();
}

void WaitAnimation::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    // The 6-pixel margin keeps the 4-pixel dots inside the widget. At the 48×48 hint the radius is
    // 18.
    const qreal radius = qMin(width(), height()) / 2.0 - 6;
    painter.setPen(Qt::NoPen);
    // The dot at the current step is the brightest; the ones behind it fade like a tail.
    for (int i = 0; i < kDots; ++i) {
        // age counts how many steps the dot is behind the current one. With m_step 3, dot 3 has
        // age 0 and alpha 1.0, dot 2 has age 1 and alpha about 0.89, and dot 4 has age 7 and alpha
        // about 0.22.
        const int age = (m_step - i + kDots) % kDots;
        QColor colour(30, 120, 220);
        colour.setAlphaF(1.0 - age / qreal(kDots + 1));
        painter.setBrush(colour);
        // Dot 0 sits at the top, because of the −π/2 shift, and the dots follow one another
        // clockwise in screen coordinates.
        const qreal angle = 2 * M_PI * i / kDots - M_PI / 2;
        const QPointF at(centre.x() + radius * std::cos(angle),
                         centre.y() + radius * std::sin(angle));
        painter.drawEllipse(at, 4, 4);
    }
}

TFApres::TFApres(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FApres"));
    // A frameless notice above the other windows, never taking the keyboard from them.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                   Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setStyleSheet(QStringLiteral("TFApres { border: 1px solid #0a246a; background: white; }"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 8);
    RxGradientCaption1 = MakeGradientCaption(this);
    layout->addWidget(RxGradientCaption1);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(12, 8, 12, 0);
    Animate1 = new WaitAnimation(this);
    row->addWidget(Animate1);
    LMessage = new QLabel(this);
    LMessage->setObjectName(QStringLiteral("LMessage"));
    row->addWidget(LMessage, 1);
    layout->addLayout(row);

    // Until showWait is called, the window carries the Portuguese caption.
    RxGradientCaption1->setText(waitCaption(Language::Portuguese));
    setWindowTitle(waitCaption(Language::Portuguese));
    resize(300, 110);
}

QString TFApres::waitCaption(Language language) {
    return QStringLiteral("Qor ") + QLatin1String(kQorVersion) +
           Pick(language, " - Aguardar", " - Wait");
}

void TFApres::showWait(Language language) {
    const QString caption = waitCaption(language);
    RxGradientCaption1->setText(caption);
    setWindowTitle(caption);
    LMessage->setText(Pick(language, "Aguarde um momento...", "Please wait a moment..."));
    Animate1->start();
    // In front of the window that asked for it, or of the screen when it has none.
    const QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
    // The owner's window is used only while it is visible. Failing that, the window goes over its
    // screen's available area. If neither is there, the rectangle is invalid and the window stays
    // where it is.
    const QRect area = over && over->isVisible() ? over->geometry()
                       : screen()                ? screen()->availableGeometry()
                                                 : QRect();
    if (area.isValid())
        move(area.center() - rect().center());
    show();
    raise();
    // repaint() paints at once instead of queueing, so the window appears even if the caller then
    // blocks the event loop.
    repaint();
}

void TFApres::hideWait() {
    Animate1->stop();
    hide();
}
