// Writes the data files of the demonstration folder that scripts/demo starts Qor on: one account
// on the given POP3 server with its password stored, one sender in the user's black list, one
// favourite sender, and two rules (a virus attachment name and a subject phrase).
//
//   qor-demo-folder APPDIR HOST USER PASSWORD
#include "Accounts.h"
#include "AppPaths.h"
#include "DataFileSet.h"
#include "ExtGridFile.h"
#include "FilterRules.h"
#include "MainState.h"
#include "RuleWords.h"
#include "StoredWords.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

namespace {

// The grid's last row is reused while its FieldIndex cell is empty; otherwise one row is added.
// For example, with one empty row, row 0 is filled; on the next call row becomes 1 and the count
// becomes 2.
void AddRule(ExtGridData& rules, int field, int condition, const QString& content) {
    int row = rules.RowCount() - 1;
    if (!rules.CellIsEmpty(FilterRule::FieldIndex, row))
        rules.SetRowCount(++row + 1);
    // The visible words are Portuguese text for the field and the condition; the integer indices
    // set below are stored next to them.
    rules.SetCells(FilterRule::FieldWord, row, FilterFieldWord(field, Language::Portuguese));
    rules.SetCells(FilterRule::ConditionWord, row,
                   FilterConditionWord(field, condition, Language::Portuguese));
    rules.SetCells(FilterRule::Content, row, content);
    rules.SetCells(FilterRule::Active, row, QString::fromUtf16(StoredWord::Ticked));
    rules.SetCellAsInteger(FilterRule::FieldIndex, row, field);
    rules.SetCellAsInteger(FilterRule::ConditionIndex, row, condition);
}

// Fail returns false, so callers can write "return Fail(...)" in one step.
bool Fail(const QString& what) {
    QTextStream(stderr) << "qor-demo-folder: " << what << '\n';
    return false;
}

// The files are written in order: accounts, black list, favourites, rules. The first failure stops
// the run, and the later files are not written.
bool WriteFolder(const QString& host, const QString& user, const QString& password) {
    MainState state;
    const int row = state.AdvContas.RowCount() - 1;
    AddAccountRow(state.AdvContas, Language::Portuguese);
    state.AdvContas.SetCells(AccountRow::Name, row, QStringLiteral("Demonstração"));
    state.AdvContas.SetCells(AccountRow::UserName, row, user);
    state.AdvContas.SetCells(AccountRow::Pop3Server, row, host);
    state.AdvContas.SetCells(AccountRow::SmtpServer, row, host);
    state.AdvContas.SetCells(AccountRow::Address, row, user + QStringLiteral("@demo.example"));
    state.AdvContas.SetCells(AccountRow::Origin, row, Pick(Language::Portuguese, kUserOrigin));
    state.AdvContas.SetCells(AccountRow::WebMail, row, QString::fromUtf16(StoredWord::WebMailNo));
    SetAccountPassword(state.AdvContas, row, password, Language::Portuguese);
    if (const SaveOutcome saved = SaveAccounts(state); !saved.ok)
        return Fail(saved.message);

    // The black list holds the bare address, while a favourite entry carries the StoredWord prefix
    // in front of it.
    state.MyList.append(QStringLiteral("offers@cheap-pills.example"));
    state.Favourites.append(QString::fromUtf16(StoredWord::FavouriteSenderPrefix) +
                            QStringLiteral("ana@friends.example"));
    if (const SaveOutcome saved = SaveMyList(state); !saved.ok)
        return Fail(saved.message);
    if (const SaveOutcome saved = SaveFavorites(state); !saved.ok)
        return Fail(saved.message);

    // The reference makes the rules added below land in the state's own grid.
    ExtGridData& rules = state.AdvFiltros;
    AddRule(rules, FilterRule::FieldAttachment, FilterRule::Virus, QStringLiteral("invoice.exe"));
    AddRule(rules, FilterRule::FieldSubject, FilterRule::ContainsAnyCase,
            QStringLiteral("lottery"));
    // The rules are numbered only after both are added, so the numbering covers each row.
    NumberFilterRules(rules);
    // The file records the widths the window designs, not the grid's unsized default.
    DesignFilterRuleWidths(rules);
    rules.ShowHiddenColumns(FilterRule::FieldIndex, FilterRule::ConditionIndex);
    try {
        // SaveToFile reports failure by throwing EExtGridError, which is turned into a message and
        // false.
        ExtGridFile::SaveToFile(rules, AppPaths::DataPath(kFilterRulesFile));
    } catch (const EExtGridError& e) {
        return Fail(e.Message());
    }
    return true;
}

} // namespace

// The exit code is 2 for bad usage, 1 for a failure and 0 for success.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program name plus four arguments makes five.
    if (args.size() != 5) {
        QTextStream(stderr) << "usage: qor-demo-folder APPDIR HOST USER PASSWORD\n";
        return 2;
    }
    // The app directory is set first, because ConfDir and DataPath derive from it.
    AppPaths::SetAppDir(args[1]);
    // mkpath creates any missing parents and succeeds when the directory already exists.
    if (!QDir().mkpath(AppPaths::ConfDir())) {
        Fail(QStringLiteral("cannot create ") + AppPaths::ConfDir());
        return 1;
    }
    return WriteFolder(args[2], args[3], args[4]) ? 0 : 1;
}
