/*
 * Tests the prompters. A scripted prompter answers questions from a queue, runs dialogs through
 * queued handlers and records every text and window it was given. When its queue is empty a
 * question gets No and a question with cancel gets Cancel. The scoped override swaps the current
 * prompter and puts the previous one back, also when nested. The message-box prompter is driven by
 * zero-delay timers that press a button once its box is open.
 */
#include "Prompter.h"
#include "GuiTestMain.h"
#include "ScriptedPrompter.h"

#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

using Answer = Prompter::Answer;

// A modal window that, like the program's windows, sets its texts when it is shown.
class NameDialog : public QDialog {
public:
    NameDialog() {
        setObjectName(QStringLiteral("TFsenhaTMP"));
        edit = new QLineEdit(this);
    }
    QLineEdit* edit;
    int shows = 0;

protected:
    // Counting shows and setting the title here lets the tests check that exec shows the window
    // once, and that a handler sees it after its texts are set.
    void showEvent(QShowEvent* e) override {
        ++shows;
        setWindowTitle(QStringLiteral("Senha"));
        QDialog::showEvent(e);
    }
};

// Presses a button of the next message box once it is open.
void PressWhenShown(QMessageBox::StandardButton button, QString* seenText = nullptr,
                    Qt::TextFormat* seenFormat = nullptr) {
    // A zero-delay timer fires once an event loop runs, which is inside the box's own modal loop;
    // while no modal box is active yet, it schedules itself again.
    QTimer::singleShot(0, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return PressWhenShown(button, seenText, seenFormat);
        if (seenText)
            *seenText = box->text();
        if (seenFormat)
            *seenFormat = box->textFormat();
        // NoButton stands for closing the box without choosing, done by reject.
        if (button == QMessageBox::NoButton)
            box->reject();
        else
            box->button(button)->click();
    });
}

class PrompterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void scriptedAnswersComeInOrderThenTheHarmlessOne() {
        ScriptedPrompter script;
        script.queueAnswer(Answer::Yes);
        script.queueAnswer(Answer::Cancel);
        script.queueAnswer(Answer::Cancel);
        QVERIFY(script.question(QStringLiteral("Qor"), QStringLiteral("Excluir?")) == Answer::Yes);
        QVERIFY(script.questionWithCancel(QStringLiteral("Qor"), QStringLiteral("Salvar?")) ==
                Answer::Cancel);
        // A Yes/No question cannot be answered Cancel.
        QVERIFY(script.question(QStringLiteral("Qor"), QStringLiteral("Sair?")) == Answer::No);
        QVERIFY(script.question(QString(), QStringLiteral("a")) == Answer::No);
        QVERIFY(script.questionWithCancel(QString(), QStringLiteral("b")) == Answer::Cancel);
        script.information(QStringLiteral("t1"), QStringLiteral("info"));
        script.warning(QStringLiteral("t2"), QStringLiteral("warn"));
        script.error(QStringLiteral("t3"), QStringLiteral("err"));
        QCOMPARE(script.texts(),
                 QStringList({"Excluir?", "Salvar?", "Sair?", "a", "b", "info", "warn", "err"}));
        QVERIFY(script.shown().at(6).kind == ScriptedPrompter::Kind::Warning);
        QCOMPARE(script.shown().at(7).title, QStringLiteral("t3"));
        // All three queued answers were used up, the one turned into No included.
        QCOMPARE(script.unusedAnswers(), 0);
    }

    void scriptedDialogIsShownFilledAndAccepted() {
        ScriptedPrompter script;
        script.queueDialog([](QDialog& dialog) {
            QVERIFY(dialog.isVisible());
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Senha"));
            static_cast<NameDialog&>(dialog).edit->setText(QStringLiteral("segredo"));
            dialog.accept();
        });
        NameDialog dialog;
        // The handler runs while the window is visible, fills the edit and accepts; exec returns
        // that result and leaves the window hidden.
        QCOMPARE(script.exec(dialog), int(QDialog::Accepted));
        QCOMPARE(dialog.edit->text(), QStringLiteral("segredo"));
        QCOMPARE(dialog.shows, 1);
        QVERIFY(!dialog.isVisible());
        // With no handler left the window is rejected, even after an earlier accept.
        QCOMPARE(script.exec(dialog), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
        QDialog unnamed;
        script.exec(unnamed);
        // Object names are recorded per exec, and a dialog with no name of its own is listed as
        // QDialog.
        QCOMPARE(script.dialogsOpened(), QStringList({"TFsenhaTMP", "TFsenhaTMP", "QDialog"}));
    }

    void scriptedDialogMayDeleteItselfOnClose() {
        ScriptedPrompter script;
        script.queueDialog([](QDialog& dialog) { dialog.accept(); });
        QPointer<QDialog> dialog = new QDialog;
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QCOMPARE(script.exec(*dialog), int(QDialog::Accepted));
        // Running the deferred delete posted by the close lets the QPointer show the dialog was
        // destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(dialog.isNull());
    }

    void scopedOverrideNestsAndRestores() {
        // Kept so the test can check that leaving the outer scope restores it.
        Prompter* standard = &CurrentPrompter();
        ScriptedPrompter outer;
        {
            ScopedPrompter a(outer);
            QCOMPARE(&CurrentPrompter(), static_cast<Prompter*>(&outer));
            ScriptedPrompter inner;
            {
                ScopedPrompter b(inner);
                // Only the innermost override receives the call; outer stays empty.
                CurrentPrompter().information(QString(), QStringLiteral("x"));
            }
            QCOMPARE(&CurrentPrompter(), static_cast<Prompter*>(&outer));
            QCOMPARE(inner.texts(), QStringList{"x"});
            QVERIFY(outer.texts().isEmpty());
        }
        QCOMPARE(&CurrentPrompter(), standard);
    }

    void messageBoxesGiveTheButtonPressed() {
        MessageBoxPrompter boxes;
        QString seen;
        // The press must be scheduled before the call, because question blocks in the box's modal
        // loop until a button is pressed.
        PressWhenShown(QMessageBox::Yes, &seen);
        QVERIFY(boxes.question(QStringLiteral("Qor"), QStringLiteral("Excluir?")) == Answer::Yes);
        QCOMPARE(seen, QStringLiteral("Excluir?"));
        PressWhenShown(QMessageBox::No);
        QVERIFY(boxes.questionWithCancel(QString(), QStringLiteral("q")) == Answer::No);
        PressWhenShown(QMessageBox::Cancel);
        QVERIFY(boxes.questionWithCancel(QString(), QStringLiteral("q")) == Answer::Cancel);
        // Closing a Yes/No box is No.
        PressWhenShown(QMessageBox::NoButton);
        QVERIFY(boxes.question(QString(), QStringLiteral("q")) == Answer::No);
        PressWhenShown(QMessageBox::Ok, &seen);
        boxes.error(QStringLiteral("Qor"), QStringLiteral("Falhou"));
        QCOMPARE(seen, QStringLiteral("Falhou"));
    }

    void aServersMarkupIsShownAsPlainText() {
        // A box often carries a server's reply or a sender: markup in it must stay text.
        MessageBoxPrompter boxes;
        // Bold and image markup would be rendered if the box guessed rich text; the box must show
        // it as typed.
        const QString reply = QStringLiteral("-ERR <b>x</b><img src=\"file:///etc/passwd\">");
        QString seen;
        Qt::TextFormat format = Qt::AutoText;
        PressWhenShown(QMessageBox::Ok, &seen, &format);
        boxes.warning(QStringLiteral("Qor"), reply);
        QCOMPARE(seen, reply);
        QCOMPARE(format, Qt::PlainText);
    }

    void defaultExecRunsTheWindowModally() {
        MessageBoxPrompter boxes;
        NameDialog dialog;
        QTimer::singleShot(0, [&dialog] {
            // Either flag shows that exec runs the window modally when the accept fires.
            QVERIFY(dialog.isModal() || QApplication::activeModalWidget() == &dialog);
            dialog.accept();
        });
        QCOMPARE(boxes.exec(dialog), int(QDialog::Accepted));
        QCOMPARE(dialog.shows, 1);
    }
};

} // namespace

QOR_GUI_TEST_MAIN(PrompterTest)

#include "PrompterTest.moc"
