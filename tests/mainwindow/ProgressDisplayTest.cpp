// The check's progress bar and counter panels keep a steady pace: the first change shows at
// once, later ones within the interval wait and only the latest shows, and the end of a run
// shows what waits.
#include "GuiTestMain.h"
#include "UQor50Progress.h"

#include <QProgressBar>
#include <QSignalSpy>
#include <QtTest>

class ProgressDisplayTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstChangeShowsAtOnceAndTheLatestFollows() {
        QProgressBar bar;
        std::map<int, QStringList> shown;
        ProgressDisplay display(&bar,
                                [&](int panel, const QString& text) { shown[panel] << text; });
        display.setMaximum(2000);
        QCOMPARE(bar.maximum(), 2000);
        for (int read = 1; read <= 500; ++read) {
            display.setValue(read);
            display.setText(1, QStringLiteral("%1 mensagens").arg(read));
        }
        // Nothing of the burst showed yet (the maximum opened the interval).
        QCOMPARE(bar.value(), -1);
        QVERIFY(shown[1].isEmpty());
        // Back as soon as the latest shows, before the quiet interval that follows can pass.
        QSignalSpy shownValue(&bar, &QProgressBar::valueChanged);
        QVERIFY(shownValue.wait(5000));
        QCOMPARE(bar.value(), 500);
        QCOMPARE(shown[1], QStringList{QStringLiteral("500 mensagens")});
        // Once an interval passes with nothing to show, the next change shows at once again.
        QVERIFY(!display.isQuiet());
        QTRY_VERIFY(display.isQuiet());
        display.setValue(501);
        QCOMPARE(bar.value(), 501);
    }

    void flushShowsWhatWaits() {
        QProgressBar bar;
        QString panel2;
        ProgressDisplay display(&bar, [&](int panel, const QString& text) {
            if (panel == 2)
                panel2 = text;
        });
        display.setMaximum(10);
        display.setValue(7);
        display.setText(2, QStringLiteral("63 Kb"));
        display.setValue(0);
        display.flush();
        QCOMPARE(bar.maximum(), 10);
        QCOMPARE(bar.value(), 0);
        QCOMPARE(panel2, QStringLiteral("63 Kb"));
    }

    void aValueAboveASmallerMaximumIsClamped() {
        QProgressBar bar;
        ProgressDisplay display(&bar, [](int, const QString&) {});
        display.setMaximum(3);
        display.setValue(9);
        display.flush();
        QCOMPARE(bar.value(), 3);
    }
};

QOR_GUI_TEST_MAIN(ProgressDisplayTest)
#include "ProgressDisplayTest.moc"
