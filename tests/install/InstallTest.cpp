// Installs Qor as a user's desktop would have it (cmake --install into a prefix of the test's
// own), checks the desktop entry and the metainfo with the desktop's validators, and starts the
// installed program once: it must find its shipped data under the prefix and write the user's
// data under ~/.local/share/qor, never beside the program.
#include "Peers.h"
#include "Wait.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kId = QStringLiteral("org.qormail.qor");

struct Finished {
    int exitCode = -1;
    QString output;
};

Finished RunProgram(const QString& program, const QStringList& args) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    Finished run;
    if (!process.waitForFinished(120000)) {
        run.output = QStringLiteral("did not end: ") + process.errorString();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromLocal8Bit(process.readAll());
    return run;
}

class DesktopInstall : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        const Finished install =
            RunProgram(QStringLiteral(QOR_CMAKE_COMMAND),
                       {"--install", qEnvironmentVariable("QOR_BINARY_DIR"), "--prefix", prefix()});
        ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
    }
    QString prefix() const { return m_dir.filePath(QStringLiteral("prefix")); }
    QString home() const { return m_dir.filePath(QStringLiteral("home")); }
    QString installed(const QString& relative) const { return prefix() + u'/' + relative; }

    QTemporaryDir m_dir;
};

TEST_F(DesktopInstall, PutsEachFileInItsPlace) {
    EXPECT_TRUE(QFileInfo(installed("bin/qor")).isExecutable());
    // The reader of old workbooks runs beside the program, which looks for it there.
    EXPECT_TRUE(QFileInfo(installed("bin/qor-xls-reader")).isExecutable());
    for (const char* size : {"16", "22", "24", "32", "48", "64", "128", "256"}) {
        const QString icon =
            installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/").arg(size) + kId + ".png");
        EXPECT_TRUE(QFileInfo::exists(icon)) << icon.toStdString();
    }
    // The shipped data: every file there, none writable but by its owner's choice.
    const QString shipped = installed("share/qor");
    for (const char* file : {"Conf/domain.txt", "imagens/conectando.gif", "Help/pt", "Help/en"})
        EXPECT_TRUE(QFileInfo::exists(shipped + u'/' + file)) << file;
    QDirIterator files(shipped, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QFileInfo file(files.next());
        EXPECT_FALSE(file.permissions() &
                     (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther))
            << file.filePath().toStdString();
    }
}

TEST_F(DesktopInstall, EntryAndMetainfoPassTheValidators) {
    const QString entry = installed("share/applications/" + kId + ".desktop");
    const QString metainfo = installed("share/metainfo/" + kId + ".metainfo.xml");
    const QString desktopValidator =
        QorTest::FindPeerProgram(QStringLiteral("desktop-file-validate"));
    const QString appstream = QorTest::FindPeerProgram(QStringLiteral("appstreamcli"));
    if (desktopValidator.isEmpty() || appstream.isEmpty())
        QOR_SKIP_UNLESS_REQUIRED(
            "desktop-file-validate or appstreamcli is missing (desktop-file-utils, appstream)");
    const Finished desktop = RunProgram(desktopValidator, {entry});
    EXPECT_EQ(desktop.exitCode, 0) << desktop.output.toStdString();
    EXPECT_TRUE(desktop.output.trimmed().isEmpty()) << desktop.output.toStdString();
    const Finished appdata =
        RunProgram(appstream, {"validate", "--no-net", "--pedantic", "--no-color", metainfo});
    EXPECT_EQ(appdata.exitCode, 0) << appdata.output.toStdString();
    EXPECT_FALSE(appdata.output.contains(QStringLiteral("pedantic:")))
        << appdata.output.toStdString();
}

TEST_F(DesktopInstall, TheInstalledProgramFindsItsDataAndWritesTheUsersInTheirHome) {
    QProcess qor;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home());
    env.remove(QStringLiteral("XDG_DATA_HOME"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home() + QStringLiteral("/.config"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    qor.setProcessEnvironment(env);
    qor.setProcessChannelMode(QProcess::MergedChannels);
    qor.start(installed("bin/qor"), {});
    ASSERT_TRUE(qor.waitForStarted());
    const QString data = home() + QStringLiteral("/.local/share/qor");
    // The main window is up once it has written the language it shows.
    const bool up = QorTest::PollUntil(
        [&] {
            return QFileInfo::exists(data + QStringLiteral("/Conf/Idioma.txt")) ||
                   qor.state() == QProcess::NotRunning;
        },
        60000);
    const QString output = QString::fromLocal8Bit(qor.readAll());
    ASSERT_TRUE(up) << output.toStdString();
    ASSERT_EQ(qor.state(), QProcess::Running) << output.toStdString();
    qor.kill();
    qor.waitForFinished();
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("/Conf/domain.txt")));
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("/imagens/conectando.gif")));
    EXPECT_TRUE(QFileInfo(data + QStringLiteral("/Attachs")).isDir());
    // Nothing was written beside the program or into its shipped data.
    EXPECT_EQ(QDir(installed("bin")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("qor"), QStringLiteral("qor-xls-reader")}));
    EXPECT_FALSE(QFileInfo::exists(installed("share/qor/Conf/Idioma.txt")));
    EXPECT_FALSE(QFileInfo::exists(installed("share/qor/Attachs")));
}

} // namespace
