// Files that cannot be written or opened, and CSV files asking for too large a grid.
#include "ExtGridCsv.h"
#include "ExtGridFile.h"
#include "GridFilesSupport.h"

#include <QBuffer>
#include <QDir>
#include <csignal>
#include <functional>
#include <sys/resource.h>

using namespace GridFilesTest;

namespace {

// Returns the what() text of an EExtGridError, or "no error" when the action throws nothing. Any
// other exception passes through and fails the test.
std::string MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EExtGridError& e) {
        return e.what();
    }
    return "no error";
}

// Makes every write past a few kilobytes fail, as a full disk would, for as long as it lives.
class SmallFileLimit {
public:
    // Saves the current file-size limit and ignores SIGXFSZ, so a write past the limit fails with
    // an error instead of ending the process. Only the soft limit drops to 4096 bytes; the hard
    // limit stays as it was.
    SmallFileLimit() {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = m_old;
        small.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    // Restores the old limit and signal handler, so later tests can write files of any size again.
    ~SmallFileLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// 4 columns by 2000 rows of text, far more than the 4096 bytes the limit allows.
void FillLarge(ExtGridData& grid) {
    Shape(grid, 4, 2000, 0, 0);
    for (int r = 0; r < grid.RowCount(); ++r)
        for (int c = 0; c < grid.ColCount(); ++c)
            grid.SetCells(c, r, QStringLiteral("cell %1 of row %2").arg(c).arg(r));
}

} // namespace

// Under the size limit both saves must fail with "Cannot create file" and the path. Afterwards the
// old bytes of each file must be unchanged, and the folder must still hold just those two files.
TEST(GridFilesFailure, AFailedSaveKeepsTheOldFileAndNamesIt) {
    TempFolder dir;
    ExtGridData grid;
    FillLarge(grid);
    const QByteArray old("1,1\r\ncw 0,64\r\n0,0,old\r\n");
    const QString gridPath = dir.path("QorContas.ini");
    const QString csvPath = dir.path("Filter.log");
    ASSERT_TRUE(WriteBytes(gridPath, old));
    ASSERT_TRUE(WriteBytes(csvPath, old));
    {
        SmallFileLimit limit;
        EXPECT_EQ(MessageOf([&] { ExtGridFile::SaveToFile(grid, gridPath); }),
                  ("Cannot create file " + gridPath).toStdString());
        EXPECT_EQ(MessageOf([&] { ExtGridCsv::SaveToCSV(grid, csvPath); }),
                  ("Cannot create file " + csvPath).toStdString());
    }
    EXPECT_EQ(ReadBytes(gridPath), old);
    EXPECT_EQ(ReadBytes(csvPath), old);
    EXPECT_EQ(QDir(dir.path("")).entryList(QDir::Files).size(), 2); // no temporary left
}

// A folder path and a path under missing folders both fail every write, the CSV append included,
// with "Cannot create file". Loading from the missing path fails with "Cannot open file".
TEST(GridFilesFailure, UncreatableAndUnopenableFilesRaiseTheirMessages) {
    TempFolder dir;
    ExtGridData grid;
    const QString folder = dir.path("");                      // a folder cannot be a file
    const QString nowhere = dir.path("missing/sub/file.ini"); // nor can a path without folder
    for (const QString& path : {folder, nowhere}) {
        EXPECT_EQ(MessageOf([&] { ExtGridFile::SaveToFile(grid, path); }),
                  ("Cannot create file " + path).toStdString());
        EXPECT_EQ(MessageOf([&] { ExtGridCsv::SaveToCSV(grid, path); }),
                  ("Cannot create file " + path).toStdString());
        EXPECT_EQ(MessageOf([&] { ExtGridCsv::WriteCSV(grid, path, true); }),
                  ("Cannot create file " + path).toStdString());
    }
    EXPECT_EQ(MessageOf([&] { ExtGridFile::LoadFromFile(grid, nowhere); }),
              ("Cannot open file " + nowhere).toStdString());
    EXPECT_EQ(MessageOf([&] { ExtGridCsv::LoadFromCSV(grid, nowhere); }),
              ("Cannot open file " + nowhere).toStdString());
}

// A caller that tells the user in words of its own finds what failed and the file it was.
TEST(GridFilesFailure, EachFileFailureCarriesItsCauseAndFile) {
    TempFolder dir;
    ExtGridData grid;
    const QString nowhere = dir.path("missing/sub/file.ini");
    const QString corrupt = dir.path("corrupt.ini");
    const QString huge = dir.path("huge.ini");
    // "x,y" is a size line without numbers, which the test expects as CorruptFile. The size line
    // of the second file asks for 10001 columns, one over the limit of 10000 that GridFileTest
    // allows.
    ASSERT_TRUE(WriteBytes(corrupt, "x,y\r\n0,0,a\r\n"));
    ASSERT_TRUE(WriteBytes(huge, "10001,1\r\n"));
    using Cause = EExtGridError::Cause;
    const struct {
        const char* what;
        std::function<void()> action;
        Cause cause;
        QString file;
    } cases[] = {
        {"grid file save", [&] { ExtGridFile::SaveToFile(grid, nowhere); }, Cause::CannotCreateFile,
         nowhere},
        {"CSV save", [&] { ExtGridCsv::SaveToCSV(grid, nowhere); }, Cause::CannotCreateFile,
         nowhere},
        {"grid file load", [&] { ExtGridFile::LoadFromFile(grid, nowhere); }, Cause::CannotOpenFile,
         nowhere},
        {"CSV load", [&] { ExtGridCsv::LoadFromCSV(grid, nowhere); }, Cause::CannotOpenFile,
         nowhere},
        {"corrupt", [&] { ExtGridFile::LoadFromFile(grid, corrupt); }, Cause::CorruptFile, corrupt},
        {"too large", [&] { ExtGridFile::LoadFromFile(grid, huge); }, Cause::FileTooLarge, huge},
    };
    for (const auto& c : cases) {
        try {
            c.action();
            // Control reaches here only when the action threw nothing, which fails the case.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const EExtGridError& e) {
            EXPECT_EQ(e.Why(), c.cause) << c.what;
            EXPECT_EQ(e.Subject(), c.file) << c.what;
            // The message must end with the file name, so a caller can show it or build its own
            // text from Why() and Subject().
            EXPECT_TRUE(e.Message().endsWith(c.file)) << c.what;
        }
    }
}

// A CSV read must refuse more than 1,000,000 lines or more than 10,000 fields in a line. Each lone
// CR counts as a line end, and a trailing delimiter adds no field: 10,000 ';' plus "x" make 10,001
// fields, while 10,000 ';' alone make 10,000. Delimiters inside quotes are not counted.
TEST(GridFilesFailure, CsvFilesAskingForTooLargeAGridAreRefused) {
    struct Case {
        const char* name;
        QByteArray bytes;
        bool refused;
    };
    QByteArray quotedDelimiters = "\"" + QByteArray(20000, ';') + "\";x\r\n";
    const Case cases[] = {
        {"1,000,001 lines", QByteArray(1000001, '\r'), true},
        {"1,000,000 lines", QByteArray(1000000, '\r'), false},
        {"10,001 fields", QByteArray(10000, ';') + "x\r\n", true},
        {"10,000 fields and a last delimiter", QByteArray(10000, ';') + "\r\n", false},
        {"10,000 fields", QByteArray(9999, ';') + "x\r\n", false},
        {"delimiters inside quotes", quotedDelimiters, false},
    };
    for (const Case& c : cases) {
        ExtGridData grid;
        Shape(grid, 3, 4, 0, 0);
        grid.Delimiter = u';';
        grid.SetCells(2, 3, QStringLiteral("keep"));
        QByteArray copy = c.bytes;
        QBuffer buffer(&copy);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        bool threw = false;
        try {
            ExtGridCsv::ReadCSVFromDevice(grid, buffer, QStringLiteral("big.csv"), false);
        } catch (const EExtGridError&) {
            threw = true;
        }
        EXPECT_EQ(threw, c.refused) << c.name;
        // A refused read must leave the grid as it was: 3 columns, 4 rows, and "keep" in its cell.
        if (c.refused) {
            EXPECT_EQ(grid.RowCount(), 4) << c.name;
            EXPECT_EQ(grid.ColCount(), 3) << c.name;
            EXPECT_EQ(grid.Cells(2, 3), QStringLiteral("keep")) << c.name;
        }
    }
}
