// The wait window and the about box, in both languages.
#include "AppPaths.h"
#include "GuiTestMain.h"
#include "ScriptedPrompter.h"
#include "UApres.h"
#include "UHelp.h"
#include "Usobre.h"

#include <QLabel>
#include <QPushButton>

class WaitAndAboutTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Flag 7 is neither stored value, so this row checks that an unknown flag falls back to the
    // Portuguese caption.
    void theWaitWindowShowsItsCaptionAndAnimates_data() {
        QTest::addColumn<int>("flag"); // as the language file stores it
        QTest::addColumn<QString>("caption");
        QTest::newRow("Portuguese") << 0 << "Qor 5.0 - Aguardar";
        QTest::newRow("English") << 1 << "Qor 5.0 - Wait";
        QTest::newRow("unknown flag is Portuguese") << 7 << "Qor 5.0 - Aguardar";
    }

    void theWaitWindowShowsItsCaptionAndAnimates() {
        QFETCH(int, flag);
        QFETCH(QString, caption);
        TFApres wait;
        QVERIFY(!wait.isVisible());
        wait.showWait(LanguageOf(flag));
        QVERIFY(wait.isVisible());
        QCOMPARE(wait.RxGradientCaption1->text(), caption);
        QVERIFY(wait.Animate1->isActive());
        // The step is read once, then QTRY_VERIFY polls while the event loop runs until the step
        // differs; an animation that reports itself active but never advances times out here.
        const int step = wait.Animate1->step();
        QTRY_VERIFY(wait.Animate1->step() != step);
        wait.hideWait();
        QVERIFY(!wait.isVisible());
        // Hiding must stop the animation as well as the window.
        QVERIFY(!wait.Animate1->isActive());
    }

    void theAboutBoxSpeaksTheLanguageGiven_data() {
        QTest::addColumn<int>("flag"); // as the language file stores it
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("help");
        QTest::addColumn<QString>("word");
        QTest::newRow("Portuguese") << 0 << "Sobre o Qor"
                                    << "&Ajuda"
                                    << "caixas postais";
        QTest::newRow("English") << 1 << "About Qor"
                                 << "&Help"
                                 << "mailboxes";
        // Flag -1 checks the fallback from below the stored values, as the wait test's flag 7 does
        // from above.
        QTest::newRow("unknown flag is Portuguese") << -1 << "Sobre o Qor"
                                                    << "&Ajuda"
                                                    << "caixas postais";
    }

    void theAboutBoxSpeaksTheLanguageGiven() {
        QFETCH(int, flag);
        QFETCH(QString, title);
        QFETCH(QString, help);
        QFETCH(QString, word);
        TFSobre box(LanguageOf(flag));
        QCOMPARE(box.windowTitle(), title);
        QCOMPARE(box.BHelp->text(), help);
        // Only one word of the about text is pinned, so the check holds however the rest of that
        // text is worded.
        QVERIFY(box.LAbout->text().contains(word));
        QVERIFY(box.LProgram->text().contains(QStringLiteral("Qor 5.0")));
    }

    // The about box opens modally; its help button opens the help contents in its language.
    void theAboutBoxLeadsToTheHelp() {
        // The help contents are read from the data folder of the source tree named by
        // QOR_SOURCE_DIR.
        AppPaths::ScopedAppDir appDir(qEnvironmentVariable("QOR_SOURCE_DIR") +
                                      QStringLiteral("/data"));
        ScriptedPrompter script;
        ScopedPrompter use(script);
        QString helpTitle;
        // The help handler is queued inside the about handler, before BHelp is clicked, so it is
        // in place when the help dialog opens; it reads the title before accept closes the dialog.
        script.queueDialog([&](QDialog& about) {
            script.queueDialog([&](QDialog& help) {
                helpTitle = static_cast<TFHelp&>(help).Browser->documentTitle();
                help.accept();
            });
            static_cast<TFSobre&>(about).BHelp->click();
            // BOk ends the modal about box so that showAbout can return.
            static_cast<TFSobre&>(about).BOk->click();
        });
        TFSobre::showAbout(Language::English);
        // Exactly these two dialogs, named by class, in this order.
        QCOMPARE(script.dialogsOpened(), QStringList({"TFSobre", "TFHelp"}));
        QCOMPARE(helpTitle, QStringLiteral("Qor Help"));
    }
};

QOR_GUI_TEST_MAIN(WaitAndAboutTest)
#include "WaitAndAboutTest.moc"
