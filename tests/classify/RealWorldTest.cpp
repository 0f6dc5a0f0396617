// Messages written by others, as Debian ships them (Python's email tests, a MIME library's
// malformed samples, an anti-virus test mailbox), read into the inbox with every rule on:
// nothing may crash or hang, and every message gets its row.
#include "ClassifyTestSupport.h"
#include "Peers.h"

#include <QDirIterator>
#include <QElapsedTimer>

namespace {

// Folders searched for sample messages. A folder that is not installed yields no files.
const char* const kShippedFolders[] = {
    "/usr/lib/python3.11/test/test_email/data",
    "/usr/share/gocode/src/github.com/jhillyerd/enmime/testdata",
    "/usr/share/clamav-testfiles",
};

// Collects every file under each folder, recursively, and sorts the combined list so every run
// reads the files in the same order.
QStringList ShippedMessages() {
    QStringList files;
    for (const char* folder : kShippedFolders) {
        QDirIterator it(QString::fromUtf8(folder), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
    }
    files.sort();
    return files;
}

// Every switch, all three lists and 30 rules are turned on, so as many checks as possible run on
// each message. The rules cover fields 0 to 5 with conditions 0, 1, 2, 3 and 5, all with the
// content "e".
TEST_F(ClassifyFixture, ShippedMessagesClassifyWithoutHarm) {
    const QStringList files = ShippedMessages();
    // With no samples installed, the outcome is left to QOR_SKIP_UNLESS_REQUIRED, which is given
    // the packages that would provide them.
    if (files.isEmpty())
        QOR_SKIP_UNLESS_REQUIRED("no Debian-shipped messages installed (libpython3.11-testsuite, "
                                 "golang-github-jhillyerd-enmime-dev, clamav-testfiles)");
    state.Switches = AllSystemSwitches(true);
    state.MyList.assign({QStringLiteral("barry@python.org")});
    state.NationalList.assign({QStringLiteral("bperson@dom.ain")});
    state.Favourites.assign({QStringLiteral("A= test")});
    for (int field = 0; field <= 5; ++field)
        for (int condition : {0, 1, 2, 3, 5})
            addRule(field, condition, QStringLiteral("e"));

    // The timer is restarted for each message, so worstMs and worst keep the longest single read
    // and the path of its file.
    QElapsedTimer slowest;
    qint64 worstMs = 0;
    QString worst;
    for (const QString& path : files) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray raw = f.readAll();
        slowest.start();
        // Files over 50000 bytes are read the way a header-only fetch would be, with whole set to
        // false, while their full size is still passed. For example, a 60000-byte file reports
        // 60000 but only its header is read.
        const int row = read(raw, raw.size(), raw.size() <= 50000);
        // Body rules run for just this message's row, from row to row.
        classifier->ApplyBodyRules(row, row);
        if (slowest.elapsed() > worstMs) {
            worstMs = slowest.elapsed();
            worst = path;
        }
        // Each message's index cell must equal its row. HeaderTexts must hold row + 1 entries,
        // which means exactly one was added per message.
        EXPECT_EQ(state.Adv.CellAsInteger(MessageRow::MessageIndex, row), row);
        EXPECT_EQ(state.HeaderTexts.size(), row + 1);
    }
    // resetForCheck leaves the message grid with 2 rows and each read adds one. Three files, for
    // example, must give 5 rows.
    EXPECT_EQ(state.Adv.RowCount(), files.size() + 2);
    // Everything written stays inside Attachs.
    for (const QString& file : FilesUnder(tmp.path()))
        EXPECT_TRUE(file.startsWith(u"Attachs/")) << file.toStdString();
    // Prints the number of messages and the slowest one, so a slow sample can be found in the test
    // log.
    std::printf("%lld messages; slowest %lld ms: %s\n", static_cast<long long>(files.size()),
                static_cast<long long>(worstMs), qPrintable(worst));
}

// Reads every sample twice, once leaving all work to AddMessageToInbox and once handing it a
// ReadAhead result. It then requires the same reasons, kept texts, message cells and attachment
// cells from both passes.
TEST_F(ClassifyFixture, ShippedMessagesAreClassifiedAlikeWhenReadAhead) {
    const QStringList files = ShippedMessages();
    if (files.isEmpty())
        QOR_SKIP_UNLESS_REQUIRED("no Debian-shipped messages installed (libpython3.11-testsuite, "
                                 "golang-github-jhillyerd-enmime-dev, clamav-testfiles)");
    // Contents that some of these messages hold in their subject, sender, header, body or text
    // parts, in every test and letter case, plus ones none holds.
    const QString contents[] = {
        QStringLiteral("content-type"), QStringLiteral("MIME"),     QStringLiteral("Received: "),
        QStringLiteral("<html"),        QStringLiteral("=?"),       QStringLiteral("e"),
        QStringLiteral("\n"),           QStringLiteral("zzq-none"), QStringLiteral("Ä"),
        QStringLiteral("--"),           QStringLiteral(".com"),     QStringLiteral("python.org")};
    // 5 fields, 4 conditions and 12 contents give 240 rules, added once before both passes.
    for (int field :
         {FilterRule::FieldSubject, FilterRule::FieldSender, FilterRule::FieldSenderDomain,
          FilterRule::FieldHeader, FilterRule::FieldBody})
        for (int condition = 0; condition <= 3; ++condition)
            for (const QString& content : contents)
                addRule(field, condition, content);

    // What the window's thread makes of each message, with and without a reading thread's
    // work: the reasons, the texts kept, every cell of the row and the attachment row.
    struct Seen {
        std::vector<SeenReason> reasons;
        QString header, body;
        QStringList cells, attachments;
    };
    // Clearing the attachment folders and resetting the state first makes both passes start from
    // the same rows and the same empty folder.
    const auto readAll = [&](bool ahead) {
        classifier->clearAttachmentFolders();
        state.resetForCheck();
        std::vector<Seen> seen;
        for (const QString& path : files) {
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
            const QByteArray raw = f.readAll();
            const bool whole = raw.size() <= 50000;
            const MailMessage message =
                MailMessage::parse(whole ? QByteArrayView(raw) : HeaderPartOf(raw));
            // The read-ahead is computed in both passes from the classifier's rule snapshot but is
            // passed on only when ahead is true. The passes therefore differ only in whether
            // AddMessageToInbox uses it.
            const MessageReadAhead readAhead =
                ReadAhead(message, whole, classifier->ruleSnapshot());
            const int row =
                AddMessageToInbox(state, *classifier, message, raw.size(), state.Adv.RowCount() - 1,
                                  InboxAccount(), whole, ahead ? &readAhead : nullptr);
            Seen one{
                ReasonsOf(state, row), state.HeaderTexts.at(row), state.BodyTexts.at(row), {}, {}};
            for (int col = 0; col < state.Adv.ColCount(); ++col)
                one.cells.append(state.Adv.Cells(col, row));
            // The attachment row compared is the second-last one, for example row 3 when the
            // attachment grid has 5 rows.
            const int attachmentRow = state.AdvAnexos.RowCount() - 2;
            for (int col = 0; col < state.AdvAnexos.ColCount(); ++col)
                one.attachments.append(state.AdvAnexos.Cells(col, attachmentRow));
            seen.push_back(std::move(one));
        }
        return seen;
    };
    const auto readHere = readAll(false);
    const auto readAhead = readAll(true);
    // The passes must see the same number of messages before they are compared index by index.
    ASSERT_EQ(readAhead.size(), readHere.size());
    size_t withReasons = 0, withHtml = 0;
    for (size_t i = 0; i < readHere.size(); ++i) {
        const std::string file = files[qsizetype(i)].toStdString();
        EXPECT_EQ(readAhead[i].reasons, readHere[i].reasons) << file;
        EXPECT_EQ(readAhead[i].header, readHere[i].header) << file;
        EXPECT_EQ(readAhead[i].body, readHere[i].body) << file;
        EXPECT_EQ(readAhead[i].cells, readHere[i].cells) << file;
        EXPECT_EQ(readAhead[i].attachments, readHere[i].attachments) << file;
        // A message counts toward withReasons if it has at least one reason, and toward withHtml
        // if any of its attachment cells contains ".html".
        withReasons += !readHere[i].reasons.empty();
        withHtml += readHere[i].attachments.join(QString()).contains(u".html");
    }
    // Integer division sets the bar. With 101 messages, 101 / 2 is 50, so at least 51 must have a
    // reason.
    EXPECT_GT(withReasons, readHere.size() / 2); // the rules did meet most messages
    EXPECT_GT(withHtml, 0u);                     // and HTML copies were made
}

} // namespace
