// Draws the main window with a few checked messages into mainwindow_screenshot.png under the
// build folder, for a person to look at.
#include "MainWindowFixture.h"

#include "ExtStringGrid.h"
#include "Reasons.h"

#include <QPixmap>
#include <QToolButton>

class ScreenshotTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void drawsTheInboxWithMessages() {
        ProgramFolder folder;
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        TFmain window;
        ShowAtScreenshotSize(window);
        MainState& state = window.state();
        AddMessages(state, 6);
        state.Adv.SetCellImage(MessageRow::ReadState, 1, ImageRead, 0, 0);
        state.Adv.SetCellImage(MessageRow::ReadState, 2, ImageAttachments, 0, 0);
        state.Adv.SetCellImage(MessageRow::FilterImage, 2, ImageMarked, 0, 0);
        state.Adv.SetCellImage(MessageRow::VirusImage, 3, ImageVirus, 0, 0);
        state.Adv.SetCellImage(MessageRow::FilterImage, 4, ImageSize, 0, 0);
        state.Adv.SetCells(MessageRow::Subject, 5, QStringLiteral("<b>not bold</b> &amp; plain"));
        window.Marcartodasasmensagens1->trigger();
        state.Adv.SetCells(MessageRow::Tick, 1, QStringLiteral("F"));
        window.AdvCheckBoxClick(MessageRow::Tick, 1, false);
        window.setStatusText(0, QStringLiteral("Fim da leitura"));
        window.setStatusText(1, QStringLiteral("6 mensagens"));
        window.setStatusText(2, QStringLiteral("63 Kb"));
        window.ShowActivity(TFmain::PicReadingHeaders);
        QVERIFY(window.SBCorpo->isVisible());

        const QString out = qEnvironmentVariable("QOR_BINARY_DIR") + "/mainwindow_screenshot.png";
        const QPixmap shot = window.grab();
        QVERIFY(!shot.isNull());
        QVERIFY(shot.save(out));
        QVERIFY(answers.shown().empty());
    }
};

QOR_GUI_TEST_MAIN(ScreenshotTest)
#include "ScreenshotTest.moc"
