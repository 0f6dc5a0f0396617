// The options window: its switches and DNS server kept in Conf/Sistema.ini across restarts,
// the DNS address check, the switches it hands out, and its texts in both languages.
#include "AppPaths.h"
#include "GuiTestMain.h"
#include "ScriptedPrompter.h"
#include "UConfig.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>

#include <memory>

// Registers SystemSwitches with Qt's meta-type system so a QVariant can hold it. This lets
// eachBoxFeedsItsOwnSwitch read the argument QSignalSpy recorded back with
// value<SystemSwitches>(), and lets the struct be compared as a whole.
Q_DECLARE_METATYPE(SystemSwitches)

namespace {

// Returns an empty array when the file cannot be opened, so a missing options file reads as empty
// and fails a contains() check instead of breaking the test.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes the parent folder first, because a fresh Folder has no Conf subfolder yet. A failed open
// makes QVERIFY mark the test failed and return from this helper only, so the calling test goes
// on.
void WriteAll(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Each test runs in a fresh program folder.
struct Folder {
    QTemporaryDir dir;
    // Declared after dir so the temporary folder exists when the scope takes its path. Members are
    // destroyed in reverse order, so the program folder scope ends before the temporary folder is
    // removed.
    AppPaths::ScopedAppDir appDir{dir.path()};
    ScriptedPrompter script;
    // Sends the window's messages to script, where tests read them back through shown() and
    // texts(). script is declared first, so it outlives the scope that refers to it.
    ScopedPrompter usePrompter{script};
};

using BoxGetter = QCheckBox* TFconfig::*;
using SwitchGetter = bool SystemSwitches::*;

} // namespace

// Each private slot is a QtTest test function. A slot ending in _data supplies the rows for the
// test of the same name, which reads them with QFETCH.
class ConfigWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // With no options file, every box starts ticked and every switch is on. Building the window
    // alone must not create the file.
    void firstRunHasEveryBoxTickedAndNoDns() {
        Folder folder;
        TFconfig window;
        QCOMPARE(window.switches(), SystemSwitches{});
        for (QCheckBox* box : window.findChildren<QCheckBox*>())
            QVERIFY2(box->isChecked(), qPrintable(box->objectName()));
        QVERIFY(window.Eip->text().isEmpty());
        QVERIFY(window.dnsServer().isEmpty());
        QVERIFY(!QFile::exists(TFconfig::optionsFilePath()));
    }

    // Unticks two boxes and sets a DNS address, then presses Button2. The window must hide, and
    // after it is gone the file holds CRLF lines in the form Box.Checked=True/False and
    // Eip.Text=address.
    void optionsAreKeptAcrossARestart() {
        Folder folder;
        {
            TFconfig window;
            window.show();
            window.CBEmiembranco->click();
            window.CBTama->click();
            window.Eip->setText(QStringLiteral("10.0.0.53"));
            window.Button2->click();
            QVERIFY(!window.isVisible());
        }
        const QByteArray stored = ReadAll(TFconfig::optionsFilePath());
        QVERIFY(stored.startsWith("[Sistema]\r\n"));
        QVERIFY(stored.contains("CBEmiembranco.Checked=False\r\n"));
        // The both-blank box keeps True, so unticking the blank-sender box leaves its neighbouring
        // key alone.
        QVERIFY(stored.contains("CBEmiedestibranco.Checked=True\r\n"));
        QVERIFY(stored.contains("Eip.Text=10.0.0.53\r\n"));

        TFconfig restarted;
        SystemSwitches expected;
        expected.BlankSenderSwitch = false; // only the blank-sender rule, not the both-blank one
        expected.MessageSizeSwitch = false;
        QCOMPARE(restarted.switches(), expected);
        QCOMPARE(restarted.Eip->text(), QStringLiteral("10.0.0.53"));
        QCOMPARE(restarted.dnsServer(), QStringLiteral("10.0.0.53"));
    }

    // The section name and keys are written in other letter cases, with "0", "false" inside
    // blanks, and "maybe". So section and key matching ignores case, 0 and false (with blanks
    // trimmed) mean unticked, and an unknown value keeps the default.
    void switchesHoldStoredValuesRightAfterCreation() {
        Folder folder;
        WriteAll(TFconfig::optionsFilePath(), "[sistema]\nCBSPAMMER.CHECKED=0\n"
                                              "CBassuntobranco.Checked = false \n"
                                              "CBTama.Checked=maybe\n");
        TFconfig window;
        SystemSwitches expected;
        expected.SpammerSwitch = false;
        expected.BlankSubjectSwitch = false;
        QCOMPARE(window.switches(), expected); // "maybe" keeps the box as it was
    }

    // Each row pairs a pointer to one checkbox member of the window with the SystemSwitches field
    // that box must clear.
    void eachBoxFeedsItsOwnSwitch_data() {
        QTest::addColumn<BoxGetter>("box");
        QTest::addColumn<SwitchGetter>("flag");
        QTest::newRow("emiigualdesti")
            << &TFconfig::CBemiigualdesti << &SystemSwitches::SenderIsRecipientSwitch;
        QTest::newRow("domidifere")
            << &TFconfig::CBDomidifereEmail << &SystemSwitches::RecipientDomainSwitch;
        QTest::newRow("emiedestibranco")
            << &TFconfig::CBEmiedestibranco << &SystemSwitches::BlankSenderAndRecipientSwitch;
        QTest::newRow("emiembranco")
            << &TFconfig::CBEmiembranco << &SystemSwitches::BlankSenderSwitch;
        QTest::newRow("emirespparadifere")
            << &TFconfig::CBemirespparadifere << &SystemSwitches::ReplyToDomainSwitch;
        QTest::newRow("assuntobranco")
            << &TFconfig::CBassuntobranco << &SystemSwitches::BlankSubjectSwitch;
        QTest::newRow("tama") << &TFconfig::CBTama << &SystemSwitches::MessageSizeSwitch;
        QTest::newRow("spammer") << &TFconfig::CBSpammer << &SystemSwitches::SpammerSwitch;
    }

    // A click on any box, the size warning's included, hands out all the switches at once.
    void eachBoxFeedsItsOwnSwitch() {
        QFETCH(BoxGetter, box);
        QFETCH(SwitchGetter, flag);
        Folder folder;
        TFconfig window;
        // A single click on a box that starts ticked must emit switchesChanged exactly once.
        QSignalSpy spy(&window, &TFconfig::switchesChanged);
        (window.*box)->click();
        QCOMPARE(spy.size(), 1);
        SystemSwitches expected;
        // For example, the "tama" row expects every switch on except MessageSizeSwitch, both in
        // the signal's argument and from switches().
        expected.*flag = false;
        QCOMPARE(spy.at(0).at(0).value<SystemSwitches>(), expected);
        QCOMPARE(window.switches(), expected);
    }

    // Every rule of the table has its box, ticked at a first run, with its text in both
    // languages, and its switch kept in the file under its own key across a restart.
    void everyRuleHasItsBoxTextAndKey_data() {
        QTest::addColumn<int>("rule");
        // One row per entry of kSystemRules, named after its box's object name, so a rule added to
        // the table is tested here without changing this file.
        for (size_t i = 0; i < kSystemRules.size(); ++i)
            QTest::newRow(kSystemRules[i].box) << int(i);
    }

    void everyRuleHasItsBoxTextAndKey() {
        QFETCH(int, rule);
        const SystemRule& r = kSystemRules[size_t(rule)];
        Folder folder;
        Language language = Language::Portuguese;
        {
            // The language function captures language by reference. Changing it between hide() and
            // show() therefore changes what the window reads at its next show.
            TFconfig window([&language] { return language; });
            auto* const box = window.findChild<QCheckBox*>(QLatin1String(r.box));
            QVERIFY(box);
            // The box starts in the state the rule's field has in a default SystemSwitches.
            QCOMPARE(box->isChecked(), SystemSwitches{}.*r.isOn);
            window.show();
            QCOMPARE(box->text(), QString::fromUtf16(r.label.portuguese));
            window.hide();
            language = Language::English;
            window.show();
            QCOMPARE(box->text(), QString::fromUtf16(r.label.english));
            QVERIFY(box->text() != QString::fromUtf16(r.label.portuguese));
            // Unticks the box and presses Button1. The rule's own key must then be stored as
            // False, and a restarted window must read it back with only that switch off.
            box->click();
            window.Button1->click();
        }
        QVERIFY(ReadAll(TFconfig::optionsFilePath())
                    .contains(QByteArray(r.box) + ".Checked=False\r\n"));
        TFconfig restarted;
        SystemSwitches expected;
        expected.*r.isOn = false;
        QCOMPARE(restarted.switches(), expected);
    }

    // The rows accept only four decimal parts of 0 to 255, with no sign, leading zero or extra
    // digits, and with blanks allowed around the whole text. They refuse a first part of 0, 224 or
    // 255, names, IPv6 and non-ASCII digits.
    void dnsAddressCheck_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "192.168.0.1" << true;
        QTest::newRow("blanks around") << " 8.8.4.4 " << true;
        QTest::newRow("top of range") << "223.255.255.254" << true;
        QTest::newRow("three parts") << "10.0.1" << false;
        QTest::newRow("five parts") << "1.2.3.4.5" << false;
        QTest::newRow("empty part") << "1..3.4" << false;
        QTest::newRow("trailing dot") << "1.2.3.4." << false;
        QTest::newRow("over 255") << "1.2.3.256" << false;
        QTest::newRow("leading zero") << "10.0.0.010" << false;
        QTest::newRow("long part") << "1.2.3.0004" << false;
        QTest::newRow("sign") << "+1.2.3.4" << false;
        QTest::newRow("this network") << "0.1.2.3" << false;
        QTest::newRow("multicast") << "224.0.0.1" << false;
        QTest::newRow("broadcast") << "255.255.255.255" << false;
        QTest::newRow("name") << "dns.example" << false;
        QTest::newRow("ipv6") << "::1" << false;
        QTest::newRow("arabic-indic digits") << QString::fromUtf8("١.٢.٣.٤") << false;
        QTest::newRow("empty") << "" << false;
    }

    void dnsAddressCheck() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(IsValidDnsServerAddress(text), valid);
    }

    void anInvalidDnsKeepsTheWindowOpenAndTheStoredAddress() {
        Folder folder;
        WriteAll(TFconfig::optionsFilePath(), "[Sistema]\r\nEip.Text=10.1.1.1\r\n");
        TFconfig window;
        window.show();
        window.Eip->setText(QStringLiteral("10.1.1.300"));
        QVERIFY(window.dnsServer().isEmpty());
        // Button1 with a bad address keeps the window open, switches to the DNS tab (TabSheet2)
        // and shows exactly one message naming DNS. The file is not rewritten with the bad text.
        window.Button1->click();
        QVERIFY(window.isVisible());
        QCOMPARE(window.PageControl1->currentWidget(), window.TabSheet2);
        QCOMPARE(folder.script.shown().size(), size_t(1));
        QVERIFY(folder.script.texts().at(0).contains(QStringLiteral("DNS")));
        QVERIFY(ReadAll(TFconfig::optionsFilePath()).contains("Eip.Text=10.1.1.1\r\n"));

        // Leaving the program with the bad text in place keeps the stored address.
        window.CBSpammer->click();
        // saveOptions while the field still holds the bad text must keep the earlier Eip.Text in
        // the file.
        window.saveOptions();
        QVERIFY(ReadAll(TFconfig::optionsFilePath()).contains("Eip.Text=10.1.1.1\r\n"));

        // An empty field passes: Button1 closes the window and stores Eip.Text with no value. An
        // invalid address is refused instead.
        window.Eip->clear();
        window.Button1->click();
        QVERIFY(!window.isVisible());
        QVERIFY(ReadAll(TFconfig::optionsFilePath()).contains("Eip.Text=\r\n"));
    }

    // A stored text that fails the address check is not loaded into the field, so the field stays
    // empty.
    void aStoredTextThatIsNoAddressIsNotTaken() {
        Folder folder;
        WriteAll(TFconfig::optionsFilePath(), "[Sistema]\nEip.Text=1.2.3.4; rm -rf\n");
        TFconfig window;
        QVERIFY(window.Eip->text().isEmpty());
    }

    // The options file mixes a comment, another section holding a same-named key, a section header
    // in capitals, an unknown key, a repeated key in two spellings and a section after it.
    void savingKeepsTheRestOfTheFile() {
        Folder folder;
        WriteAll(TFconfig::optionsFilePath(), "; comment\n[Outra]\nCBTama.Checked=True\n\n"
                                              "[SISTEMA]\ncbtama.checked=True\nChave=valor\n"
                                              "CBTama.Checked=False\n\n[Fim]\nx=1\n");
        TFconfig window;
        QVERIFY(window.CBTama->isChecked()); // the first of repeated keys counts
        window.CBTama->click();
        QVERIFY(window.saveOptions());
        // Lines outside [SISTEMA] and the unknown key stay as they were, with CRLF line ends. The
        // first CBTama key is rewritten in the window's spelling and the later duplicate drops
        // out. Keys that were absent are added at the end of the section, before its blank line.
        const QByteArray expected = "; comment\r\n[Outra]\r\nCBTama.Checked=True\r\n\r\n"
                                    "[SISTEMA]\r\nCBTama.Checked=False\r\nChave=valor\r\n"
                                    "CBassuntobranco.Checked=True\r\n"
                                    "CBDomidifereEmail.Checked=True\r\n"
                                    "CBEmiedestibranco.Checked=True\r\n"
                                    "CBEmiembranco.Checked=True\r\n"
                                    "CBemiigualdesti.Checked=True\r\n"
                                    "CBemirespparadifere.Checked=True\r\n"
                                    "Eip.Text=\r\nCBSpammer.Checked=True\r\n\r\n"
                                    "[Fim]\r\nx=1\r\n";
        QCOMPARE(ReadAll(TFconfig::optionsFilePath()), expected);
    }

    // Each row is a damaged file: binary bytes, keys with no section, a section left unclosed, and
    // a huge file. The huge file gives the defaults even though it stores CBTama.Checked=False.
    void aDamagedFileGivesTheDefaults_data() {
        QTest::addColumn<QByteArray>("bytes");
        // The explicit length keeps the bytes that follow the embedded NULs, which a C string
        // would stop at.
        QTest::newRow("binary") << QByteArray("\0\xff[Sistema\0]=\n=\n[", 16);
        QTest::newRow("no section") << QByteArray("CBTama.Checked=False\n");
        QTest::newRow("huge") << QByteArray("[Sistema]\nCBTama.Checked=False\n") +
                                     QByteArray(300 * 1024, 'x');
        QTest::newRow("header only") << QByteArray("[Sistema");
    }

    void aDamagedFileGivesTheDefaults() {
        QFETCH(QByteArray, bytes);
        Folder folder;
        WriteAll(TFconfig::optionsFilePath(), bytes);
        TFconfig window;
        QCOMPARE(window.switches(), SystemSwitches{});
        // Saving over a damaged file must succeed, and the rewritten file must load as the
        // defaults again.
        QVERIFY(window.saveOptions());
        TFconfig again;
        QCOMPARE(again.switches(), SystemSwitches{});
    }

    void textsFollowTheLanguageAtEachShow_data() {
        QTest::addColumn<Language>("language");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("blankSender");
        QTest::addColumn<QString>("bothBlank");
        QTest::addColumn<QString>("dnsLabel");
        QTest::addColumn<QString>("sendPage");
        // The first label names this program.
        QTest::addColumn<QString>("intro");
        QTest::newRow("Portuguese")
            << Language::Portuguese << QString::fromUtf8("Configuração") << "Emitente em branco"
            << QString::fromUtf8("Emitente e destinatário em branco") << "IP do Servidor DNS"
            << "para Enviar mensagens"
            << QString::fromUtf8("Além dos filtros existentes e configuráveis pelo usuário o Qor "
                                 "possui os seguintes filtros internos");
        QTest::newRow("English") << Language::English << "Setup"
                                 << "Blank From: "
                                 << "Blank From: and TO: "
                                 << "DNS Server IP"
                                 << "to Send messages"
                                 << "Qor has the following system filters";
    }

    void textsFollowTheLanguageAtEachShow() {
        QFETCH(Language, language);
        QFETCH(QString, caption);
        QFETCH(QString, blankSender);
        QFETCH(QString, bothBlank);
        QFETCH(QString, dnsLabel);
        QFETCH(QString, sendPage);
        QFETCH(QString, intro);
        Folder folder;
        // Starts in the other language and shows the window once, so its texts are set in that
        // language. The flag then changes while the window is hidden.
        Language flag = OtherLanguage(language);
        TFconfig window([&flag] { return flag; });
        window.show();
        window.hide();
        flag = language;
        // The language changed while hidden: the texts change at the next show, not before.
        QVERIFY(window.windowTitle() != caption);
        window.show();
        QCOMPARE(window.windowTitle(), caption);
        QCOMPARE(window.RxGradientCaption1->text(), caption);
        QCOMPARE(window.CBEmiembranco->text(), blankSender);
        QCOMPARE(window.CBEmiedestibranco->text(), bothBlank);
        QCOMPARE(window.Label3->text(), dnsLabel);
        QCOMPARE(window.PageControl1->tabText(1), sendPage);
        // The OK button's caption is the same in both languages.
        QCOMPARE(window.Button1->text(), QStringLiteral("&Ok"));
        // Compared with startsWith, because the first label goes on past the row's intro text.
        QVERIFY2(window.Label1->text().startsWith(intro), qPrintable(window.Label1->text()));
    }
};

QOR_GUI_TEST_MAIN(ConfigWindowTest)
#include "ConfigWindowTest.moc"
