// An error thrown by an event handler ends that handler only: the application catches it,
// shows its text and goes on.
#include "GuiTestMain.h"
#include "QorApplication.h"
#include "ScriptedPrompter.h"

#include <QWidget>

#include <stdexcept>

namespace {

// The grid's errors derive from std::runtime_error.
class GridError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Event types above QEvent::User, the range Qt leaves to applications; the widget's switch
// dispatches on them.
const QEvent::Type kThrowRuntime = QEvent::Type(QEvent::User + 1);
const QEvent::Type kThrowDerived = QEvent::Type(QEvent::User + 2);
const QEvent::Type kThrowOther = QEvent::Type(QEvent::User + 3);
const QEvent::Type kCount = QEvent::Type(QEvent::User + 4);

class ThrowingWidget : public QWidget {
public:
    int handled = 0;
    int stepsDone = 0;

protected:
    // Each std exception case raises stepsDone before throwing, so the test sees how far the
    // handler got. kThrowOther throws an int, which is no std::exception, and touches neither
    // counter.
    bool event(QEvent* e) override {
        switch (int(e->type())) {
        case kThrowRuntime:
            ++stepsDone;
            throw std::runtime_error("Impossível criar diretório Attachs");
        case kThrowDerived:
            ++stepsDone;
            throw GridError("Invalid column index");
        case kThrowOther:
            throw 42;
        case kCount:
            ++handled;
            return true;
        default:
            return QWidget::event(e);
        }
    }
};

class ErrorReportTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void postedEventErrorsAreShownWithTheirText() {
        ScriptedPrompter script;
        ScopedPrompter scoped(script);
        ThrowingWidget widget;
        QCoreApplication::postEvent(&widget, new QEvent(kThrowRuntime));
        QCoreApplication::postEvent(&widget, new QEvent(kThrowDerived));
        QCoreApplication::postEvent(&widget, new QEvent(kCount));
        // Delivers the three posted events in order; the two throws must not keep the third from
        // reaching the widget.
        QCoreApplication::sendPostedEvents();

        QCOMPARE(script.texts(), QStringList({QStringLiteral("Impossível criar diretório Attachs"),
                                              QStringLiteral("Invalid column index")}));
        // Only the first shown item's kind is checked.
        QVERIFY(script.shown().front().kind == ScriptedPrompter::Kind::Error);
        // The handlers got as far as the error; the events after them are delivered.
        QCOMPARE(widget.stepsDone, 2);
        QCOMPARE(widget.handled, 1);
    }

    void sentEventErrorIsShownAndReportedUnhandled() {
        ScriptedPrompter script;
        ScopedPrompter scoped(script);
        ThrowingWidget widget;
        QEvent event(kThrowRuntime);
        // A sent event whose handler threw is reported as not handled, so sendEvent returns false.
        QVERIFY(!QCoreApplication::sendEvent(&widget, &event));
        QEvent other(kThrowOther);
        QVERIFY(!QCoreApplication::sendEvent(&widget, &other));
        QCOMPARE(script.texts().size(), 2);
        QCOMPARE(script.texts().at(0), QStringLiteral("Impossível criar diretório Attachs"));
        // The thrown int carries no message, so any non-empty text is accepted rather than a given
        // one.
        QVERIFY(!script.texts().at(1).isEmpty());
    }
};

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform lets widgets be built without a display; it has to be set before the
    // application object is made.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QorApplication app(argc, argv);
    QorTest::PrepareWidgets();
    ErrorReportTest test;
    return QorTest::RunQtTest(test, argc, argv);
}

#include "ErrorReportTest.moc"
