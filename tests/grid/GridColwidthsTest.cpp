// Column widths kept between runs, per grid and by real column.
#include "ColumnWidthStore.h"
#include "ExtGridData.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class ColumnWidths : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit());
    }
    static void configure(ExtGridData& g, int cols) {
        g.SetColCount(cols);
        g.ColumnSize.Save = true;
        g.ColumnSize.Key = QStringLiteral("Contas");
        g.ColumnSize.Section = QStringLiteral("ColContas");
    }
    QTemporaryDir m_dir;
};

TEST_F(ColumnWidths, SavedByRealColumnIncludingHiddenOnes) {
    {
        ExtGridData g;
        configure(g, 12);
        for (int c = 0; c < 12; ++c)
            g.SetColWidths(c, 50 + c);
        g.HideColumns(8, 10);
        ColumnWidthStore::Save(g, QStringLiteral("AdvContas"));
        const QString path = ColumnWidthStore::FilePath(g);
        EXPECT_TRUE(path.startsWith(m_dir.path()));
        QSettings s(path, QSettings::IniFormat);
        EXPECT_EQ(s.value("ColContas.AdvContas/col9").toInt(), 59);
        EXPECT_EQ(s.value("ColContas.AdvContas/col11").toInt(), 61);
    }
    // Next run: loaded at creation, before the columns are hidden again; no drift.
    for (int run = 0; run < 2; ++run) {
        ExtGridData g;
        configure(g, 12);
        ColumnWidthStore::Load(g, QStringLiteral("AdvContas"));
        for (int c = 0; c < 12; ++c)
            EXPECT_EQ(g.ColWidths(c), 50 + c) << c;
        g.HideColumns(8, 10);
        EXPECT_EQ(g.ColWidths(8), 61);
        ColumnWidthStore::Save(g, QStringLiteral("AdvContas"));
    }
}

TEST_F(ColumnWidths, GridsSharingAKeyKeepTheirOwnSections) {
    ExtGridData inbox, accounts;
    configure(inbox, 3);
    configure(accounts, 3);
    inbox.SetColWidths(1, 200);
    accounts.SetColWidths(1, 30);
    ColumnWidthStore::Save(inbox, QStringLiteral("Adv"));
    ColumnWidthStore::Save(accounts, QStringLiteral("AdvContas"));
    ExtGridData again;
    configure(again, 3);
    ColumnWidthStore::Load(again, QStringLiteral("Adv"));
    EXPECT_EQ(again.ColWidths(1), 200);
}

TEST_F(ColumnWidths, BadOrMissingValuesKeepTheDesignedWidths) {
    ExtGridData g;
    configure(g, 4);
    g.ColumnSize.Location = clInifile;
    g.ColumnSize.Key = QDir(m_dir.path()).filePath("widths.ini");
    {
        QSettings s(g.ColumnSize.Key, QSettings::IniFormat);
        s.setValue("ColContas/col0", -1);
        s.setValue("ColContas/col1", 0);
        s.setValue("ColContas/col2", "wide");
        s.setValue("ColContas/col3", 99999999);
    }
    ColumnWidthStore::Load(g);
    EXPECT_EQ(g.ColWidths(0), 64);
    EXPECT_EQ(g.ColWidths(1), 64); // a column of no width could not be found again
    EXPECT_EQ(g.ColWidths(2), 64);
    EXPECT_EQ(g.ColWidths(3), 64);
    // Nor is a width past the widest the caller allows (the screen's) taken.
    {
        QSettings s(g.ColumnSize.Key, QSettings::IniFormat);
        s.setValue("ColContas/col2", 101);
        s.setValue("ColContas/col3", 100);
    }
    ColumnWidthStore::Load(g, {}, 100);
    EXPECT_EQ(g.ColWidths(2), 64);
    EXPECT_EQ(g.ColWidths(3), 100);
    // Nothing happens without Save, Key or Section.
    g.ColumnSize.Section.clear();
    g.SetColWidths(0, 10);
    ColumnWidthStore::Save(g);
    EXPECT_TRUE(ColumnWidthStore::FilePath(g).isEmpty());
}

// A widths file is read as text: a serialized value (which Qt's own INI reading would turn into
// an object, allocating whatever size it names) is a word like any other, and the widths beside
// it still load and save.
TEST_F(ColumnWidths, SerializedValuesAreReadAsText) {
    ExtGridData g;
    configure(g, 2);
    g.ColumnSize.Location = clInifile;
    g.ColumnSize.Key = QDir(m_dir.path()).filePath("widths.ini");
    {
        QFile file(g.ColumnSize.Key);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Read as Qt reads its INI files, this value asks for about 13 GB.
        file.write("[Geral]\ncol3=@Variant(\\0\\0\\0Geral]\x13"
                   "col3=@Variant(\\0\\0\\A|x*2\\0\\5)\n"
                   "[ColContas]\r\ncol0=120\r\ncol1=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x1)\r\n");
    }
    ColumnWidthStore::Load(g);
    EXPECT_EQ(g.ColWidths(0), 120);
    EXPECT_EQ(g.ColWidths(1), 64);
    g.SetColWidths(1, 77);
    ColumnWidthStore::Save(g);
    ExtGridData again;
    configure(again, 2);
    again.ColumnSize = g.ColumnSize;
    ColumnWidthStore::Load(again);
    EXPECT_EQ(again.ColWidths(0), 120);
    EXPECT_EQ(again.ColWidths(1), 77);
}

// The widths file lies among the data files, which only their owner reads: it is written 0600
// whatever the umask, a new file as well as one an earlier run left readable to others, and so
// is the file that widths of earlier runs move into.
TEST_F(ColumnWidths, TheWidthsFileIsTheOwnersAlone) {
    const auto modeOf = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : ~0u;
    };
    const mode_t umask = ::umask(022);
    const QString store = QDir(m_dir.path()).filePath("data/Conf/Colunas.ini");
    ColumnWidthStore::SetRegistryFile(store);
    {
        QSettings earlier(QDir(m_dir.path()).filePath("Qor/Contas.ini"), QSettings::IniFormat);
        earlier.setValue("ColContas.Adv/col1", 90);
    }
    EXPECT_EQ(ColumnWidthStore::AdoptConfigFolderWidths({QStringLiteral("Contas")}), 1);
    EXPECT_EQ(modeOf(store), 0600u);
    ASSERT_TRUE(QFile::remove(store));
    ExtGridData g;
    configure(g, 3);
    ColumnWidthStore::Save(g, QStringLiteral("Adv"));
    EXPECT_EQ(modeOf(store), 0600u);
    ASSERT_TRUE(QFile::setPermissions(store, QFileDevice::Permissions(0x6644)));
    ColumnWidthStore::Save(g, QStringLiteral("Adv"));
    EXPECT_EQ(modeOf(store), 0600u);
    ColumnWidthStore::SetRegistryFile({});
    ::umask(umask);
}

} // namespace
