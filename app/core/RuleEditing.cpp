/*
 * Edits the rule grid AdvFiltros for the filter wizard and the inbox menu, and saves it to a file.
 * Each write goes through WriteValues for the five rule values and Tick for the active box, then
 * renumbers the grid with NumberFilterRules. Insert, alter and delete only touch rows from 1 on,
 * and a grid with no filled rule row has its row 1 reused rather than left blank.
 */
#include "RuleEditing.h"
#include "StoredWords.h"

#include "AppPaths.h"
#include "ExtGridFile.h"
#include "FilterRules.h"
#include "GridErrorTexts.h"
#include "Language.h"
#include "ListEditing.h"

namespace {

using Words = std::initializer_list<const char16_t*>;

QStringList WordList(Words list) {
    QStringList out;
    for (const char16_t* w : list)
        out.append(QString::fromUtf16(w));
    return out;
}

QStringList ByLanguage(Language language, Words portuguese, Words english) {
    return WordList(Pick(language, portuguese, english));
}

constexpr char16_t kPapaLine[] = u"Papa virus: open the attached file now {& virus Papa }";
constexpr char16_t kPapaLinePt[] = u"Papa vírus: abra o arquivo anexo agora {& vírus Papa }";

// Body suggestions are the plain words alone; subject suggestions add the Melissa and Papa lines
// in both languages.
QStringList SubjectSuggestions(Language l, bool withVirusLines) {
    QStringList list = ByLanguage(
        l,
        {u"!!!", u"#", u"$", u"%", u"??", u"ligue", u"novidade", u"sexo", u"sex", u"xxx",
         u"promoção"},
        {u"!!!", u"#", u"$", u"%", u"??", u"Call", u"new", u"sell", u"sex", u"xxx", u"promotion"});
    if (!withVirusLines)
        return list;
    list.append(QStringLiteral("Important message from {& virus Melissa }"));
    list.append(Pick(l, kPapaLinePt, kPapaLine));
    // Only the Portuguese list carries the two hoaxes.
    list.append(ByLanguage(l,
                           {u"MOMENT OF SILENCE {& virus A Moment Of Silence Hoax}",
                            u"A VIRTUAL CARD FOR YOU {& virus A Virtual Card For You Hoax}"},
                           {}));
    return list;
}

// The three text cells pass through CleanListEntry before being stored, while the field and
// condition indices, by which a rule is tested, go in as integers.
void WriteValues(ExtGridData& grid, int row, const RuleValues& v) {
    grid.SetCells(FilterRule::FieldWord, row, CleanListEntry(v.fieldWord));
    grid.SetCells(FilterRule::ConditionWord, row, CleanListEntry(v.conditionWord));
    grid.SetCells(FilterRule::Content, row, CleanListEntry(v.content));
    grid.SetCellAsInteger(FilterRule::FieldIndex, row, v.field);
    grid.SetCellAsInteger(FilterRule::ConditionIndex, row, v.condition);
}

// The word is written first, and a box is added only when the row has none, so a ticked row never
// gets a second box here.
void Tick(ExtGridData& grid, int row) {
    grid.SetCells(FilterRule::Active, row, QString::fromUtf16(StoredWord::Ticked));
    if (!grid.HasCheckBox(FilterRule::Active, row))
        grid.AddCheckBox(FilterRule::Active, row, false, true);
}

// Empty means no rule row, or one rule row with a blank field word: RowCount 1 gives true,
// RowCount 2 with a blank row 1 gives true, RowCount 3 gives false.
bool GridIsEmpty(const ExtGridData& grid) {
    return grid.RowCount() <= 2 &&
           (grid.RowCount() < 2 || grid.CellIsEmpty(FilterRule::FieldWord, 1));
}

} // namespace

QStringList RuleContentSuggestions(int field, Language l) {
    switch (field) {
    case FilterRule::FieldSubject:
        return SubjectSuggestions(l, true);
    case FilterRule::FieldSender:
    case FilterRule::FieldSenderDomain:
        return ByLanguage(l, {u"fortuna", u"bunk", u"all", u"sexo", u"video"},
                          {u"fortune", u"bunk", u"all", u"video"});
    case FilterRule::FieldHeader:
        return ByLanguage(l, {u"X-Spanska {& Vírus Happy99 }", u"Precedence: Bulk", u"X-Bulk"},
                          {u"X-Spanska {& Virus Happy99 }", u"Precedence: Bulk", u"X-Bulk"});
    case FilterRule::FieldAttachment:
        return ByLanguage(l, {u"Happy99.exe", u"BOUNCE.EXE"}, {u"Happy99.exe"});
    case FilterRule::FieldBody:
        return SubjectSuggestions(l, false);
    default:
        return {};
    }
}

// Indices are positions in each field's list in RuleWords.cpp, so one number means different
// tests: 4 is Blank for subject and sender fields and All uppercase for attachments, none taking
// content; 5 is All number for sender fields but a virus phrase or file, which take content, for
// subject and attachment; 6 and 7 never take content.
bool RuleConditionTakesContent(int field, int condition) {
    const bool blankLike = field == FilterRule::FieldSubject || field == FilterRule::FieldSender ||
                           field == FilterRule::FieldSenderDomain ||
                           field == FilterRule::FieldAttachment;
    if (condition == 4 && blankLike)
        return false;
    if (condition == 5 &&
        (field == FilterRule::FieldSender || field == FilterRule::FieldSenderDomain))
        return false;
    return condition != 6 && condition != 7;
}

int InsertFilterRow(MainState& state, const RuleValues& values) {
    ExtGridData& grid = state.AdvFiltros;
    int row = 1;
    // A non-empty grid grows by one row at the end; an empty one reuses row 1, creating it first
    // when RowCount is below 2.
    if (!GridIsEmpty(grid)) {
        row = grid.RowCount();
        grid.SetRowCount(row + 1);
    } else if (grid.RowCount() < 2) {
        grid.SetRowCount(2);
    }
    WriteValues(grid, row, values);
    Tick(grid, row);
    NumberFilterRules(grid);
    return row;
}

void AlterFilterRow(MainState& state, int row, const RuleValues& values) {
    ExtGridData& grid = state.AdvFiltros;
    if (row < 1 || row >= grid.RowCount())
        return;
    WriteValues(grid, row, values);
    // Only a row whose active cell is empty gets ticked, so a row holding any active word keeps
    // it.
    if (grid.CellIsEmpty(FilterRule::Active, row))
        Tick(grid, row);
    // The first row of an empty grid becomes a rule this way.
    NumberFilterRules(grid);
}

void DeleteFilterRow(MainState& state, int row) {
    ExtGridData& grid = state.AdvFiltros;
    if (row < 1 || row >= grid.RowCount())
        return;
    // With three or more rows the row is removed; with two, the single rule row is cleared from
    // column 1 on and its box graphic dropped, so the grid keeps its two rows.
    if (grid.RowCount() >= 3) {
        grid.RemoveRows(row, 1);
    } else {
        for (int col = 1; col < grid.RealColCount(); ++col)
            grid.SetCells(col, row, QString());
        grid.RemoveCellGraphic(FilterRule::Active, row);
    }
    NumberFilterRules(grid);
    // Example: 4 rows with FilterRow 3, deleting one leaves 3 rows and FilterRow becomes 2; a
    // negative FilterRow becomes 0.
    state.FilterRow = qBound(0, state.FilterRow, grid.RowCount() - 1);
}

bool AddSubjectRule(MainState& state, const QString& subject) {
    const QString wanted = CleanListEntry(subject);
    if (wanted.isEmpty())
        return false;
    const ExtGridData& grid = state.AdvFiltros;
    // The duplicate test is a substring match over every non-fixed cell of every column, so a
    // subject "sale" is refused when any cell already holds "Big Sale", condition words included.
    for (int row = grid.FixedRows(); row < grid.RowCount(); ++row) {
        for (int col = grid.FixedCols(); col < grid.RealColCount(); ++col) {
            if (grid.Cells(col, row).contains(wanted, Qt::CaseInsensitive))
                return false;
        }
    }
    // The words of a new rule follow the language in use, as the wizard's do.
    const Language l = state.LanguageFlag;
    // The condition word is the subject field's first offered word, while the stored condition
    // index is ContainsAnyCase.
    RuleValues values{RuleFieldWords(l).at(FilterRule::FieldSubject),
                      RuleConditionWords(FilterRule::FieldSubject, l).at(0), wanted,
                      FilterRule::FieldSubject, FilterRule::ContainsAnyCase};
    // Appended even after an empty only row, as the menu always did.
    ExtGridData& rules = state.AdvFiltros;
    const int row = rules.RowCount();
    rules.SetRowCount(row + 1);
    WriteValues(rules, row, values);
    Tick(rules, row);
    NumberFilterRules(rules);
    return true;
}

SaveOutcome SaveFilters(MainState& state, const QString& path) {
    const QString file = path.isEmpty() ? AppPaths::DataPath(kFilterRulesFile) : path;
    ExtGridData& grid = state.AdvFiltros;
    // The index columns are shown while writing so the file holds them, and hidden again after
    // success or failure alike, because only EExtGridError is caught and turned into the reason
    // text; an empty reason means success.
    grid.ShowHiddenColumns(FilterRule::FieldIndex, FilterRule::ConditionIndex);
    QString reason;
    try {
        ExtGridFile::SaveToFile(grid, file);
    } catch (const EExtGridError& e) {
        reason = GridErrorText(e, state.LanguageFlag);
    }
    grid.HideColumns(FilterRule::FieldIndex, FilterRule::ConditionIndex);
    return MakeSaveOutcome(reason.isEmpty(), state.LanguageFlag, file, reason);
}
