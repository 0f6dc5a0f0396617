// The copies of attachments and HTML bodies under Attachs: one folder per message that Qor made
// and empties at each check, private to the user, never reached through a planted link, and one
// file per part however the parts are named.
#include "ClassifyTestSupport.h"

#include <QFileInfo>

#include <sys/stat.h>

namespace {

QByteArray MessageWithParts(const QByteArray& parts) {
    return "From: x@example.org\r\nTo: me@acct.example\r\nSubject: files\r\n"
           "Content-Type: multipart/mixed; boundary=\"z\"\r\n\r\n" +
           parts + "--z--\r\n";
}

QByteArray Attachment(const QByteArray& name, const QByteArray& content) {
    return "--z\r\nContent-Type: application/octet-stream\r\n"
           "Content-Disposition: attachment; filename=\"" +
           name + "\"\r\n\r\n" + content + "\r\n";
}

QByteArray HtmlText(const QByteArray& html) {
    return "--z\r\nContent-Type: text/html\r\n\r\n" + html + "\r\n";
}

mode_t ModeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode & 07777;
}

QByteArray Contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST_F(ClassifyFixture, EachCheckEmptiesOnlyTheMessageFoldersQorMade) {
    read(MessageWithParts(Attachment("old.txt", "old")));
    read(MessageWithParts(Attachment("other.txt", "other")));
    ASSERT_TRUE(QFileInfo::exists(attachs + "/1/old.txt"));
    // A folder the user put into a message folder keeps that folder, marked as Qor's.
    ASSERT_TRUE(QDir(attachs).mkpath("2/kept"));
    // What the user keeps beside them, a numbered folder of the user's own among them.
    QDir(attachs).mkpath("2024");
    QDir(attachs).mkpath("notes");
    for (const char* path : {"/2024/keep.txt", "/notes/keep.txt", "/vedomain.txt"}) {
        QFile f(attachs + path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("mine");
    }

    state.resetForCheck();
    classifier->clearAttachmentFolders();
    EXPECT_EQ(FilesUnder(attachs),
              (QStringList{"2024/keep.txt", "notes/keep.txt", "vedomain.txt"}));
    // A message folder left empty goes, so that the folders of earlier checks do not pile up.
    EXPECT_EQ(QDir(attachs)
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                  .join(u' ')
                  .toStdString(),
              "2 2024 notes vedomain.txt");
    EXPECT_TRUE(QFileInfo(attachs + "/2/.qor-message").isFile());

    // The next check's first message gets its own files only.
    const int row = read(MessageWithParts(Attachment("new.txt", "new")));
    EXPECT_EQ(row, 1);
    EXPECT_EQ(FilesUnder(attachs + "/1"), QStringList{"new.txt"});
    EXPECT_EQ(ModeOf(attachs + "/1"), 0700u);
    EXPECT_EQ(ModeOf(attachs + "/1/new.txt"), 0600u);
}

TEST_F(ClassifyFixture, AMessageFolderIsPrivateAndMarkedWhateverTheUmask) {
    // A umask may cut the owner's own bits of a folder made: it is set back to 0700, while a
    // file keeps what the umask leaves of 0600.
    struct Case {
        mode_t umask, fileMode;
    };
    int message = 0;
    for (const Case c : {Case{0, 0600}, Case{022, 0600}, Case{0277, 0400}}) {
        const mode_t before = ::umask(c.umask);
        const int row = read(MessageWithParts(Attachment("a.txt", "data")));
        ::umask(before);
        const QString folder = attachs + "/" + QString::number(row);
        SCOPED_TRACE(c.umask);
        EXPECT_EQ(row, ++message);
        EXPECT_EQ(ModeOf(folder), 0700u);
        struct stat marker {};
        ASSERT_EQ(::lstat(QFile::encodeName(folder + "/.qor-message").constData(), &marker), 0);
        EXPECT_TRUE(S_ISREG(marker.st_mode));
        EXPECT_EQ(marker.st_size, 0);
        EXPECT_EQ(marker.st_mode & 07777, c.fileMode);
        EXPECT_EQ(ModeOf(folder + "/a.txt"), c.fileMode);
        EXPECT_EQ(Contents(folder + "/a.txt"), "data");
        EXPECT_TRUE(ReasonsOf(state, row).empty());
    }
}

TEST_F(ClassifyFixture, ALinkPlantedAsAMessageFolderIsNotFollowed) {
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), attachs + "/1"));
    ASSERT_TRUE(QDir().mkpath(attachs + "/2")); // a folder Qor did not make
    const int first = read(MessageWithParts(Attachment("a.txt", "one")));
    const int second = read(MessageWithParts(Attachment("b.txt", "two")));
    classifier->clearAttachmentFolders();
    EXPECT_TRUE(FilesUnder(elsewhere.path()).isEmpty());
    EXPECT_TRUE(FilesUnder(attachs + "/2").isEmpty());
    EXPECT_EQ(ReasonsOf(state, first),
              (std::vector<SeenReason>{{"Anexo não gravado: a.txt", "Anexo", 20}}));
    EXPECT_EQ(ReasonsOf(state, second),
              (std::vector<SeenReason>{{"Anexo não gravado: b.txt", "Anexo", 20}}));
    EXPECT_TRUE(QFileInfo(attachs + "/1").isSymLink());
}

TEST_F(ClassifyFixture, PartsOfOneNameKeepAFileEach) {
    // The HTML body's copy keeps its name even when an attachment claims it first.
    const int row =
        read(MessageWithParts(Attachment("1.html", "<html>fake</html>") +
                              Attachment("a.txt", "first") + Attachment("A.txt", "second") +
                              Attachment("a.txt", "third") + HtmlText("<html>body</html>") +
                              Attachment("x\xe2\x80\xae"
                                         "txt.exe",
                                         "MZ")));
    EXPECT_EQ(Contents(attachs + "/1/1.html"), "<html>body</html>");
    EXPECT_EQ(Contents(attachs + "/1/1 (2).html"), "<html>fake</html>");
    EXPECT_EQ(Contents(attachs + "/1/a.txt"), "first");
    EXPECT_EQ(Contents(attachs + "/1/A (2).txt"), "second");
    EXPECT_EQ(Contents(attachs + "/1/a (3).txt"), "third");
    EXPECT_EQ(Contents(attachs + "/1/xtxt.exe"), "MZ");
    QStringList listed;
    for (int col = 0; col < 6; ++col)
        listed.append(state.AdvAnexos.Cells(col, row));
    EXPECT_EQ(listed, (QStringList{"1/1 (2).html", "1/a.txt", "1/A (2).txt", "1/a (3).txt",
                                   "1/1.html", "1/xtxt.exe"}));
    EXPECT_TRUE(ReasonsOf(state, row).empty());
}

TEST_F(ClassifyFixture, ABodyReadAgainReplacesTheFilesOfItsMessage) {
    const QByteArray raw = MessageWithParts(Attachment("a.txt", "one"));
    const int row = read(raw);
    const MailMessage message = MailMessage::parse(raw);
    classifier->SaveAttachments(row, row, message, true);
    EXPECT_EQ(FilesUnder(attachs), QStringList{"1/a.txt"});
    EXPECT_EQ(state.AdvAnexos.Cells(0, row), "1/a.txt");
}

} // namespace
