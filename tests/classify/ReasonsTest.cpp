// Reasons written in both languages, and the reason grid rendered anew when the language changes.
#include "ClassifyTestSupport.h"

namespace {

// One reason kind with its arguments, and the text and filter expected for it in Portuguese and in
// English.
struct RenderCase {
    ReasonKind kind;
    QStringList args;
    const char* portuguese;
    const char* portugueseFilter;
    const char* english;
    const char* englishFilter;
};

TEST(ClassifyReasons, RenderInBothLanguages) {
    // A UserRule takes five arguments: field index, condition index, content, and the field and
    // condition words the rule stored. With known indices, the words come from the language. For
    // example, field 2 with condition 3 reads "Ends with spam.example" under "Sender-domain" in
    // English.
    const std::vector<RenderCase> cases{
        {ReasonKind::SizeWarning,
         {},
         "Tamanho da mensagem > 100 Kb",
         "Tamanho",
         "Size of message > 100 Kb",
         "Size"},
        {ReasonKind::FavouriteSender,
         {"a@b.c"},
         "Email: a@b.c",
         "Favoritos",
         "Email: a@b.c",
         "Favorites"},
        {ReasonKind::RecipientDomain,
         {"ACCT.EXAMPLE", "OTHER.EXAMPLE"},
         "Domínio: ACCT.EXAMPLE difere do destinatário(TO: OTHER.EXAMPLE)",
         "Domínio",
         "Domain: ACCT.EXAMPLE not equal to TO: OTHER.EXAMPLE",
         "System"},
        {ReasonKind::ReplyToDomain,
         {"R.EXAMPLE", "S.EXAMPLE"},
         "Domínio do Responder-para: R.EXAMPLE difere do emitente: S.EXAMPLE",
         "Sistema",
         "Replay-To domain: R.EXAMPLE not equal to FROM: S.EXAMPLE",
         "System"},
        {ReasonKind::VirusAttachment,
         {"love.vbs"},
         "Provável Vírus: Anexo= love.vbs",
         "Anexo Vírus",
         "Probable Virus: Attach= love.vbs",
         "Virus attach"},
        {ReasonKind::NationalList,
         {"x@y.z"},
         "Lista nacional: x@y.z",
         "Lista Negra",
         "National List: x@y.z",
         "Black List"},
        {ReasonKind::SenderIsRecipient,
         {},
         "Emitente igual ao destinatário",
         "Sistema",
         "Fields FROM: equal to TO:",
         "System"},
        {ReasonKind::UserRule,
         {"2", "3", "spam.example", "Emitente-domínio", "Termina com"},
         "Termina com spam.example",
         "Emitente-domínio",
         "Ends with spam.example",
         "Sender-domain"},
        // A body rule's field word is never switched: the reason shows the word its rule holds.
        {ReasonKind::UserRule,
         {"5", "0", "viagra", "Corpo", "Igual a"},
         "Igual a viagra",
         "Corpo",
         "Contains viagra",
         "Corpo"},
        {ReasonKind::UserRule,
         {"5", "1", "Viagra", "Body", "Equals (exact match)"},
         "Exatamente igual Viagra",
         "Body",
         "Equals (exact match) Viagra",
         "Body"},
        // Unknown indices keep the words as the rule stored them.
        {ReasonKind::UserRule,
         {"9", "9", "x", "Campo", "Cond"},
         "Cond x",
         "Campo",
         "Cond x",
         "Campo"},
        {ReasonKind::ProbableSpammer,
         {},
         "Provável spammer",
         "Sistema",
         "Probable spammer",
         "System"},
    };
    // Each case is rendered in both languages from the same arguments, and both text and filter
    // are compared.
    for (const RenderCase& c : cases) {
        const RenderedReason pt = RenderReason(c.kind, c.args, Language::Portuguese);
        const RenderedReason en = RenderReason(c.kind, c.args, Language::English);
        EXPECT_EQ(pt.text, QString::fromUtf8(c.portuguese));
        EXPECT_EQ(pt.filter, QString::fromUtf8(c.portugueseFilter));
        EXPECT_EQ(en.text, QString::fromUtf8(c.english));
        EXPECT_EQ(en.filter, QString::fromUtf8(c.englishFilter));
    }
}

// Every kind there is, with arguments in every column: its text in both languages, its row kept
// and read back, and the row written anew in the other language when the language switches.
TEST(ClassifyReasons, EveryKindIsWrittenKeptAndSwitched) {
    // Five arguments fill every argument column, which the assertion ties to kMaxArgs.
    const QStringList args{"1", "2", "zz@example.org", "Campo", "Cond"};
    ASSERT_EQ(args.size(), ReasonRow::kMaxArgs);
    for (const Language first : {Language::Portuguese, Language::English}) {
        const Language second = OtherLanguage(first);
        MainState state;
        state.LanguageFlag = first;
        // Every kind strictly between None and Count is written, each under its own message index
        // 40 + k.
        for (int k = int(ReasonKind::None) + 1; k < int(ReasonKind::Count); ++k) {
            SCOPED_TRACE(k);
            const auto kind = ReasonKind(k);
            const RenderedReason inFirst = RenderReason(kind, args, first);
            const RenderedReason inSecond = RenderReason(kind, args, second);
            EXPECT_FALSE(inFirst.text.isEmpty());
            EXPECT_FALSE(inFirst.filter.isEmpty());
            EXPECT_FALSE(inSecond.text.isEmpty());
            EXPECT_FALSE(inSecond.filter.isEmpty());
            // A sender's address reads the same in both languages, but never its whole reason.
            EXPECT_TRUE(inFirst.text != inSecond.text || inFirst.filter != inSecond.filter);

            // The grid starts with two rows and each AddReason adds one, so the row just added is
            // RowCount() - 2. The same arithmetic gives the final count checked below: 2 rows plus
            // Count - 1 kinds equals Count + 1.
            AddReason(state, 40 + k, kind, args);
            const int row = state.AdvMotivos.RowCount() - 2;
            EXPECT_EQ(ReasonKindAt(state.AdvMotivos, row), kind);
            EXPECT_EQ(ReasonArgsAt(state.AdvMotivos, row), args);
            EXPECT_EQ(state.AdvMotivos.CellAsInteger(ReasonRow::MessageIndex, row), 40 + k);
            EXPECT_EQ(state.AdvMotivos.Cells(ReasonRow::Text, row), inFirst.text);
            EXPECT_EQ(state.AdvMotivos.Cells(ReasonRow::Filter, row), inFirst.filter);
            EXPECT_EQ(state.AdvMotivos.CellAsInteger(ReasonRow::Image, row), ReasonImage(kind));
        }
        // Re-rendering rewrites text and filter in the second language from each row's stored kind
        // and arguments. The loop checks rows 1 to RowCount() - 2, leaving out the last row.
        RenderReasonGrid(state.AdvMotivos, second);
        for (int row = 1; row < state.AdvMotivos.RowCount() - 1; ++row) {
            const auto kind = ReasonKind(state.AdvMotivos.CellAsInteger(ReasonRow::Kind, row));
            SCOPED_TRACE(int(kind));
            const RenderedReason expected = RenderReason(kind, args, second);
            EXPECT_EQ(state.AdvMotivos.Cells(ReasonRow::Text, row), expected.text);
            EXPECT_EQ(state.AdvMotivos.Cells(ReasonRow::Filter, row), expected.filter);
        }
        EXPECT_EQ(state.AdvMotivos.RowCount(), int(ReasonKind::Count) + 1);
    }
}

// The sender's address contains "anexo" and "assunto", and the subject is "Anexo". Re-rendering
// must change only the words of the reason and leave the address inside it untouched.
TEST_F(ClassifyFixture, ReasonsFollowTheLanguageWithoutTouchingAddresses) {
    state.LanguageFlag = Language::English;
    state.MyList.assign({QStringLiteral("anexo@assunto.example")});
    state.Switches.SpammerSwitch = true;
    const int row = read("From: anexo@assunto.example\nTo: me@acct.example\nSubject: Anexo\n\nx\n");
    const std::vector<SeenReason> english{{"My List: anexo@assunto.example", "Black List", 16}};
    EXPECT_EQ(ReasonsOf(state, row), english);

    // Switching to Portuguese and back must restore the English reason exactly, and row 1 must
    // keep its kind and single address argument throughout.
    RenderReasonGrid(state.AdvMotivos, Language::Portuguese);
    const std::vector<SeenReason> portuguese{
        {"Minha Lista: anexo@assunto.example", "Lista Negra", 16}};
    EXPECT_EQ(ReasonsOf(state, row), portuguese);
    RenderReasonGrid(state.AdvMotivos, Language::English);
    EXPECT_EQ(ReasonsOf(state, row), english);
    EXPECT_EQ(ReasonKindAt(state.AdvMotivos, 1), ReasonKind::MyList);
    EXPECT_EQ(ReasonArgsAt(state.AdvMotivos, 1), QStringList{"anexo@assunto.example"});
}

TEST_F(ClassifyFixture, ABodyRulesReasonShowsTheWordItsRuleHolds) {
    // Written in Portuguese, then the language switched: the rule keeps "Corpo", and so does its
    // reason, in English too, as the reason grid is rendered anew.
    addRule(FilterRule::FieldBody, 0, QStringLiteral("click here"));
    // The rule was added before the language was set, so it stores "Corpo" as its field word. Only
    // the condition word follows the language, for example "Contains" in English and "Igual a" in
    // Portuguese.
    state.LanguageFlag = Language::English;
    const int row =
        read("From: a@b.example\nTo: me@acct.example\nSubject: s\n\nplease click here\n");
    EXPECT_EQ(ReasonsOf(state, row),
              (std::vector<SeenReason>{{"Contains click here", "Corpo", 16}}));
    RenderReasonGrid(state.AdvMotivos, Language::Portuguese);
    EXPECT_EQ(ReasonsOf(state, row),
              (std::vector<SeenReason>{{"Igual a click here", "Corpo", 16}}));
}

TEST(ClassifyReasons, EveryCellOfAReasonRowIsKeptWhateverItsCharacters) {
    // Texts within Windows-1252 ("\u20ac", "?", C1 controls) and beyond it (CJK, an emoji) keep
    // every character, and each reason keeps its own row, index, picture and kind.
    MainState state;
    const QString withinCodePage = QStringLiteral("pre\u00e7o \u20ac? \u0081");
    const QString beyondCodePage = QStringLiteral("\u4e2d\u6587 \U0001F600");
    AddReason(state, 7, ReasonKind::UserRule,
              {"0", "1", withinCodePage, QStringLiteral("Assunto"), QStringLiteral("Igual a")});
    AddReason(state, 9, ReasonKind::UserRule,
              {"5", "0", beyondCodePage, QStringLiteral("Corpo"), QStringLiteral("Igual a")});
    AddReason(state, 11, ReasonKind::BlankSubject, {});
    const ExtGridData& grid = state.AdvMotivos;
    // Three reasons plus the grid's two starting rows give 5 rows.
    ASSERT_EQ(grid.RowCount(), 5);
    // Both user-rule rows must keep their message index, their kind, their content as argument 2
    // and inside the rendered text, and the UserRule image.
    for (const auto& [row, index, content] :
         {std::tuple{1, 7, withinCodePage}, std::tuple{2, 9, beyondCodePage}}) {
        EXPECT_EQ(grid.Cells(ReasonRow::MessageIndex, row), QString::number(index));
        EXPECT_EQ(ReasonKindAt(grid, row), ReasonKind::UserRule);
        EXPECT_EQ(ReasonArgsAt(grid, row).value(2), content);
        EXPECT_TRUE(grid.Cells(ReasonRow::Text, row).contains(content));
        EXPECT_EQ(grid.Cells(ReasonRow::Image, row),
                  QString::number(ReasonImage(ReasonKind::UserRule)));
    }
    // A reason with no arguments stores none, and its Spare cell stays empty.
    EXPECT_EQ(ReasonKindAt(grid, 3), ReasonKind::BlankSubject);
    EXPECT_TRUE(ReasonArgsAt(grid, 3).isEmpty());
    EXPECT_TRUE(grid.CellIsEmpty(ReasonRow::Spare, 3));
}

// At rest, the grids have their column counts, the password and scrambled columns are hidden, and
// the kept texts hold the single entry "Vazio". resetForCheck zeroes the counters, cuts Adv back
// to 2 rows with row 1 emptied, and restores the attachment column count and the kept texts. It
// leaves AdvApagadas as it was.
TEST(ClassifyState, StartsAtRestAndResetsForACheck) {
    MainState state;
    EXPECT_EQ(state.Adv.RealColCount(), MessageRow::Count);
    EXPECT_FALSE(state.Adv.IsColumnVisible(MessageRow::Password));
    EXPECT_FALSE(state.AdvApagadas.IsColumnVisible(MessageRow::Password));
    EXPECT_EQ(state.AdvContas.RealColCount(), AccountRow::Count);
    EXPECT_FALSE(state.AdvContas.IsColumnVisible(AccountRow::Scrambled));
    EXPECT_EQ(state.AdvFiltros.FixedCols(), 1);
    EXPECT_EQ(state.AdvMotivos.ColCount(), ReasonRow::kShownCount);
    EXPECT_EQ(state.Adv.CheckTrue(), "T");
    EXPECT_EQ(state.AdvContas.CheckFalse(), "F");
    EXPECT_EQ(state.HeaderTexts, QStringList{"Vazio"});

    state.MarkedCount = 3;
    state.KbRead = 9;
    state.Adv.SetRowCount(5);
    state.Adv.SetCells(MessageRow::Sender, 1, QStringLiteral("a@b"));
    state.AdvApagadas.SetCells(MessageRow::Sender, 1, QStringLiteral("kept@b"));
    state.AdvAnexos.SetColCount(150);
    state.BodyTexts.append(QStringLiteral("x"));
    state.resetForCheck();
    EXPECT_EQ(state.MarkedCount, 0);
    EXPECT_EQ(state.KbRead, 0);
    EXPECT_EQ(state.Adv.RowCount(), 2);
    EXPECT_EQ(state.Adv.Cells(MessageRow::Sender, 1), "");
    EXPECT_EQ(state.AdvApagadas.Cells(MessageRow::Sender, 1), "kept@b");
    EXPECT_EQ(state.AdvAnexos.ColCount(), kAttachmentColumns);
    EXPECT_EQ(state.BodyTexts, QStringList{"Vazio"});
}

TEST(ClassifyState, IndexedListFindsWholeEntriesWithoutCase) {
    IndexedTextList list;
    list.assign(
        {QStringLiteral("A@B.example"), QStringLiteral("c@d"), QStringLiteral("a@b.EXAMPLE")});
    EXPECT_TRUE(list.contains(u"a@b.example"));
    EXPECT_FALSE(list.contains(u"a@b"));
    EXPECT_FALSE(list.contains(u""));
    list.removeAt(0);
    EXPECT_TRUE(list.contains(u"A@B.EXAMPLE")); // the second copy is still there
    list.removeAt(1);
    EXPECT_FALSE(list.contains(u"a@b.example"));
    EXPECT_EQ(list.indexOf(u"C@D"), 0);
}

} // namespace
