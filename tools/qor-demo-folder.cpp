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

void addRule(ExtGridData& rules, int field, int condition, const QString& content) {
    int row = rules.RowCount() - 1;
    if (!rules.CellIsEmpty(FilterRule::FieldIndex, row))
        rules.SetRowCount(++row + 1);
    rules.SetCells(FilterRule::Number, row, QString::number(row));
    rules.SetCells(FilterRule::FieldWord, row, FilterFieldWord(field, Language::Portuguese));
    rules.SetCells(FilterRule::ConditionWord, row,
                   FilterConditionWord(field, condition, Language::Portuguese));
    rules.SetCells(FilterRule::Content, row, content);
    rules.SetCells(FilterRule::Active, row, QString::fromUtf16(StoredWord::Ticked));
    rules.SetCellAsInteger(FilterRule::FieldIndex, row, field);
    rules.SetCellAsInteger(FilterRule::ConditionIndex, row, condition);
}

bool fail(const QString& what) {
    QTextStream(stderr) << "qor-demo-folder: " << what << '\n';
    return false;
}

bool writeFolder(const QString& host, const QString& user, const QString& password) {
    MainState state;
    const int row = state.AdvContas.RowCount() - 1;
    AddAccountRow(state.AdvContas, Language::Portuguese);
    state.AdvContas.SetCells(AccountRow::Name, row, QStringLiteral("Demonstração"));
    state.AdvContas.SetCells(AccountRow::UserName, row, user);
    state.AdvContas.SetCells(AccountRow::Pop3Server, row, host);
    state.AdvContas.SetCells(AccountRow::SmtpServer, row, host);
    state.AdvContas.SetCells(AccountRow::Address, row, user + QStringLiteral("@demo.example"));
    state.AdvContas.SetCells(AccountRow::Origin, row, pick(Language::Portuguese, kUserOrigin));
    state.AdvContas.SetCells(AccountRow::WebMail, row, QString::fromUtf16(StoredWord::WebMailNo));
    SetAccountPassword(state.AdvContas, row, password, Language::Portuguese);
    if (const SaveOutcome saved = SaveAccounts(state); !saved.ok)
        return fail(saved.message);

    state.MyList.append(QStringLiteral("offers@cheap-pills.example"));
    state.Favourites.append(QString::fromUtf16(StoredWord::FavouriteSenderPrefix) +
                            QStringLiteral("ana@friends.example"));
    if (const SaveOutcome saved = SaveMyList(state); !saved.ok)
        return fail(saved.message);
    if (const SaveOutcome saved = SaveFavorites(state); !saved.ok)
        return fail(saved.message);

    ExtGridData& rules = state.AdvFiltros;
    addRule(rules, FilterRule::FieldAttachment, FilterRule::Virus, QStringLiteral("invoice.exe"));
    addRule(rules, FilterRule::FieldSubject, FilterRule::ContainsAnyCase,
            QStringLiteral("lottery"));
    rules.ShowHiddenColumns(FilterRule::FieldIndex, FilterRule::ConditionIndex);
    try {
        ExtGridFile::SaveToFile(rules, AppPaths::dataPath(kFilterRulesFile));
    } catch (const EExtGridError& e) {
        return fail(e.Message());
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        QTextStream(stderr) << "usage: qor-demo-folder APPDIR HOST USER PASSWORD\n";
        return 2;
    }
    AppPaths::setAppDir(args[1]);
    if (!QDir().mkpath(AppPaths::confDir())) {
        fail(QStringLiteral("cannot create ") + AppPaths::confDir());
        return 1;
    }
    return writeFolder(args[2], args[3], args[4]) ? 0 : 1;
}
