// Classification of fixture messages: the ordered reasons, the tick, the mark and favourite
// notes, the marked count and the files written under Attachs.
#include "ClassifyTestSupport.h"

#include <QDir>

#include <algorithm>
#include <functional>
#include <iterator>

namespace {

// One row of the table GivesTheReasonsInOrder runs: the fixture message and how it was fetched, a
// set-up that changes state or adds rules before the read, and each outcome expected after it.
struct Case {
    const char* name;
    const char* fixture;
    qint64 size;    // the server's size (-1: the fixture's own)
    bool wholeRead; // false: only the header was fetched
    // Runs before the message is read, so the switches, lists and rules it sets are the ones in
    // force while the message is classified.
    std::function<void(MainState&, ClassifyFixture&)> setUp;
    // Compared as an ordered list, so a case fails when the right reasons come in another order.
    std::vector<SeenReason> reasons;
    bool ticked;
    QString markNote;      // column 14
    QString favouriteNote; // column 19
    // Counts marked messages, not reasons: the black list case expects two reasons and a count of
    // 1.
    int markedCount;
    // Relative paths, compared in order with what FilesUnder lists.
    QStringList files; // under Attachs
};

// Each table row runs in its own fixture, built with the row as its parameter.
class ClassifyCases : public ClassifyFixture, public ::testing::WithParamInterface<Case> {
public:
    // The fixture's addRule is protected; the table's set-up functions reach it through here.
    using ClassifyFixture::addRule;
};

// The note each case that hits a favourite expects in the favourite column.
const QString kFav = QStringLiteral("Favorito");

// Each row's test name comes from its index, so inserting a row renames every later case.
std::vector<Case> Cases() {
    return {
        {"plain message, every switch on, nothing matches",
         "plain.eml",
         -1,
         true,
         [](MainState& s, ClassifyFixture&) { s.Switches = AllSystemSwitches(true); },
         {},
         false,
         "",
         "",
         0,
         {}},
        {"favourite carrying a virus attachment is marked and its file not written",
         "favourite_virus.eml",
         -1,
         true,
         [](MainState& s, ClassifyFixture& f) {
             // The favourite entry is upper case and the same address is on the user's black list;
             // the expected reasons show a case-blind favourite match and no black list reason for
             // that sender.
             s.Favourites.assign({QStringLiteral("E= FRIEND@example.org")});
             s.MyList.assign({QStringLiteral("friend@example.org")});
             s.Switches.SpammerSwitch = true;
             // Field 4 with condition 5 lists names separated by ';'; the mark note expects the
             // matched name upper-cased, and no file is written for this message.
             static_cast<ClassifyCases&>(f).addRule(4, 5, QStringLiteral("Photos.scr;love.vbs"));
         },
         {{"Email: friend@example.org", "Favoritos", 16},
          {"Provável Vírus: Anexo= Photos.scr;love.vbs", "Anexo Vírus", 21}},
         true,
         "PHOTOS.SCR",
         kFav,
         1,
         {}},
        {"subject favourite names the whole subject in upper case",
         "plain.eml",
         -1,
         true,
         [](MainState& s, ClassifyFixture&) {
             // The empty "A= " entry between the two words gives no reason, and BlankSenderSwitch
             // adds nothing because plain.eml has a sender; the favourite reasons alone leave the
             // message unticked.
             s.Favourites.assign(
                 {QStringLiteral("A= lunch"), QStringLiteral("A= "), QStringLiteral("A= friday")});
             s.Switches.BlankSenderSwitch = true;
         },
         {{"Assunto: LUNCH ON FRIDAY", "Favoritos", 16},
          {"Assunto: LUNCH ON FRIDAY", "Favoritos", 16}},
         false,
         "",
         kFav,
         0,
         {}},
        {"both black lists give two reasons and count once",
         "blacklisted.eml",
         -1,
         true,
         [](MainState& s, ClassifyFixture&) {
             // The user's entry is upper case and the national entry sits after 1000 other
             // addresses in mixed case, so both lists must match without regard to case and find
             // an entry far down the list.
             s.MyList.assign({QStringLiteral("DEALS@spam.example")});
             QStringList national;
             for (int i = 0; i < 1000; ++i)
                 national.append(QStringLiteral("x%1@spam.example").arg(i));
             national.append(QStringLiteral("deals@SPAM.example"));
             s.NationalList.assign(national);
         },
         {{"Minha Lista: deals@spam.example", "Lista Negra", 16},
          {"Lista nacional: deals@spam.example", "Lista Negra", 16}},
         true,
         "Lista Nacional",
         "",
         1,
         {}},
        {"a black list switched off is not consulted",
         "blacklisted.eml",
         -1,
         true,
         [](MainState& s, ClassifyFixture&) {
             s.MyList.assign({QStringLiteral("deals@spam.example")});
             s.NationalList.assign({QStringLiteral("deals@spam.example")});
             // With CBMinha off, the user's own list is skipped while the national list still
             // gives its reason.
             s.CBMinha = false;
         },
         {{"Lista nacional: deals@spam.example", "Lista Negra", 16}},
         true,
         "Lista Nacional",
         "",
         1,
         {}},
        {"exactly 100000 bytes gives no size warning",
         "plain.eml",
         100000,
         false,
         [](MainState& s, ClassifyFixture&) { s.Switches.MessageSizeSwitch = true; },
         {},
         false,
         "",
         "",
         0,
         {}},
        {"100001 bytes gives the size warning without a mark",
         "plain.eml",
         100001,
         false,
         [](MainState& s, ClassifyFixture&) { s.Switches.MessageSizeSwitch = true; },
         {{"Tamanho da mensagem > 100 Kb", "Tamanho", 22}},
         false,
         "",
         "",
         0,
         {}},
        {"body rule NO matches a message read by header only",
         "plain.eml",
         60000,
         false,
         [](MainState&, ClassifyFixture& f) {
             // A header-only read keeps the body as "&&&&NO&&&&" (see
             // HeaderOnlyMessageKeepsNoBody), so a case-blind body search for "no" finds it.
             static_cast<ClassifyCases&>(f).addRule(5, 0, QStringLiteral("no"));
         },
         {{"Igual a no", "Corpo", 16}},
         true,
         "Tem valor",
         "",
         1,
         {}},
        {"body rule NO does not match a whole body without it",
         "in_reply_to.eml",
         -1,
         true,
         [](MainState&, ClassifyFixture& f) {
             // The same rule on a whole body without "no" gives nothing.
             static_cast<ClassifyCases&>(f).addRule(5, 0, QStringLiteral("no"));
         },
         {},
         false,
         "",
         "",
         0,
         {}},
        {"In-Reply-To and Resent-From do not fill Reply-To or From",
         "in_reply_to.eml",
         -1,
         true,
         [](MainState& s, ClassifyFixture&) { s.Switches.ReplyToDomainSwitch = true; },
         {},
         false,
         "",
         "",
         0,
         {}},
        {"two recipients, one in the account's domain: no domain reason",
         "two_recipients.eml",
         -1,
         true,
         [](MainState& s, ClassifyFixture&) { s.Switches.RecipientDomainSwitch = true; },
         {},
         false,
         "",
         "",
         0,
         {}},
        {"no recipient in the account's domain: the first one is named",
         "foreign_recipients.eml",
         -1,
         true,
         [](MainState& s, ClassifyFixture&) { s.Switches.RecipientDomainSwitch = true; },
         {{"Domínio: ACCT.EXAMPLE difere do destinatário(TO: OTHER.EXAMPLE)", "Domínio", 16}},
         true,
         "Dominio",
         "",
         1,
         {}},
        {"spammer, blank subject and foreign reply-to in their order",
         "spammer.eml",
         -1,
         true,
         [](MainState& s, ClassifyFixture& f) {
             // The three switches are turned on together, so the case checks that their reasons
             // come out in a fixed order, with the user rule's reason falling between theirs.
             s.Switches.SpammerSwitch = s.Switches.BlankSubjectSwitch =
                 s.Switches.ReplyToDomainSwitch = true;
             static_cast<ClassifyCases&>(f).addRule(1, 3, QStringLiteral("BULK.EXAMPLE"));
             static_cast<ClassifyCases&>(f).addRule(1, 4, QString()); // "Em branco": never
             static_cast<ClassifyCases&>(f).addRule(0, 0, QString()); // empty: never
         },
         {{"Domínio do Responder-para: COLLECTOR.EXAMPLE difere do emitente: BULK.EXAMPLE",
           "Sistema", 16},
          {"Assunto em branco", "Sistema", 16},
          {"Termina com BULK.EXAMPLE", "Emitente", 16},
          {"Provável spammer", "Sistema", 16}},
         true,
         "Tem valor",
         "",
         1,
         {}},
        {"virus subject rule",
         "plain.eml",
         -1,
         true,
         [](MainState&, ClassifyFixture& f) {
             // Of two virus subject rules, only the one whose content is in the subject gives a
             // reason; the mark note is then the whole subject in upper case.
             static_cast<ClassifyCases&>(f).addRule(0, 5, QStringLiteral("on fri"));
             static_cast<ClassifyCases&>(f).addRule(0, 5, QStringLiteral("nothing like it"));
         },
         {{"Provável Vírus: Assunto= on fri", "Assunto Vírus", 21}},
         true,
         "LUNCH ON FRIDAY",
         "",
         1,
         {}},
        {"hostile attachment names stay inside the message's folder",
         "hostile_names.eml",
         -1,
         true,
         [](MainState&, ClassifyFixture&) {},
         {},
         false,
         "",
         "",
         0,
         {QStringLiteral("1/") + QString(116, u'n') + ".txt", QStringLiteral("1/x")}},
        {"an HTML text part is written as <index>.html",
         "html_body.eml",
         -1,
         true,
         [](MainState&, ClassifyFixture&) {},
         {},
         false,
         "",
         "",
         0,
         {QStringLiteral("1/1.html")}},
    };
}

TEST_P(ClassifyCases, GivesTheReasonsInOrder) {
    const Case& c = GetParam();
    c.setUp(state, *this);
    // The fixture is read with the row's size and its whole or header-only choice.
    const int row = read(ReadFixture(QString::fromUtf8(c.fixture)), c.size, c.wholeRead);
    // The first message read in a fixture takes row 1.
    ASSERT_EQ(row, 1);
    std::vector<SeenReason> expected;
    for (const SeenReason& r : c.reasons)
        expected.push_back(r);
    EXPECT_EQ(ReasonsOf(state, row), expected);
    // The tick cell holds "T" for a ticked message and is empty otherwise.
    EXPECT_EQ(cell(MessageRow::Tick, row), c.ticked ? QStringLiteral("T") : QString());
    EXPECT_EQ(cell(MessageRow::MarkNote, row), c.markNote);
    EXPECT_EQ(cell(MessageRow::FavouriteNote, row), c.favouriteNote);
    EXPECT_EQ(state.MarkedCount, c.markedCount);
    EXPECT_EQ(FilesUnder(attachs), c.files);
}

// Test names must be letters, digits and underscores, so "case" plus the row index is used instead
// of the descriptions.
INSTANTIATE_TEST_SUITE_P(Fixtures, ClassifyCases, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return "case" + std::to_string(info.index);
                         });

// Each system rule of the options window gives its own reason when its switch is on, and no
// other switch brings that reason when it is off.
TEST_F(ClassifyFixture, EachSystemSwitchGivesItsOwnReason) {
    // A message each rule marks, by the rule's switch; a new rule adds its own here.
    const QByteArray plain = "From: a@b.example\nTo: me@acct.example\nSubject: s\n\nx\n";
    // Pairs each switch, by member pointer, with a message its rule marks; size stays -1 except
    // for the size warning, which needs 100001 bytes.
    const struct {
        bool SystemSwitches::*isOn;
        QByteArray message;
        qint64 size = -1;
    } marked[] = {
        {&SystemSwitches::SenderIsRecipientSwitch,
         "From: same@acct.example\nTo: same@acct.example\nSubject: s\n\nx\n"},
        {&SystemSwitches::BlankSenderSwitch, "To: me@acct.example\nSubject: s\n\nx\n"},
        {&SystemSwitches::BlankSenderAndRecipientSwitch, "Subject: s\n\nx\n"},
        {&SystemSwitches::BlankSubjectSwitch, "From: a@b.example\nTo: me@acct.example\n\nx\n"},
        {&SystemSwitches::ReplyToDomainSwitch,
         "From: a@b.example\nReply-To: c@d.example\nTo: me@acct.example\nSubject: s\n\nx\n"},
        {&SystemSwitches::RecipientDomainSwitch,
         "From: a@b.example\nTo: c@other.example\nSubject: s\n\nx\n"},
        {&SystemSwitches::SpammerSwitch,
         "From: a12@b.example\nTo: me@acct.example\nSubject: s\n\nx\n"},
        {&SystemSwitches::MessageSizeSwitch, plain, 100001},
    };
    // Collects the kind of each reason row whose message index cell is set and equals index; rows
    // with an empty index cell are skipped.
    const auto kindsOf = [this](int index) {
        std::vector<ReasonKind> kinds;
        for (int row = 1; row < state.AdvMotivos.RowCount(); ++row) {
            if (!state.AdvMotivos.CellIsEmpty(ReasonRow::MessageIndex, row) &&
                state.AdvMotivos.CellAsInteger(ReasonRow::MessageIndex, row) == index)
                kinds.push_back(ReasonKindAt(state.AdvMotivos, row));
        }
        return kinds;
    };
    for (const SystemRule& rule : kSystemRules) {
        SCOPED_TRACE(rule.box);
        const auto found = std::find_if(std::begin(marked), std::end(marked),
                                        [&](const auto& m) { return m.isOn == rule.isOn; });
        // A rule in kSystemRules without an entry in marked fails here rather than passing
        // untested.
        ASSERT_NE(found, std::end(marked)) << "no message for this rule";
        for (const bool on : {true, false}) {
            // Every switch is set to the opposite of on, then this rule's switch to on. On the on
            // pass only this switch is set, and its reason must come exactly once. On the off pass
            // every other switch is set, and none of them may bring this reason.
            state.Switches = AllSystemSwitches(!on);
            state.Switches.*rule.isOn = on;
            const std::vector<ReasonKind> kinds = kindsOf(read(found->message, found->size));
            EXPECT_EQ(std::count(kinds.begin(), kinds.end(), rule.reason), on ? 1 : 0);
        }
    }
    // The size warning's message gives no reason below the size, every switch on.
    state.Switches = AllSystemSwitches(true);
    // Checks that with every rule switched on, an ordinary message at its own size draws no reason
    // at all.
    EXPECT_TRUE(kindsOf(read(plain)).empty());
}

// Single-digit days and months, a leap day, a year before 2000 and a date without a weekday; for
// example "Mon, 3 Jun 2024" must give "03/06/2024".
TEST_F(ClassifyFixture, TheDateCellIsDayMonthYear) {
    // Written as QDate::toString("dd/MM/yyyy") writes it, day and month padded to two digits.
    struct Case {
        const char* date;
        QDate day;
    };
    const Case cases[] = {{"Mon, 3 Jun 2024 10:00:00 +0000", QDate(2024, 6, 3)},
                          {"Fri, 31 Dec 1999 23:59:59 +0000", QDate(1999, 12, 31)},
                          {"Sun, 5 Jan 1975 12:00:00 +0000", QDate(1975, 1, 5)},
                          {"29 Feb 2000 12:00:00 +0000", QDate(2000, 2, 29)}};
    for (const Case& c : cases) {
        const int row = read(QByteArray("From: a@example.org\r\nSubject: d\r\nDate: ") + c.date +
                             "\r\n\r\nbody\r\n");
        EXPECT_EQ(cell(MessageRow::Date, row), c.day.toString(QStringLiteral("dd/MM/yyyy")))
            << c.date;
    }
}

TEST_F(ClassifyFixture, FillsTheRowFromTheMessage) {
    // With a size of 2048 bytes, the size cell reads 2048 / 1024 = "2".
    const int row = read(ReadFixture(QStringLiteral("plain.eml")), 2048);
    EXPECT_EQ(cell(MessageRow::Sender, row), "ann@example.org");
    EXPECT_EQ(cell(MessageRow::Subject, row), "Lunch on Friday");
    EXPECT_EQ(cell(MessageRow::SizeKb, row), "2");
    EXPECT_EQ(cell(MessageRow::Date, row), "03/06/2024");
    EXPECT_EQ(cell(MessageRow::Recipients, row), "me@acct.example");
    EXPECT_EQ(cell(MessageRow::MessageIndex, row), "1");
    EXPECT_EQ(cell(MessageRow::XMailer, row), "TestMailer 1.0");
    EXPECT_EQ(cell(MessageRow::ReturnPath, row), "bounce@lists.example.org");
    EXPECT_EQ(cell(MessageRow::DeliveredTo, row), "me@acct.example");
    EXPECT_EQ(cell(MessageRow::FromHeader, row), "ann@example.org");
    EXPECT_EQ(cell(MessageRow::WholeRead, row), "Lida");
    int image = 0;
    EXPECT_TRUE(state.Adv.GetCellImage(MessageRow::ReadState, row, image));
    EXPECT_EQ(image, ImageRead);
    // After one message read into row 1, the header texts hold two entries and body text 1 belongs
    // to that message.
    EXPECT_EQ(state.HeaderTexts.size(), 2);
    EXPECT_TRUE(state.BodyTexts.at(1).contains(u"noon"));
    EXPECT_EQ(state.Adv.RowCount(), 3); // the next message's empty row
}

TEST_F(ClassifyFixture, TheSenderOfAListIsItsFirstAddressWithoutItsSeparator) {
    // A list the MIME library cannot read: the sender comes from the From field as written.
    state.MyList.assign({QStringLiteral("yyyy@dogma.slashnull.org")});
    // The raw 0xF6 byte and the comma-separated second address make a From field the MIME library
    // cannot read; the first address must come out without its comma, and the black list match
    // shows that rules see that cleaned address.
    const int row = read("From: J\xf6rg yyyy@dogma.slashnull.org, Bob zzz@example.com\r\n"
                         "To: me@acct.example\r\nSubject: list\r\n\r\nbody\r\n");
    EXPECT_EQ(cell(MessageRow::Sender, row), "yyyy@dogma.slashnull.org");
    EXPECT_EQ(cell(MessageRow::FromHeader, row), "yyyy@dogma.slashnull.org");
    EXPECT_EQ(ReasonsOf(state, row).at(0).text, "Minha Lista: yyyy@dogma.slashnull.org");
}

TEST_F(ClassifyFixture, InReplyToDoesNotFillReplyTo) {
    const int row = read(ReadFixture(QStringLiteral("in_reply_to.eml")));
    EXPECT_EQ(cell(MessageRow::ReplyTo, row), "bob@example.org");
    EXPECT_EQ(cell(MessageRow::FromHeader, row), "bob@example.org");
}

TEST_F(ClassifyFixture, HeaderOnlyMessageKeepsNoBody) {
    // A header-only read of 50001 bytes keeps the placeholder body and leaves the whole-read cell
    // empty.
    const int row = read(ReadFixture(QStringLiteral("plain.eml")), 50001, false);
    EXPECT_EQ(state.BodyTexts.at(row), "&&&&NO&&&&");
    EXPECT_EQ(cell(MessageRow::WholeRead, row), "");
}

TEST_F(ClassifyFixture, SavedAttachmentsAreNotExecutableAndAreListed) {
    const int row = read(ReadFixture(QStringLiteral("hostile_names.eml")));
    // The first attachment is saved as x in the message's folder 1, and the grid lists it relative
    // to Attachs.
    EXPECT_EQ(state.AdvAnexos.Cells(0, row), "1/x");
    EXPECT_TRUE(state.AdvAnexos.Cells(1, row).endsWith(u".txt"));
    // "1/" plus at most 120 bytes of name, as in the table case that expects 116 'n' characters
    // and ".txt", 120 in all.
    EXPECT_LE(state.AdvAnexos.Cells(1, row).toUtf8().size(), 2 + 120);
    const QFileInfo info(attachs + QStringLiteral("/1/x"));
    EXPECT_TRUE(info.isFile());
    EXPECT_FALSE(info.permissions() &
                 (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther | QFile::ExeUser));
    EXPECT_EQ(cell(MessageRow::AttachmentNote, row), "Anexo");
    int image = 0;
    EXPECT_TRUE(state.Adv.GetCellImage(MessageRow::ReadState, row, image));
    EXPECT_EQ(image, ImageAttachments);
    // Nothing named x may appear in the temporary directory above Attachs, so the saved name did
    // not climb out of the message's folder.
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + QStringLiteral("/x")));
}

TEST_F(ClassifyFixture, TwoMessagesWithTheSameAttachmentNameKeepBoth) {
    read(ReadFixture(QStringLiteral("hostile_names.eml")));
    read(ReadFixture(QStringLiteral("hostile_names.eml")));
    EXPECT_TRUE(QFileInfo::exists(attachs + QStringLiteral("/1/x")));
    EXPECT_TRUE(QFileInfo::exists(attachs + QStringLiteral("/2/x")));
    // The second message's folder is 2, and its grid row lists "2/x".
    EXPECT_EQ(state.AdvAnexos.Cells(0, 2), "2/x");
}

TEST_F(ClassifyFixture, AttachmentThatCannotBeWrittenGivesAReasonAndTheCheckGoesOn) {
    // A plain file where the message's folder should be makes every write fail.
    QFile blocker(attachs + QStringLiteral("/1"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    state.MyList.assign({QStringLiteral("mallory@example.org")});
    // The user's black list holds the sender, so its reason must still follow both failed-write
    // reasons.
    const int row = read(ReadFixture(QStringLiteral("hostile_names.eml")));
    const std::vector<SeenReason> reasons = ReasonsOf(state, row);
    ASSERT_EQ(reasons.size(), 3u);
    EXPECT_EQ(reasons[0], (SeenReason{"Anexo não gravado: x", "Anexo", 20}));
    EXPECT_TRUE(reasons[1].text.startsWith(u"Anexo não gravado: nnn"));
    EXPECT_EQ(reasons[2].text, "Minha Lista: mallory@example.org");
    // Three reasons still count as one marked message.
    EXPECT_EQ(state.MarkedCount, 1);
}

TEST_F(ClassifyFixture, AttachmentGridGrowsPastOneHundredParts) {
    QByteArray raw = "From: a@example.org\nTo: me@acct.example\nSubject: many\n"
                     "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"z\"\n\n";
    // 130 parts, named f0.bin to f129.bin, each holding "x".
    for (int i = 0; i < 130; ++i)
        raw += "--z\nContent-Type: application/octet-stream\nContent-Disposition: attachment; "
               "filename=\"f" +
               QByteArray::number(i) + ".bin\"\n\nx\n";
    raw += "--z--\n";
    const int row = read(raw);
    // The grid must have grown to at least 130 columns, and column 129 holds the last part.
    EXPECT_GE(state.AdvAnexos.ColCount(), 130);
    EXPECT_EQ(state.AdvAnexos.Cells(129, row), "1/f129.bin");
    EXPECT_EQ(FilesUnder(attachs).size(), 130);
}

TEST_F(ClassifyFixture, UserRuleTestsAsDocumented) {
    // Sender "ann@example.org", subject "Lunch on Friday".
    addRule(0, 3, QStringLiteral("FRIDAY"));       // ends with: yes
    addRule(0, 3, QStringLiteral("lunch"));        // ends with: no
    addRule(0, 2, QStringLiteral("LUNCH"));        // starts with: yes
    addRule(0, 1, QStringLiteral("lunch"));        // exact case: no
    addRule(2, 0, QStringLiteral("example.ORG"));  // sender domain contains: yes
    addRule(0, 6, QStringLiteral("x"));            // a condition no rule evaluates
    addRule(0, 0, QStringLiteral("Lunch"), false); // inactive
    const int row = read(ReadFixture(QStringLiteral("plain.eml")));
    // Reasons follow the order in which the rules were added; the condition-0 rule on field 2 is
    // labelled "Igual a" although it tests containment.
    const std::vector<SeenReason> expected{{"Termina com FRIDAY", "Assunto", 16},
                                           {"Começa com LUNCH", "Assunto", 16},
                                           {"Igual a example.ORG", "Emitente-domínio", 16}};
    EXPECT_EQ(ReasonsOf(state, row), expected);
    // Three reasons, one marked message.
    EXPECT_EQ(state.MarkedCount, 1);
}

TEST(UserRuleText, CharacterSetsOfShortAndLongTexts) {
    // Every ASCII character but one, in a short and a long text: a content holding the missing
    // one is ruled out, any other is not; characters past ASCII never rule a content out.
    for (int missing : {0, 1, 63, 64, 65, 127}) {
        for (int repeat : {1, 8}) {
            QString text;
            for (int r = 0; r < repeat; ++r)
                for (int c = 0; c < 128; ++c)
                    if (c != missing)
                        text.append(QChar(c));
            // The euro sign is added so the text always holds a character past ASCII.
            text.append(QChar(0x20AC));
            const AsciiSet set = AsciiSet::of(text);
            for (int c = 0; c < 128; ++c)
                EXPECT_EQ(set.covers(AsciiSet::of(QString(QChar(c)))), c != missing)
                    << missing << " " << repeat << " " << c;
            // A content made only of a character past ASCII is never ruled out.
            EXPECT_TRUE(set.covers(AsciiSet::of(QString(QChar(0x20AC)))));
        }
    }
}

// A text builds its character set and pair table for the first rule that searches it, and
// answers starts and ends without upper-casing itself until then: each answer must stay what a
// plain reading of the rule gives, before and after, on one text for all rules or one each.
TEST(UserRuleText, ManyRulesOnOneTextAnswerAsEachRuleAlone) {
    QString longText;
    for (int i = 0; i < 60; ++i)
        longText += QStringLiteral("Clique AQUI já, cartão %1; ").arg(i);
    // A short text, a long one of 60 repeated clauses, an empty text and one mostly past ASCII.
    const QString texts[] = {QStringLiteral("Lunch on Friday"), longText, QString(),
                             QStringLiteral("ÀÉ ção\u20AC x")};
    const QString contents[] = {QStringLiteral("clique aqui"),
                                QStringLiteral("CARTÃO 59; "),
                                QStringLiteral("lunch"),
                                QStringLiteral("Friday"),
                                QStringLiteral("ção"),
                                QStringLiteral("zz"),
                                QStringLiteral("Clique"),
                                QStringLiteral("x"),
                                QString(),
                                longText};
    for (const QString& text : texts) {
        RuleText shared(text);
        // The expected answers use the same UpperAscii folding as the rule, so the reference and
        // the rule fold case alike.
        const QString upperText = UpperAscii(text);
        // Walks every condition from ContainsAnyCase to EndsWith; the final else takes each value
        // left after the first three as EndsWith.
        for (int condition = FilterRule::ContainsAnyCase; condition <= FilterRule::EndsWith;
             ++condition)
            for (const QString& content : contents) {
                UserRule rule;
                rule.condition = condition;
                rule.content = content;
                rule.upperContent = UpperAscii(content);
                // The character set is built from the raw content for the exact-case condition and
                // from the upper-cased content for the others, matching the text each one
                // searches.
                rule.contentChars = AsciiSet::of(
                    condition == FilterRule::ContainsExactCase ? content : rule.upperContent);
                bool expected = false;
                // An empty content never matches, whatever the text.
                if (!content.isEmpty()) {
                    if (condition == FilterRule::ContainsAnyCase)
                        expected = upperText.contains(rule.upperContent);
                    else if (condition == FilterRule::ContainsExactCase)
                        expected = text.contains(content);
                    else if (condition == FilterRule::StartsWith)
                        expected = upperText.startsWith(rule.upperContent);
                    else
                        expected = upperText.endsWith(rule.upperContent);
                }
                // The shared RuleText has answered earlier rules and built its tables, while the
                // fresh one on the next line answers only this rule; both must agree with the
                // plain reading.
                EXPECT_EQ(shared.matches(rule), expected)
                    << "condition " << condition << ", \"" << content.left(20).toStdString()
                    << "\" in \"" << text.left(20).toStdString() << '"';
                EXPECT_EQ(RuleText(text).matches(rule), expected);
            }
    }
}

TEST(UserRuleText, PairFiltersNeverRuleOutAPieceOfTheirText) {
    // A long text of ASCII, Latin-1 and wider characters side by side: every piece of it passes
    // the filter; a pair that is not in it is ruled out, however the characters past ASCII fall.
    QString text;
    // 800 characters: each of the 400 steps adds one character from an 8-character cycle and a
    // letter from A to G. At i = 2, for example, it adds 'É' then 'C', and because the two cycles
    // differ, many different pairs appear.
    for (int i = 0; i < 400; ++i)
        text.append(QChar(u"AB\u00C9\u20ACZ9 \u00FF;"[i % 8])).append(QChar(u'A' + i % 7));
    const PairFilter pairs(text);
    // Steps of 5 and lengths up to 6, with at + 6 kept within the text so every slice fits.
    for (qsizetype at = 0; at + 6 <= text.size(); at += 5)
        for (qsizetype length : {2, 3, 6})
            EXPECT_TRUE(pairs.mayContain(QStringView(text).sliced(at, length))) << at;
    // Q, X and Y never occur in the text, so each of these pairs is absent, whichever side the
    // wide characters fall on.
    for (const char16_t* absent : {u"QQ", u"AQ", u"\u20ACQ", u"Q\u00C9", u"XY"})
        EXPECT_FALSE(pairs.mayContain(absent)) << QString::fromUtf16(absent).toStdString();
    EXPECT_TRUE(PairFilter(u"short").mayContain(u"QQ")); // short texts are searched, not filtered
}

TEST_F(ClassifyFixture, RuleHitsFoundAheadCountOnlyForTheRulesTheyWereFoundWith) {
    addRule(3, 0, QStringLiteral("no such words"));
    addRule(5, 0, QStringLiteral("nor these"));
    const QByteArray raw = ReadFixture(QStringLiteral("plain.eml"));
    InboxAccount account;
    const MailMessage message = MailMessage::parse(raw);
    // Claimed hits are taken as found while the rule set they name is the one held...
    MessageReadAhead claimed = ReadAhead(message, true, nullptr);
    claimed.ruleHits = {};
    // The hits carry the current rule snapshot, so they are taken as found without searching: two
    // reasons.
    claimed.ruleHits.rules = classifier->ruleSnapshot();
    claimed.ruleHits.header = {0};
    claimed.ruleHits.body = {1};
    int row =
        AddMessageToInbox(state, *classifier, message, raw.size(), 1, account, true, &claimed);
    EXPECT_EQ(ReasonsOf(state, row).size(), 2u);
    // ...and found again once the rule grid changed after them.
    state.AdvFiltros.SetCells(FilterRule::Content, 1, QStringLiteral("still no such words"));
    row = AddMessageToInbox(state, *classifier, message, raw.size(), 2, account, true, &claimed);
    EXPECT_TRUE(ReasonsOf(state, row).empty());
    // Hits found with the new set agree with the window's own search.
    addRule(3, 0, QStringLiteral("Subject: Lunch"));
    const MessageReadAhead found = ReadAhead(message, true, classifier->ruleSnapshot());
    EXPECT_EQ(found.ruleHits.header, std::vector<int>{2});
    EXPECT_TRUE(found.ruleHits.body.empty());
    row = AddMessageToInbox(state, *classifier, message, raw.size(), 3, account, true, &found);
    EXPECT_EQ(ReasonsOf(state, row).size(), 1u);
}

TEST_F(ClassifyFixture, EndsWithLooksAtTheEndNotTheFirstOccurrence) {
    addRule(0, 3, QStringLiteral("ab"));
    // "abab" first holds "ab" at its start but also ends with it, so the rule gives one reason.
    const int row = read("From: a@example.org\nTo: me@acct.example\nSubject: abab\n\nx\n");
    EXPECT_EQ(ReasonsOf(state, row).size(), 1u);
}

TEST_F(ClassifyFixture, AttachmentRuleTestsEachFileName) {
    // Case-blind ends-with on each attachment name; the fixture holds Photos.scr, and the rule
    // gives exactly one reason.
    addRule(4, 3, QStringLiteral(".SCR"));
    const int row = read(ReadFixture(QStringLiteral("favourite_virus.eml")));
    EXPECT_EQ(ReasonsOf(state, row), (std::vector<SeenReason>{{"Termina com .SCR", "Anexo", 16}}));
}

TEST_F(ClassifyFixture, DamagedRuleIndicesMatchNothing) {
    addRule(0, 0, QStringLiteral("Lunch"));
    // A field index cell that does not read as a number makes the rule match nothing, though
    // "Lunch" is in the subject.
    state.AdvFiltros.SetCells(FilterRule::FieldIndex, 1, QStringLiteral("zero"));
    const int row = read(ReadFixture(QStringLiteral("plain.eml")));
    EXPECT_TRUE(ReasonsOf(state, row).empty());
}

TEST_F(ClassifyFixture, BodyRulesOnDemandRunForFavourites) {
    state.Favourites.assign({QStringLiteral("E= ann@example.org")});
    addRule(5, 0, QStringLiteral("noon"));
    const QByteArray raw = ReadFixture(QStringLiteral("plain.eml"));
    // A header-only read gives the favourite no body rule hit, so nothing is marked yet.
    const int row = read(raw, 60000, false);
    EXPECT_EQ(state.MarkedCount, 0);
    const MailMessage message = MailMessage::parse(raw);
    // The body text must be set before ApplyBodyRules so that the body rule searches the real
    // body.
    state.BodyTexts.set(row, message.bodyText());
    classifier->SaveAttachments(row, row, message, true);
    classifier->ApplyBodyRules(row, row);
    EXPECT_EQ(state.MarkedCount, 1);
    EXPECT_EQ(ReasonsOf(state, row).back(), (SeenReason{"Igual a noon", "Corpo", 16}));
}

// A message from a stranger with one attachment part per name.
QByteArray WithAttachments(const QStringList& names, const QByteArray& before = {}) {
    // Each name is written into the filename parameter as UTF-8 with "MZ" as content, and before
    // lands between the header and the first boundary as the preamble.
    QByteArray raw = "From: x@example.org\r\nTo: me@acct.example\r\nSubject: files\r\n"
                     "Content-Type: multipart/mixed; boundary=\"z\"\r\n\r\n" +
                     before;
    for (const QString& name : names)
        raw += "--z\r\nContent-Type: application/octet-stream\r\n"
               "Content-Disposition: attachment; filename=\"" +
               name.toUtf8() + "\"\r\n\r\nMZ\r\n";
    return raw + "--z--\r\n";
}

TEST_F(ClassifyFixture, VirusAttachmentRuleMatchesWholeEntriesOnly) {
    // The list mixes ';', ',' and a double space as separators, and only a whole entry matches,
    // ignoring case; prefixes, suffixes and longer names do not.
    addRule(4, 5, QStringLiteral("invoice.exe; Photos.scr,love.vbs  x.pif"));
    const struct {
        const char* name;
        bool virus;
    } cases[] = {
        {".", false},
        {"e", false},
        {"ice.exe", false},
        {"invoice.ex", false},
        {"invoice.exe", true},
        {"INVOICE.EXE", true},
        {"photos.SCR", true},
        {"LOVE.vbs", true},
        {"x.pif", true},
        {"invoice.exe.txt", false},
        // A bidirectional control makes no other name.
        {"invoice\u202e.exe", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts a new check and ends by removing Attachs, so a file left over means
        // this case wrote one.
        state.resetForCheck();
        const int row = read(WithAttachments({QString::fromUtf8(c.name)}));
        const std::vector<SeenReason> reasons = ReasonsOf(state, row);
        EXPECT_EQ(cell(MessageRow::Tick, row), c.virus ? QStringLiteral("T") : QString());
        EXPECT_EQ(reasons.size(), c.virus ? 1u : 0u);
        if (c.virus) {
            EXPECT_EQ(reasons.front().text,
                      "Provável Vírus: Anexo= invoice.exe; Photos.scr,love.vbs  x.pif");
        }
        // A name that matches the virus list is not written, and any other name is.
        EXPECT_EQ(FilesUnder(attachs).isEmpty(), c.virus);
        QDir(attachs).removeRecursively();
    }
}

TEST_F(ClassifyFixture, MessageTooComplexToReadWholeIsMarkedAndItsReadablePartsChecked) {
    addRule(4, 5, QStringLiteral("fatura.exe"));
    // Past the nesting limit: the attachment beside the nesting is still checked.
    QByteArray deep = WithAttachments({QStringLiteral("fatura.exe")});
    QByteArray nesting;
    for (int i = 0; i < 70; ++i)
        nesting += "--" + (i ? "n" + QByteArray::number(i - 1) : QByteArray("z")) +
                   "\r\nContent-Type: multipart/mixed; boundary=n" + QByteArray::number(i) +
                   "\r\n\r\n";
    nesting += "--n69\r\nContent-Disposition: attachment; filename=deep.exe\r\n\r\nMZ\r\n";
    // The nesting is spliced in just before the outer closing boundary, after the fatura.exe part.
    deep.replace("--z--", nesting + "--z--");
    const int row = read(deep);
    EXPECT_EQ(ReasonsOf(state, row),
              (std::vector<SeenReason>{{"Provável Vírus: Anexo= fatura.exe", "Anexo Vírus", 21},
                                       {"Estrutura da mensagem complexa demais para ler por "
                                        "inteiro",
                                        "Sistema", 16}}));
    EXPECT_EQ(cell(MessageRow::Tick, row), "T");
    EXPECT_EQ(state.MarkedCount, 1);

    // Words that only name containers, before the first part, hide nothing.
    QByteArray preamble;
    // 513 "multipart/" words in the preamble name no containers, so only the virus reason is
    // given.
    for (int i = 0; i < 513; ++i)
        preamble += "multipart/ ";
    const int second = read(WithAttachments({QStringLiteral("fatura.exe")}, preamble + "\r\n"));
    EXPECT_EQ(ReasonsOf(state, second),
              (std::vector<SeenReason>{{"Provável Vírus: Anexo= fatura.exe", "Anexo Vírus", 21}}));

    state.LanguageFlag = Language::English;
    // After the grid is rendered in English, the stored reason shows its English text and kind.
    RenderReasonGrid(state.AdvMotivos, Language::English);
    EXPECT_EQ(ReasonsOf(state, row).back(),
              (SeenReason{"Message structure too complex to read whole", "System", 16}));
}

TEST_F(ClassifyFixture, BodyOfAMultipartMessageWithoutTextIsItsPreamble) {
    // "VklBR1JB" is how "VIAGRA" looks in base64: the rule must not find it inside a file.
    addRule(5, 0, QStringLiteral("VklBR1JB"));
    addRule(5, 0, QStringLiteral("preamble"));
    QByteArray raw = WithAttachments({QStringLiteral("a.bin")}, "The preamble.\r\n");
    // The attachment's content becomes a longer text beginning with the first rule's content; that
    // rule must not find it, while the preamble rule must.
    raw.replace("MZ", "VklBR1JBIGNoZWFw");
    const int row = read(raw);
    EXPECT_EQ(state.BodyTexts.at(row).trimmed(), "The preamble.");
    EXPECT_EQ(ReasonsOf(state, row), (std::vector<SeenReason>{{"Igual a preamble", "Corpo", 16}}));
}

} // namespace
