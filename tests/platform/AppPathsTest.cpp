/*
 * Checks how the paths the program writes (backslashes, any case) are mapped under the data
 * folder, and how that folder is chosen and prepared at start. The first tests fix the folder with
 * a scoped override and compare DataPath, SafeFileName and the folder getters against fixed
 * strings; one test runs every six-symbol string of four characters. The fixture builds a
 * temporary tree with a program folder, a share folder and a user data folder, and resets AppDir
 * after each test. Shipped files carry a mark word, so a test can tell which copy PrepareAppDir
 * chose or seeded.
 */
#include "AppPaths.h"
#include "Peers.h"
#include "ReadOnlyFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The permission bits of a file, as ls shows them.
unsigned UnixMode(const QString& path) {
    // The struct is zeroed, and a failed stat returns ~0u, which matches no expected mode, so a
    // missing file fails the comparison. The mask 07777 keeps the set-id and sticky bits with the
    // read, write and execute bits.
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : ~0u;
}

// The parent folders are made first, so a test can write deep paths such as Help/en/index.html. A
// failed ASSERT here only leaves this helper; the calling test goes on.
void WriteFile(const QString& path, const QByteArray& bytes) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// An unreadable file gives "<missing>", so it can never match expected contents, even empty ones.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST(AppPaths, ProgramSpellingsMapToOneSpellingOnDisk) {
    // The folder is given without a trailing slash; the expected prefix below adds one.
    AppPaths::ScopedAppDir dir(QStringLiteral("/base/qor"));
    struct Case {
        const char* program;
        const char* onDisk;
    };
    // Each case names what the program passes and where it lands on disk. For example,
    // "imagens\\fcaixadeentrada.GIF" becomes "imagens/FCaixadeEntrada.gif", and
    // "..\\Conf\\\\.\\Filter.log" drops the climb, the dot and the doubled separator to give
    // "Conf/Filter.log".
    const Case cases[] = {
        {"conf\\Filter.log", "Conf/Filter.log"},
        {"Conf\\Filter.log", "Conf/Filter.log"},
        {"Conf\\QorContas.ini", "Conf/QorContas.ini"},
        {"conf\\idioma.txt", "Conf/Idioma.txt"},
        {"Conf\\Idioma.txt", "Conf/Idioma.txt"},
        {"Conf\\lista.txt", "Conf/Lista.txt"},
        {"conf\\domain.txt", "Conf/domain.txt"},
        {"attachs\\listavirus.txt", "Attachs/listavirus.txt"},
        {"Attachs\\m.txt", "Attachs/m.txt"},
        {"Attachs\\", "Attachs/"},
        {"IMAGENS\\FCaixadeEntrada.gif", "imagens/FCaixadeEntrada.gif"},
        {"imagens\\fcaixadeentrada.GIF", "imagens/FCaixadeEntrada.gif"},
        {"help\\qor.hlp", "Help/Qor.HLP"},
        {"Conf/Sistema.ini", "Conf/Sistema.ini"},
        // Names outside the table (attachments) keep their case.
        {"Attachs\\Relatório Final.PDF", "Attachs/Relatório Final.PDF"},
        {"Attachs\\3.html", "Attachs/3.html"},
        // The result never leaves AppDir.
        {"Attachs\\..\\..\\etc\\passwd", "Attachs/etc/passwd"},
        {"..\\Conf\\\\.\\Filter.log", "Conf/Filter.log"},
        {"", ""},
    };
    for (const Case& c : cases) {
        // The streamed input names the failing case in the report.
        EXPECT_EQ(AppPaths::DataPath(QString::fromUtf8(c.program)),
                  QStringLiteral("/base/qor/") + QString::fromUtf8(c.onDisk))
            << c.program;
    }
    // Each folder getter ends with a slash, so callers can append a file name directly.
    EXPECT_EQ(AppPaths::ConfDir(), QStringLiteral("/base/qor/Conf/"));
    EXPECT_EQ(AppPaths::AttachsDir(), QStringLiteral("/base/qor/Attachs/"));
    EXPECT_EQ(AppPaths::ImagesDir(), QStringLiteral("/base/qor/imagens/"));
    EXPECT_EQ(AppPaths::HelpDir(), QStringLiteral("/base/qor/Help/"));
}

TEST(AppPaths, AppDirEndsWithSlashAndDefaultsToTheProgramFolder) {
    {
        // Inner scopes take over from outer ones, and a folder given without a slash gains one, as
        // "/c" gives "/c/".
        AppPaths::ScopedAppDir dir(QStringLiteral("/a/b/"));
        EXPECT_EQ(AppPaths::AppDir(), QStringLiteral("/a/b/"));
        AppPaths::ScopedAppDir inner(QStringLiteral("/c"));
        EXPECT_EQ(AppPaths::AppDir(), QStringLiteral("/c/"));
    }
    // With no scoped folder left, AppDir falls back to the program folder override. Clearing the
    // override afterwards keeps it from reaching later tests.
    AppPaths::SetProgramDirOverride(QStringLiteral("/opt/qor"));
    EXPECT_EQ(AppPaths::AppDir(), QStringLiteral("/opt/qor/"));
    AppPaths::SetProgramDirOverride({});
}

TEST(AppPaths, SafeFileNameKeepsOnlyTheLastPart) {
    struct Case {
        const char* from;
        const char* to;
    };
    // Both kinds of separator cut the name to its last part, and the control characters 0x01, 0x1f
    // and 0x7f are dropped. Names made only of dots, spaces or a trailing separator give an empty
    // result.
    const Case cases[] = {
        {"report.doc", "report.doc"},
        {"..\\..\\Windows\\evil.exe", "evil.exe"},
        {"../../etc/passwd", "passwd"},
        {"a\x01\x1f\x7f"
         "b.txt",
         "ab.txt"},
        {"dir/", ""},
        {"..", ""},
        {" . ", ""},
        {"", ""},
        {"Ação.pdf", "Ação.pdf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppPaths::SafeFileName(QString::fromUtf8(c.from)), QString::fromUtf8(c.to))
            << c.from;
}

// Every short path made of dots, separators and letters stays inside AppDir, and every safe
// file name is one plain name.
TEST(AppPaths, NoPathLeavesAppDir) {
    AppPaths::ScopedAppDir dir(QStringLiteral("/base/qor"));
    const QString alphabet = QStringLiteral("./\\a");
    // Four symbols at six positions give total = 4^6 = 4096 paths, every one tried.
    const int length = 6;
    int total = 1;
    for (int i = 0; i < length; ++i)
        total *= alphabet.size();
    for (int n = 0; n < total; ++n) {
        QString path;
        // The loop writes n in base 4, lowest digit first, one symbol per digit. For example, n =
        // 5 gives digits 1, 1, 0, 0, 0, 0, which is "//....".
        for (int rest = n, i = 0; i < length; ++i, rest /= alphabet.size())
            path += alphabet[rest % alphabet.size()];
        const QString mapped = AppPaths::DataPath(path);
        ASSERT_TRUE(mapped.startsWith(QStringLiteral("/base/qor/"))) << path.toStdString();
        // The offset 10 is the length of "/base/qor/"; the parts after it must hold no "..".
        const QStringList parts = mapped.mid(10).split(u'/', Qt::SkipEmptyParts);
        ASSERT_FALSE(parts.contains(QStringLiteral(".."))) << path.toStdString();
        ASSERT_FALSE(mapped.contains(u'\\')) << path.toStdString();
        const QString name = AppPaths::SafeFileName(path);
        ASSERT_FALSE(name.contains(u'/') || name.contains(u'\\') || name == QStringLiteral(".."))
            << path.toStdString();
    }
}

// Gives each test a fresh temporary tree. No copy of the shipped data exists until the test writes
// one.
class AppPathsPrepare : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        m_sources.programDir = m_root.filePath(QStringLiteral("bin"));
        m_sources.userDataDir = m_root.filePath(QStringLiteral("home/.local/share/qor"));
        m_share = m_root.filePath(QStringLiteral("share/qor"));
        // Shipped data is looked for beside the program first, then in the share folder.
        m_sources.shippedDataDirs = {m_sources.programDir, m_share};
        // Only the program folder is made, so a test can check that the user data folder was never
        // created.
        ASSERT_TRUE(QDir().mkpath(m_sources.programDir));
    }
    // Clears the folder PrepareAppDir chose, so one test's choice does not reach the next.
    void TearDown() override { AppPaths::SetAppDir({}); }

    // The mark is written into each file, so a read shows which source a file came from.
    static void writeShippedData(const QString& dir, const QByteArray& mark) {
        WriteFile(dir + QStringLiteral("/Conf/domain.txt"), "domain " + mark);
        WriteFile(dir + QStringLiteral("/imagens/conectando.gif"), "gif " + mark);
        WriteFile(dir + QStringLiteral("/Help/Qor.HLP"), "help " + mark);
        WriteFile(dir + QStringLiteral("/Help/en/index.html"), "index " + mark);
    }

    QTemporaryDir m_root;
    AppPaths::Sources m_sources;
    QString m_share;
};

TEST_F(AppPathsPrepare, WritableProgramFolderWithItsDataIsAppDir) {
    writeShippedData(m_sources.programDir, "beside");
    QString error;
    ASSERT_TRUE(AppPaths::PrepareAppDir(m_sources, &error)) << error.toStdString();
    EXPECT_EQ(AppPaths::AppDir(), m_sources.programDir + QStringLiteral("/"));
    // Conf is narrowed to the owner alone even in the program folder.
    EXPECT_EQ(UnixMode(AppPaths::ConfDir()), 0700);
    EXPECT_FALSE(QFileInfo::exists(m_sources.userDataDir));
}

TEST_F(AppPathsPrepare, InstalledProgramUsesTheSeededUserFolder) {
    // The program folder holds no data (as /usr/bin): AppDir is the user's data folder, seeded
    // from the install's share folder.
    writeShippedData(m_share, "shipped");
    QString error;
    ASSERT_TRUE(AppPaths::PrepareAppDir(m_sources, &error)) << error.toStdString();
    const QString user = m_sources.userDataDir + QStringLiteral("/");
    EXPECT_EQ(AppPaths::AppDir(), user);
    EXPECT_EQ(ReadFile(user + QStringLiteral("Conf/domain.txt")), QByteArray("domain shipped"));
    EXPECT_EQ(ReadFile(user + QStringLiteral("imagens/conectando.gif")), QByteArray("gif shipped"));
    EXPECT_EQ(ReadFile(user + QStringLiteral("Help/en/index.html")), QByteArray("index shipped"));
    EXPECT_EQ(UnixMode(user + QStringLiteral("Conf")), 0700);
}

// The share folder lacks Help/Qor.HLP here, so only files it holds are copied, and files already
// in the user folder keep their contents.
TEST_F(AppPathsPrepare, SeedingNeverOverwritesTheUsersFiles) {
    writeShippedData(m_share, "new");
    const QString user = m_sources.userDataDir + QStringLiteral("/");
    WriteFile(user + QStringLiteral("Conf/domain.txt"), "user's own");
    WriteFile(user + QStringLiteral("Conf/QorContas.ini"), "accounts");
    QFile::remove(m_share + QStringLiteral("/Help/Qor.HLP"));
    ASSERT_TRUE(AppPaths::PrepareAppDir(m_sources));
    EXPECT_EQ(ReadFile(user + QStringLiteral("Conf/domain.txt")), QByteArray("user's own"));
    EXPECT_EQ(ReadFile(user + QStringLiteral("Conf/QorContas.ini")), QByteArray("accounts"));
    EXPECT_EQ(ReadFile(user + QStringLiteral("imagens/conectando.gif")), QByteArray("gif new"));
    EXPECT_FALSE(QFileInfo::exists(user + QStringLiteral("Help/Qor.HLP")));
}

// A program folder that holds the user's data stays the data folder, whether or not it can be
// written: Qor does not start on another folder that looks empty. A folder of the data that
// refuses writes is named with the system's reason, in the stored language.
TEST_F(AppPathsPrepare, AReadOnlyFolderOfTheUsersDataIsReportedNeverExchanged) {
    struct Case {
        // Paths are relative to the program folder. The empty entry makes the folder itself
        // read-only, before Conf inside it.
        QStringList readOnly; // under the program folder, "" for the folder itself
        const char* named;
    };
    const Case cases[] = {
        {{"", "Conf"}, "Conf"},
        {{"Attachs"}, "Attachs"},
    };
    writeShippedData(m_sources.programDir, "beside");
    WriteFile(m_sources.programDir + QStringLiteral("/Conf/Idioma.txt"), "1\r\n");
    WriteFile(m_sources.programDir + QStringLiteral("/Conf/QorContas.ini"), "accounts");
    WriteFile(m_sources.programDir + QStringLiteral("/Attachs/listavirus.txt"), "rules");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        QString error;
        bool prepared = true;
        {
            // The folders are held in list order, the program folder before Conf, and released
            // from the back.
            std::vector<std::unique_ptr<QorTest::ReadOnlyFolder>> readOnly;
            for (const QString& folder : c.readOnly) {
                readOnly.push_back(std::make_unique<QorTest::ReadOnlyFolder>(
                    QDir::cleanPath(m_sources.programDir + u'/' + folder)));
                // Where the folder cannot be made read-only, the case is skipped unless the build
                // requires it.
                if (!readOnly.back()->error().isEmpty())
                    QOR_SKIP_UNLESS_REQUIRED(readOnly.back()->error().toStdString());
            }
            // Called while the folders are still read-only; the flag and message are checked after
            // write access returns.
            prepared = AppPaths::PrepareAppDir(m_sources, &error);
            // Writable again in the reverse order: a folder's mount lies on its parent's.
            while (!readOnly.empty())
                readOnly.pop_back();
        }
        EXPECT_FALSE(prepared);
        // The expected reason depends on who runs the test: root gets a read-only mount (EROFS),
        // anyone else loses the write bit (EACCES).
        const int refusal = geteuid() == 0 ? EROFS : EACCES;
        EXPECT_EQ(error.toStdString(),
                  QStringLiteral("The folder %1 cannot be written (%2). Qor keeps its data there.")
                      .arg(m_sources.programDir + u'/' + QLatin1String(c.named),
                           QString::fromLocal8Bit(std::strerror(refusal)))
                      .toStdString());
        // The program folder stays AppDir after the refusal, and no user folder is created as a
        // replacement.
        EXPECT_EQ(AppPaths::AppDir(), m_sources.programDir + QStringLiteral("/"));
        EXPECT_FALSE(QFileInfo::exists(m_sources.userDataDir));
    }
}

// Installed is where the program is installed from: shipped data under ../share/qor make the
// user's own folder the data folder even where the program's folder could be written and holds
// shipped data of its own.
TEST_F(AppPathsPrepare, AnInstalledProgramIsKnownByItsShareFolder) {
    writeShippedData(m_share, "shipped");
    // Both sources hold data. The share folder's copy must win, as the read through DataPath
    // shows.
    writeShippedData(m_sources.programDir, "beside");
    ASSERT_TRUE(AppPaths::PrepareAppDir(m_sources));
    EXPECT_EQ(AppPaths::AppDir(), m_sources.userDataDir + QStringLiteral("/"));
    EXPECT_EQ(ReadFile(AppPaths::DataPath(u"conf\\domain.txt")), QByteArray("domain shipped"));
}

TEST_F(AppPathsPrepare, ExistingConfFolderIsRestrictedToItsOwner) {
    writeShippedData(m_sources.programDir, "beside");
    // Widens the folder's permissions beyond the owner's, so the test shows that PrepareAppDir
    // narrows them back to 0700.
    ASSERT_TRUE(QFile::setPermissions(m_sources.programDir + QStringLiteral("/Conf"),
                                      QFileDevice::Permissions(0x7775)));
    ASSERT_TRUE(AppPaths::PrepareAppDir(m_sources));
    EXPECT_EQ(UnixMode(AppPaths::ConfDir()), 0700);
    EXPECT_EQ(ReadFile(AppPaths::DataPath(u"conf\\domain.txt")), QByteArray("domain beside"));
}

// The user's data folder made read-only: the start stops and says that the folder cannot be
// written and why, in the language the user chose last.
TEST_F(AppPathsPrepare, ReadOnlyDataFolderIsReportedInTheStoredLanguage) {
    // No shipped data exists in any source, so the user folder is the only candidate.
    const QString conf = m_sources.userDataDir + QStringLiteral("/Conf");
    WriteFile(conf + QStringLiteral("/QorContas.ini"), "accounts");
    // A stored "1" expects the English message and "0" the Portuguese one.
    for (const char* stored : {"0\r\n", "1\r\n"}) {
        SCOPED_TRACE(stored);
        WriteFile(conf + QStringLiteral("/Idioma.txt"), stored);
        QString error;
        bool prepared = true;
        {
            // The whole user data folder is made read-only for the one PrepareAppDir call.
            QorTest::ReadOnlyFolder readOnly(m_sources.userDataDir);
            if (!readOnly.error().isEmpty())
                QOR_SKIP_UNLESS_REQUIRED(readOnly.error().toStdString());
            prepared = AppPaths::PrepareAppDir(m_sources, &error);
        }
        EXPECT_FALSE(prepared);
        const QString expected =
            stored[0] == '1'
                ? QStringLiteral("The folder %1 cannot be written (%2). Qor keeps its data there.")
                : QString::fromUtf8("Não é possível gravar na pasta %1 (%2). O Qor guarda nela os "
                                    "seus dados.");
        // The superuser's folder is a read-only mount; anyone else's loses its write bit.
        const int refusal = geteuid() == 0 ? EROFS : EACCES;
        EXPECT_EQ(error.toStdString(),
                  expected.arg(conf, QString::fromLocal8Bit(std::strerror(refusal))).toStdString());
        // The refusal leaves the user's accounts file untouched.
        EXPECT_EQ(ReadFile(conf + QStringLiteral("/QorContas.ini")), QByteArray("accounts"));
    }
}

// The user's folder that cannot be made is named, with the system's reason.
TEST_F(AppPathsPrepare, UncreatableDataFolderIsReported) {
    // A plain file sits where a parent folder of the user data folder should be, so creating it
    // fails with ENOTDIR. With no stored language, the expected message is the Portuguese one.
    WriteFile(m_root.filePath(QStringLiteral("home")), "a file, not a folder");
    QString error;
    EXPECT_FALSE(AppPaths::PrepareAppDir(m_sources, &error));
    EXPECT_EQ(error.toStdString(),
              QString::fromUtf8(
                  "Não foi possível criar a pasta %1 (%2). O Qor guarda nela os seus dados.")
                  .arg(m_sources.userDataDir, QString::fromLocal8Bit(std::strerror(ENOTDIR)))
                  .toStdString());
}

} // namespace
