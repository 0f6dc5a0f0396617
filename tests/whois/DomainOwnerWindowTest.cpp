// The domain-owner window driven through its controls against a scripted WHOIS server on
// loopback: the answer shown as plain text and saved, the owner's address and the mail to it,
// the messages of a lookup that asks no server, a failure that does not show the previous
// owner, Enter that starts a lookup and never gives it up, a page emptied while an answer is
// awaited, an answer that never ends or is cut by a reset shown as possibly incomplete, a domain
// that cannot be asked about told as such, a cancel from the wait window, and the main window's
// menus that open it.
#include "DesktopOpener.h"
#include "MainWindowFixture.h"
#include "Udominio.h"
#include "WhoisPeer.h"

#include "Wait.h"

#include "ExtStringGrid.h"
#include <QClipboard>
#include <QContextMenuEvent>

#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QUrl>

namespace {

// Receives the URLs the window asks the desktop to open.
struct UrlCatcher {
    UrlCatcher() {
        DesktopOpener::SetOpener([this](const QUrl& url) {
            opened << url;
            return true;
        });
    }
    ~UrlCatcher() { DesktopOpener::SetOpener({}); }
    QList<QUrl> opened;
};

// A domain table whose "br" and "de" rows point at the scripted server; "zz" has no server.
MainState& WithTable(MainState& state, const WhoisPeer& peer) {
    state.CountryCodes = {"br", "de", "zz"};
    state.CountryNames = {"Brasil", "Alemanha", "Lugar nenhum"};
    state.WhoisServers = {peer.host(), peer.host(), ""};
    return state;
}

// The window over the state with that domain table, saving its pages in the program folder and
// asking the scripted server.
class DomainWindow : public TFdominio {
public:
    DomainWindow(MainState& state, const ProgramFolder& folder, const WhoisPeer& peer)
        : TFdominio(WithTable(state, peer), folder.path(QString()) + u'/') {
        setWhoisPort(peer.port());
    }
};

QString SavedPage(const ProgramFolder& folder) {
    return QString::fromUtf8(folder.read(QStringLiteral("Attachs/vedomain.txt")));
}

} // namespace

class DomainOwnerWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void answerIsShownAsPlainTextSavedAndItsOwnerCanBeWritten() {
        ProgramFolder folder;
        WhoisPeer peer;
        QVERIFY(peer.listening());
        peer.answer = "<b>Loja</b><script>alert(1)</script>\r\n"
                      "owner-c: <Dono.Loja@Loja.COM.br>, admin@other.br\r\n";
        MainState state;
        state.LookupSender = QStringLiteral("\"Ana\" <ana@Loja.com.BR>");
        DomainWindow window(state, folder, peer);
        window.show();
        QVERIFY(QorTest::WaitUntil([&] { return window.pageText().contains(u"owner-c"); }));
        QCOMPARE(peer.questions, QByteArrayList{"loja.com.br\r\n"});
        QCOMPARE(window.EEmail->text(), state.LookupSender);
        const QStringList lines = window.pageText().split(u'\n');
        QCOMPARE(lines.value(0), QString());
        QCOMPARE(lines.value(1), QString::fromUtf8("País : Brasil"));
        QCOMPARE(lines.value(2), QStringLiteral("<b>Loja</b><script>alert(1)</script>"));
        QCOMPARE(window.WebBrowser1->toPlainText(), window.pageText());
        QCOMPARE(SavedPage(folder), window.pageText());
        QCOMPARE(window.Edit1->text(), QStringLiteral("dono.loja@loja.com.br"));

        UrlCatcher catcher;
        QTest::mouseClick(window.SpeedButton2, Qt::LeftButton);
        QCOMPARE(catcher.opened, QList<QUrl>{QUrl(QStringLiteral("mailto:dono.loja@loja.com.br"))});
        // Whatever the user types there, only an address reaches the URL.
        window.Edit1->setText(QStringLiteral("x@y.de?cc=all@z.de"));
        QTest::mouseClick(window.SpeedButton2, Qt::LeftButton);
        QCOMPARE(catcher.opened.value(1), QUrl(QStringLiteral("mailto:x@y.de")));
    }

    void eachLookupStartsFromACleanPage() {
        ProgramFolder folder;
        WhoisPeer peer;
        QVERIFY(peer.listening());
        peer.answer = "e-mail: dono@loja.de\r\n";
        MainState state;
        state.LanguageFlag = Language::English;
        state.LookupSender = QStringLiteral("ana@loja.de");
        state.LookupReturnPath = QStringLiteral("bounce@loja.zz");
        DomainWindow window(state, folder, peer);
        window.show();
        QVERIFY(QorTest::WaitUntil([&] { return window.Edit1->text() == "dono@loja.de"; }));

        // A Reply-To that is empty changes nothing.
        const QString before = window.pageText();
        window.Rresponder->click();
        QCOMPARE(window.pageText(), before);

        // A country without a server: its message, and no trace of the previous owner.
        window.Rdestinatario->click();
        QCOMPARE(window.pageText(),
                 QStringLiteral("Sorry, the data base domain for this country is not avaible yet\n"
                                "Country : Lugar nenhum"));
        QVERIFY(window.Edit1->text().isEmpty());
        QCOMPARE(SavedPage(folder), window.pageText());

        // An unknown code, typed by the user, then a server that answers nothing.
        window.EEmail->setText(QStringLiteral("ana@loja.qq"));
        QTest::mouseClick(window.SpeedButton1, Qt::LeftButton);
        QCOMPARE(window.pageText(),
                 QStringLiteral("Letters of country in the domain is invalid\n"));
        peer.answer.clear();
        window.EEmail->setText(QStringLiteral("ana@loja.de"));
        QTest::mouseClick(window.SpeedButton1, Qt::LeftButton);
        QVERIFY(QorTest::WaitUntil([&] { return !window.querying(); }));
        QCOMPARE(window.pageText(),
                 QStringLiteral("Whois site for this country is disable in this moment\n"
                                "Country : Alemanha"));
        QCOMPARE(peer.questions.size(), 2);

        // After the failure the same server is asked again and its new answer shown.
        peer.answer = "owner: novo@loja.de\r\n";
        QTest::mouseClick(window.SpeedButton1, Qt::LeftButton);
        QVERIFY(QorTest::WaitUntil([&] { return window.Edit1->text() == "novo@loja.de"; }));
        QCOMPARE(window.pageText(), QStringLiteral("\nCountry : Alemanha\nowner: novo@loja.de\n"));
        QCOMPARE(peer.questions.size(), 3);
    }

    void enterLooksUpAndOnlyCancelGivesUp_data() {
        QTest::addColumn<Language>("language");
        QTest::addColumn<QString>("cancelled");
        QTest::newRow("portuguese") << Language::Portuguese << "Consulta cancelada";
        QTest::newRow("english") << Language::English << "Lookup cancelled";
    }
    void enterLooksUpAndOnlyCancelGivesUp() {
        QFETCH(Language, language);
        QFETCH(QString, cancelled);
        ProgramFolder folder;
        WhoisPeer peer;
        QVERIFY(peer.listening());
        peer.answer = "owner: dono@loja.br\r\n";
        MainState state;
        state.LanguageFlag = language;
        DomainWindow window(state, folder, peer);
        window.show();
        QVERIFY(QorTest::RunUntilIdle());
        QCOMPARE(peer.connections, 0); // no sender: nothing asked yet

        // A pasted address that carries a second line: only its domain is asked, on one line.
        QApplication::clipboard()->setText(QStringLiteral("ana@loja.br\r\nINJECTED-LINE"));
        window.EEmail->setFocus();
        QTest::keyClick(window.EEmail, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(window.EEmail, Qt::Key_Return);
        QVERIFY(QorTest::WaitUntil([&] { return window.Edit1->text() == "dono@loja.br"; }));
        QCOMPARE(peer.questions, QByteArrayList{"loja.br\r\n"});

        // Enter again, to a server that keeps silent: the old page goes while the answer is
        // awaited, and Enter, in the field or the wait window, gives nothing up.
        peer.silent = true;
        QTest::keyClick(window.EEmail, Qt::Key_Return);
        QVERIFY(QorTest::WaitUntil([&] { return peer.questions.size() == 2; }));
        QCOMPARE(peer.questions.value(1), QByteArray("loja.br\r\n"));
        QVERIFY(window.querying());
        QVERIFY(window.FAguardar->isVisible());
        QVERIFY(window.WebBrowser1->toPlainText().isEmpty());
        QVERIFY(window.Edit1->text().isEmpty());
        QTest::keyClick(window.BCancelar, Qt::Key_Return);
        QTest::keyClick(window.FAguardar, Qt::Key_Enter);
        QTest::keyClick(window.EEmail, Qt::Key_Enter);
        QVERIFY(QorTest::RunUntilIdle());
        QVERIFY(window.querying());
        QCOMPARE(peer.connections, 3);
        QTest::mouseClick(window.BCancelar, Qt::LeftButton);
        QVERIFY(!window.querying());
        QCOMPARE(window.pageText().section(u'\n', 0, 0), cancelled);
    }

    void anAnswerThatNeverEndsIsShownAsPossiblyIncomplete_data() {
        QTest::addColumn<Language>("language");
        QTest::addColumn<bool>("reset");
        QTest::addColumn<QString>("page");
        const QString portuguese =
            QString::fromUtf8("Resposta possivelmente incompleta: o servidor não terminou de "
                              "responder\nPaís : Brasil\nowner: dono@loja.br\n");
        QTest::newRow("portuguese") << Language::Portuguese << false << portuguese;
        QTest::newRow("english")
            << Language::English << false
            << QStringLiteral("Answer possibly incomplete: the server did not finish its answer\n"
                              "Country : Brasil\nowner: dono@loja.br\n");
        // A connection reset after the answer began is no end of it either.
        QTest::newRow("reset") << Language::Portuguese << true << portuguese;
    }
    void anAnswerThatNeverEndsIsShownAsPossiblyIncomplete() {
        QFETCH(Language, language);
        QFETCH(bool, reset);
        QFETCH(QString, page);
        ProgramFolder folder;
        WhoisPeer peer;
        QVERIFY(peer.listening());
        peer.answer = "owner: dono@loja.br\r\n";
        peer.keepOpen = !reset;
        peer.resetAfterAnswer = reset;
        MainState state;
        state.LanguageFlag = language;
        state.LookupSender = QStringLiteral("ana@loja.br");
        DomainWindow window(state, folder, peer);
        window.setWhoisTimeoutMs(300);
        window.show();
        QVERIFY(QorTest::WaitUntil([&] { return peer.questions.size() == 1; }));
        QVERIFY(QorTest::WaitUntil([&] { return !window.querying(); }));
        QCOMPARE(window.pageText(), page);
        QCOMPARE(window.WebBrowser1->toPlainText(), page);
        QCOMPARE(SavedPage(folder), page);
        QCOMPARE(window.Edit1->text(), QStringLiteral("dono@loja.br"));
    }

    // An address whose domain cannot be asked about: the page says what is wrong with it, in
    // the user's language, and no server is asked.
    void aDomainThatCannotBeAskedSaysWhy_data() {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<Language>("language");
        QTest::addColumn<QString>("message");
        QTest::newRow("control character")
            << QString::fromUtf16(u"ana@\x01loja.br") << Language::Portuguese
            << QString::fromUtf8("O domínio do endereço contém um caractere de controle");
        QTest::newRow("control character inside")
            << QString::fromUtf16(u"ana@lo\x1bja.br") << Language::English
            << QStringLiteral("The domain of the address holds a control character");
        QTest::newRow("too long") << QStringLiteral("ana@") + QString(260, u'x') +
                                         QStringLiteral(".br")
                                  << Language::Portuguese
                                  << QString::fromUtf8(
                                         "O domínio do endereço tem mais de 253 caracteres");
    }
    void aDomainThatCannotBeAskedSaysWhy() {
        QFETCH(QString, sender);
        QFETCH(Language, language);
        QFETCH(QString, message);
        ProgramFolder folder;
        WhoisPeer peer;
        QVERIFY(peer.listening());
        peer.answer = "owner: dono@loja.br\r\n";
        MainState state;
        state.LanguageFlag = language;
        state.LookupSender = sender;
        DomainWindow window(state, folder, peer);
        window.show();
        QVERIFY(QorTest::WaitUntil([&] { return !SavedPage(folder).isEmpty(); }));
        QCOMPARE(window.pageText(), message + u'\n');
        QCOMPARE(SavedPage(folder), window.pageText());
        QVERIFY(QorTest::RunUntilIdle());
        QCOMPARE(peer.connections, 0);
    }

    void theWaitWindowCancelsASilentServer() {
        ProgramFolder folder;
        WhoisPeer peer;
        QVERIFY(peer.listening());
        peer.silent = true;
        MainState state;
        state.LookupSender = QStringLiteral("ana@loja.br");
        DomainWindow window(state, folder, peer);
        window.show();
        QVERIFY(QorTest::WaitUntil([&] { return peer.questions.size() == 1; }));
        QVERIFY(window.querying());
        QVERIFY(window.FAguardar->isVisible());
        QTest::mouseClick(window.BCancelar, Qt::LeftButton);
        QVERIFY(!window.querying());
        QVERIFY(!window.FAguardar->isVisible());
        QCOMPARE(window.pageText(), QString::fromUtf8("Consulta cancelada\nPaís : Brasil"));

        // A server that keeps silent past the time-out gives the failure message.
        window.setWhoisTimeoutMs(200);
        QTest::mouseClick(window.SpeedButton1, Qt::LeftButton);
        QVERIFY(QorTest::WaitUntil([&] { return !window.querying(); }));
        QVERIFY(window.pageText().startsWith(u"Site de pesquisa para este país"));
    }

    void theMessageMenusOpenItForTheRowsAddresses() {
        ProgramFolder folder;
        ScriptedPrompter answers;
        ScopedPrompter use(answers);
        TFmain window;
        window.show();
        AddMessages(window.state(), 2);
        window.state().Adv.SetCells(MessageRow::ReplyTo, 2, QStringLiteral("r@reply.example"));
        window.state().CurrentMessageRow = 2;
        QStringList seen;
        answers.queueDialog([&seen](QDialog& dialog) {
            auto& owner = static_cast<TFdominio&>(dialog);
            QVERIFY(
                QorTest::WaitUntil([&] { return !owner.WebBrowser1->toPlainText().isEmpty(); }));
            seen << owner.EEmail->text() << owner.pageText();
        });
        QVERIFY(window.Dequemodomnio1->isEnabled());
        window.Dequemodomnio1->trigger();
        QCOMPARE(answers.dialogsOpened(), QStringList{"TFdominio"});
        QCOMPARE(window.state().LookupReplyTo, QStringLiteral("r@reply.example"));
        // ".example" is in no table: the page says so and no server is asked.
        QCOMPARE(seen.value(0), QStringLiteral("sender2@mail.example"));
        QVERIFY(seen.value(1).startsWith(u"Sigla do país no domínio inválida"));

        // The deleted-messages menu acts on the row right-clicked, and only on a message.
        QVERIFY(!window.Aquempertenceodomnio1->isEnabled());
        FillMessage(window.state().AdvApagadas, 1, QStringLiteral("del@gone.example"), true);
        window.Outlook1ItemClick(TFmain::pageCaption(TFmain::PageDeleted, Language::Portuguese));
        const QPoint cell = window.AdvApagadas->CellRect(4, 1).center();
        QContextMenuEvent menuKey(QContextMenuEvent::Mouse, cell,
                                  window.AdvApagadas->viewport()->mapToGlobal(cell));
        QApplication::sendEvent(window.AdvApagadas->viewport(), &menuKey);
        QCOMPARE(window.DeletedGridRow, 1);
        QVERIFY(window.Aquempertenceodomnio1->isEnabled());
        window.PopupMenu3->hide();
        window.Aquempertenceodomnio1->trigger();
        QCOMPARE(answers.dialogsOpened().size(), 2);
        QCOMPARE(window.state().LookupSender, QStringLiteral("del@gone.example"));
    }
};

QOR_GUI_TEST_MAIN(DomainOwnerWindowTest)
#include "DomainOwnerWindowTest.moc"
