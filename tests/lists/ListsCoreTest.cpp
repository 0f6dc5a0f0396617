// Teaching Qor without a window: the list entries as the files can keep them, the black lists
// and favourites (letter case ignored), the rule rows the wizard and the inbox menu write, and the
// saved parts of a message that the body viewer may show or open.
#include "AppPaths.h"
#include "DataFiles.h"
#include "ListEditing.h"
#include "MainState.h"
#include "MessageView.h"
#include "Reasons.h"
#include "RuleEditing.h"
#include "RuleWords.h"
#include "StoredWords.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh folder with a Conf subfolder, and AppPaths points there, so the list
// files are written under it. MainState also starts empty for each test.
class Lists : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(dir.filePath(QStringLiteral("Conf")));
        AppPaths::SetAppDir(dir.path());
    }
    // Reads a written list back through LoadTextList. A failed read is reported without stopping
    // the test and returns the lines gathered so far.
    QStringList fileLines(const QString& relative) const {
        QStringList lines;
        EXPECT_TRUE(LoadTextList(dir.filePath(relative), &lines));
        return lines;
    }
    QTemporaryDir dir;
    MainState state;
};

// Every control character goes, tab and NUL included, so a typed entry cannot become two lines in
// the file. Accented letters are kept.
TEST(CleanListEntry, DropsEveryControlCharacter) {
    const struct {
        QString typed;
        QString kept;
    } cases[] = {
        {QStringLiteral("spam@junk.example"), QStringLiteral("spam@junk.example")},
        {QStringLiteral("a@b.example\r\nE= evil@x"), QStringLiteral("a@b.exampleE= evil@x")},
        {QString::fromUtf16(u"x\u0000y\u001Az\u001F\t", 7), QStringLiteral("xyz")},
        {QStringLiteral("\r\n"), QString()},
        {QString::fromUtf8("Relatório ç"), QString::fromUtf8("Relatório ç")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CleanListEntry(c.typed), c.kept) << c.typed.toStdString();
}

TEST_F(Lists, BlackListsIgnoreCaseAndSaveTheListEdited) {
    for (const BlackListKind kind : {BlackListKind::Mine, BlackListKind::National}) {
        const QString file = kind == BlackListKind::Mine ? QStringLiteral("Conf/QorMinhaLst.ini")
                                                         : QStringLiteral("Conf/Lista.txt");
        // Each kind writes its own file, but both follow the same rules: duplicates are matched
        // ignoring case, empty or control-only text is refused, and a trailing CRLF is cut before
        // saving.
        EXPECT_TRUE(AddBlackListEntry(state, kind, u"Spam@Junk.example").changed);
        // Listed already in other letter case: nothing added.
        EXPECT_FALSE(AddBlackListEntry(state, kind, u"spam@junk.EXAMPLE").changed);
        EXPECT_FALSE(AddBlackListEntry(state, kind, u"").changed);
        EXPECT_FALSE(AddBlackListEntry(state, kind, u"\r\n").changed);
        EXPECT_TRUE(AddBlackListEntry(state, kind, u"bulk@ads.example\r\n").changed);
        EXPECT_EQ(fileLines(file), QStringList({"Spam@Junk.example", "bulk@ads.example"}));

        // Removal also ignores case and reports the removed entry's index: 0 here, the first entry
        // added.
        const ListEdit removed = RemoveBlackListEntry(state, kind, u"SPAM@junk.example");
        EXPECT_TRUE(removed.changed);
        EXPECT_EQ(removed.index, 0);
        EXPECT_FALSE(RemoveBlackListEntry(state, kind, u"none@x.example").changed);
        EXPECT_EQ(fileLines(file), QStringList({"bulk@ads.example"}));
    }
    // Both kinds went through the same steps, so their lists must end equal.
    EXPECT_EQ(state.MyList.items(), state.NationalList.items());
}

// Entries are stored with their prefix, "E= " for senders and "A= " for subjects, as the file
// lines below show.
TEST_F(Lists, FavouritesKeepTheirPrefixes) {
    EXPECT_TRUE(
        AddFavourite(state, StoredWord::FavouriteSenderPrefix, u"friend@home.example").changed);
    EXPECT_FALSE(
        AddFavourite(state, StoredWord::FavouriteSenderPrefix, u"FRIEND@home.example").changed);
    EXPECT_TRUE(AddFavourite(state, StoredWord::FavouriteSubjectPrefix, u"Relatório\n").changed);
    // A bare address is not the entry: the list holds it with its prefix.
    EXPECT_FALSE(RemoveFavourite(state, u"friend@home.example").changed);
    // What a double click puts into the edit, added again, carries the prefix twice.
    EXPECT_TRUE(
        AddFavourite(state, StoredWord::FavouriteSenderPrefix, u"E= friend@home.example").changed);
    EXPECT_EQ(fileLines(QStringLiteral("Conf/QorFavoritos.ini")),
              QStringList({"E= friend@home.example", QString::fromUtf8("A= Relatório"),
                           "E= E= friend@home.example"}));
    EXPECT_TRUE(RemoveFavourite(state, u"e= friend@home.example").changed);
    EXPECT_EQ(state.Favourites.size(), 2);
}

// The two zeros fill the rule's last two columns, which read "0" and "0" in the saved row checked
// below.
RuleValues SubjectRule(const QString& content) {
    return {QStringLiteral("Assunto"), QStringLiteral("Igual a"), content, 0, 0};
}

TEST_F(Lists, RuleRowsAsTheWizardWritesThem) {
    ExtGridData& rules = state.AdvFiltros;
    // Into an empty grid the first rule takes row 1.
    EXPECT_EQ(InsertFilterRow(state, SubjectRule("um")), 1);
    EXPECT_EQ(InsertFilterRow(state, SubjectRule("dois")), 2);
    EXPECT_EQ(InsertFilterRow(state, SubjectRule("três")), 3);
    // Four rows: row 0 plus the three rules in rows 1 to 3.
    EXPECT_EQ(rules.RowCount(), 4);
    for (int row = 1; row <= 3; ++row)
        EXPECT_EQ(rules.Cells(FilterRule::Active, row), u"T");

    // Altering the second rule changes its five values only; its box stays as it was.
    rules.SetCells(FilterRule::Active, 2, QStringLiteral("F"));
    AlterFilterRow(state, 2,
                   {QStringLiteral("Emitente"), QStringLiteral("Em branco"), QString(),
                    FilterRule::FieldSender, 4});
    // mid(1) skips column 0. The fourth value is still "F" as set above, and the field and the
    // condition follow it.
    EXPECT_EQ(rules.RowTexts(2).mid(1), QStringList({"Emitente", "Em branco", "", "F", "1", "4"}));
    // The other rows keep their own values.
    EXPECT_EQ(rules.Cells(FilterRule::FieldIndex, 1), u"0");
    EXPECT_EQ(rules.Cells(FilterRule::Content, 3), QString::fromUtf8("três"));

    // Removing the last of several rules removes its row; FilterRow follows the rows left.
    state.FilterRow = 3;
    DeleteFilterRow(state, 3);
    EXPECT_EQ(rules.RowCount(), 3);
    // With row 3 gone, FilterRow moves down to the last row left, 2.
    EXPECT_EQ(state.FilterRow, 2);
    DeleteFilterRow(state, 1);
    // The only rule left is cleared, leaving one empty rule row.
    DeleteFilterRow(state, 1);
    // Row count 2: row 0 and the cleared rule row, which has no check box any more.
    EXPECT_EQ(rules.RowCount(), 2);
    EXPECT_TRUE(rules.CellIsEmpty(FilterRule::FieldWord, 1));
    EXPECT_FALSE(rules.HasCheckBox(FilterRule::Active, 1));
    EXPECT_EQ(state.FilterRow, 1);
}

TEST_F(Lists, SubjectRulesAreAddedOnceAndSaved) {
    EXPECT_TRUE(AddSubjectRule(state, QStringLiteral("Promoção imperdível")));
    // Already part of a rule cell, letter case ignored.
    EXPECT_FALSE(AddSubjectRule(state, QString::fromUtf8("PROMOÇÃO IMPERDÍVEL").toLower()));
    // A word that is only part of an existing rule's content counts as present too.
    EXPECT_FALSE(AddSubjectRule(state, QStringLiteral("imperdível")));
    EXPECT_FALSE(AddSubjectRule(state, QString()));
    // Appended after the empty row of a grid at rest, as the menu always did.
    EXPECT_EQ(state.AdvFiltros.RowCount(), 3);
    EXPECT_EQ(state.AdvFiltros.RowTexts(2).mid(1),
              QStringList(
                  {"Assunto", "Igual a", QString::fromUtf8("Promoção imperdível"), "T", "0", "0"}));
    // Writes Conf/QorFiltro.ini in the fixture's folder, which is read back whole below.
    ASSERT_TRUE(SaveFilters(state).ok);
    const QByteArray saved = [this] {
        QFile f(dir.filePath(QStringLiteral("Conf/QorFiltro.ini")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    EXPECT_TRUE(saved.contains("Assunto"));
    // After saving, the field index column is hidden.
    EXPECT_FALSE(state.AdvFiltros.IsColumnVisible(FilterRule::FieldIndex));
}

// Portuguese and English offer the same number of conditions for each field. Field 6 offers none,
// so its last word is not checked.
TEST(RuleWords, EachFieldOffersItsConditions) {
    EXPECT_EQ(RuleFieldWords(Language::Portuguese).size(), kRuleFieldCount);
    EXPECT_EQ(RuleFieldWords(Language::English).last(), u"Body");
    const struct {
        int field;
        qsizetype conditions;
        QString last;
    } cases[] = {{0, 7, QStringLiteral("Todas maiúsculas")},
                 {1, 8, QStringLiteral("Mais da metade numérico")},
                 {2, 8, QStringLiteral("Mais da metade numérico")},
                 {3, 4, QStringLiteral("Termina com")},
                 {4, 6, QStringLiteral("Arquivo com Vírus igual a")},
                 {5, 2, QStringLiteral("Exatamente igual")},
                 {6, 0, QString()}};
    for (const auto& c : cases) {
        const QStringList words = RuleConditionWords(c.field, Language::Portuguese);
        EXPECT_EQ(words.size(), c.conditions) << c.field;
        EXPECT_EQ(RuleConditionWords(c.field, Language::English).size(), c.conditions) << c.field;
        if (!words.isEmpty()) {
            EXPECT_EQ(words.last(), c.last);
        }
    }
    // Conditions that take no content text.
    EXPECT_FALSE(RuleConditionTakesContent(0, 4));
    EXPECT_FALSE(RuleConditionTakesContent(1, 5));
    EXPECT_FALSE(RuleConditionTakesContent(0, 6));
    EXPECT_FALSE(RuleConditionTakesContent(2, 7));
    // Same condition index, different field: condition 5 takes content text for fields 0 and 4.
    EXPECT_TRUE(RuleConditionTakesContent(0, 5));
    EXPECT_TRUE(RuleConditionTakesContent(4, 5));
    EXPECT_TRUE(RuleConditionTakesContent(3, 0));
}

// Only flag 1 is English; any other value, as an unreadable Idioma.txt leaves it, is Portuguese,
// down to the subject suggestions that only the Portuguese list carries.
TEST(RuleWords, AnyFlagButOneIsPortuguese) {
    const QString hoax = QStringLiteral("MOMENT OF SILENCE {& virus A Moment Of Silence Hoax}");
    for (const int flag : {0, 2, -1}) {
        SCOPED_TRACE(flag);
        EXPECT_EQ(RuleFieldWords(LanguageOf(flag)).first(), u"Assunto");
        EXPECT_EQ(RuleConditionWords(FilterRule::FieldSender, LanguageOf(flag)).last(),
                  u"Mais da metade numérico");
        const QStringList subjects =
            RuleContentSuggestions(FilterRule::FieldSubject, LanguageOf(flag));
        EXPECT_TRUE(subjects.contains(u"Papa vírus: abra o arquivo anexo agora {& vírus Papa }"));
        EXPECT_TRUE(subjects.contains(hoax));
    }
    const QStringList english = RuleContentSuggestions(FilterRule::FieldSubject, Language::English);
    EXPECT_TRUE(english.contains(u"Papa virus: open the attached file now {& virus Papa }"));
    EXPECT_FALSE(english.contains(hoax));
    // For attachments the English list offers exactly one name.
    EXPECT_EQ(RuleContentSuggestions(FilterRule::FieldAttachment, Language::English),
              QStringList{QStringLiteral("Happy99.exe")});
}

// Builds Attachs with message folders 1 and 2. Folder 1 holds plain files of several kinds and two
// symbolic links: one to a system file and one to a file of folder 2.
class SavedParts : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        attachs = dir.filePath(QStringLiteral("Attachs"));
        QDir().mkpath(attachs + QStringLiteral("/1"));
        QDir().mkpath(attachs + QStringLiteral("/2"));
        for (const char* name :
             {"1/fatura.zip", "1/1.html", "1/setup.EXE", "1/Carta.Doc", "1/run.desktop",
              "1/tool.AppImage", "1/nota.docm", "1/Happy99.exe", "2/other.zip"}) {
            QFile f(attachs + u'/' + QString::fromLatin1(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        QFile::link(QStringLiteral("/etc/hostname"), attachs + QStringLiteral("/1/link.txt"));
        QFile::link(attachs + QStringLiteral("/2/other.zip"), attachs + QStringLiteral("/1/o.zip"));
        // A virus rule matched one name of message 1.
        ExtGridData& reasons = state.AdvMotivos;
        // Reason row 1 ties message 1 to a virus-attachment rule whose first argument lists names
        // separated by ';'.
        reasons.SetCellAsInteger(ReasonRow::MessageIndex, 1, 1);
        reasons.SetCellAsInteger(ReasonRow::Kind, 1, int(ReasonKind::VirusAttachment));
        reasons.SetCells(ReasonRow::FirstArg, 1, QStringLiteral("happy99.exe;bounce.exe"));
    }
    QTemporaryDir dir;
    QString attachs;
    MainState state;
};

// Only an existing regular file directly inside the message's own folder is reached. Parent steps,
// the folder itself, links (even into Attachs), missing names, absolute paths and subfolders give
// an empty result.
TEST_F(SavedParts, OnlyFilesOfTheMessageOwnFolderAreReached) {
    const struct {
        QString relative;
        bool reached;
    } cases[] = {
        {QStringLiteral("1/fatura.zip"), true},   {QStringLiteral("1/1.html"), true},
        {QStringLiteral("2/other.zip"), false},   {QStringLiteral("1/../2/other.zip"), false},
        {QStringLiteral("1/.."), false},          {QStringLiteral("1/"), false},
        {QStringLiteral("1/link.txt"), false},    {QStringLiteral("1/o.zip"), false},
        {QStringLiteral("1/missing.zip"), false}, {QStringLiteral("/etc/hostname"), false},
        {QStringLiteral("1/sub/x"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!SavedPartFile(attachs, 1, c.relative).isEmpty(), c.reached)
            << c.relative.toStdString();
}

// Extensions are compared ignoring case. Happy99.exe is an executable, yet the reason row names it
// (in other case), and Blocked wins. Names that cannot be reached, missing files and links alike,
// are Blocked too.
TEST_F(SavedParts, RiskyAndBlockedAttachmentsAreJudged) {
    const struct {
        QString relative;
        AttachmentVerdict verdict;
    } cases[] = {
        {QStringLiteral("1/fatura.zip"), AttachmentVerdict::Open},
        {QStringLiteral("1/setup.EXE"), AttachmentVerdict::Executable},
        {QStringLiteral("1/run.desktop"), AttachmentVerdict::Executable},
        {QStringLiteral("1/tool.AppImage"), AttachmentVerdict::Executable},
        {QStringLiteral("1/Carta.Doc"), AttachmentVerdict::MacroDocument},
        {QStringLiteral("1/nota.docm"), AttachmentVerdict::MacroDocument},
        {QStringLiteral("1/Happy99.exe"), AttachmentVerdict::Blocked},
        {QStringLiteral("1/never-saved.zip"), AttachmentVerdict::Blocked},
        {QStringLiteral("1/link.txt"), AttachmentVerdict::Blocked},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JudgeAttachment(state, attachs, 1, c.relative), c.verdict)
            << c.relative.toStdString();
}

// The extension is compared ignoring case. Any extension not listed, or no extension at all, falls
// back to BodyText.
TEST(PartView, ByExtension) {
    EXPECT_EQ(ViewOfPart(QStringLiteral("a/1.HTML")), PartView::Html);
    EXPECT_EQ(ViewOfPart(QStringLiteral("x.htm")), PartView::Html);
    EXPECT_EQ(ViewOfPart(QStringLiteral("foto.JPG")), PartView::Image);
    EXPECT_EQ(ViewOfPart(QStringLiteral("nota.txt")), PartView::Text);
    EXPECT_EQ(ViewOfPart(QStringLiteral("fatura.zip")), PartView::BodyText);
    EXPECT_EQ(ViewOfPart(QStringLiteral("noextension")), PartView::BodyText);
}

} // namespace
