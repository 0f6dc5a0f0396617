// Arbitrary bytes as the account file "Conf/QorContas.ini": the grid file is read, stored
// passwords are decoded and the rows merged with the account library's (present or not, by the
// first byte). Whatever loads must save, and the saved file must give back every row's scrambled
// password and flag exactly.
#include "Accounts.h"
#include "AppPaths.h"
#include "FuzzCheck.h"
#include "MainState.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

using Fuzz::Check;

namespace {

const QStringList kLibrary = {"001 Casa",       "002 joao",    "004 pop.casa", "007 Provedor",
                              "001 Trabalho",   "002 maria",   "004 pop.trab", "005 smtp.trab",
                              "006 maria@trab", "007 Provedor"};

struct Fixture {
    QTemporaryDir dir;
    AppPaths::ScopedAppDir appDir{dir.path()};
    MainState state;
    MainState reread;
    QString file = AppPaths::DataPath(kAccountFile);
    QString saved = dir.filePath(QStringLiteral("saved.ini"));

    Fixture() { Check(AppPaths::MakeConfDir()); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    static Fixture fixture;
    MainState& state = fixture.state;
    Fuzz::WriteFile(fixture.file,
                    QByteArrayView(reinterpret_cast<const char*>(data + 1), qint64(size - 1)));
    const bool libraryPresent = data[0] & 1;
    state.LanguageFlag = LanguageOf((data[0] >> 1) & 1);
    state.AccountLibraryList = libraryPresent ? kLibrary : QStringList();
    LoadAccounts(state, libraryPresent);
    Check(state.CheckRow == state.AdvContas.RowCount() && state.CheckRow >= 2);
    for (int r = 1; r < state.AdvContas.RowCount(); ++r)
        (void)AccountPassword(state.AdvContas, r);

    QString error;
    Check(SaveAccountGrid(state.AdvContas, fixture.saved, &error));
    ExtGridData& again = fixture.reread.AdvB;
    MainState::resetGrid(again);
    Check(ReadAccountFile(again, fixture.saved, &error));
    Check(again.RowCount() == state.AdvContas.RowCount());
    for (int r = 1; r < again.RowCount(); ++r) {
        Check(again.Cells(AccountRow::Scrambled, r) ==
              state.AdvContas.Cells(AccountRow::Scrambled, r));
        Check(again.Cells(AccountRow::Flag, r) == state.AdvContas.Cells(AccountRow::Flag, r));
    }
    return 0;
}
