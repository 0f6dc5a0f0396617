// What scripts/run leaves is what the install takes: a fresh build folder in which only the
// program's target was built installs whole (the program, its helper programs, the shipped data,
// the desktop entry and the icons), so that no install stops half-way for a file nobody built.
// The build's graph is under test, not its code: a stand-in compiler and linker write empty
// outputs in seconds where compiling would take minutes.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Finished {
    int exitCode = -1;
    QString output;
};

Finished RunCMake(const QStringList& args) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(QOR_CMAKE_COMMAND), args);
    Finished run;
    if (!process.waitForFinished(240000)) {
        run.output = QStringLiteral("did not end: ") + process.errorString();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromLocal8Bit(process.readAll());
    return run;
}

TEST(FreshBuildInstall, BuildingTheProgramAloneBuildsEverythingTheInstallPuts) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString build = dir.filePath(QStringLiteral("build"));
    const QString prefix = dir.filePath(QStringLiteral("prefix"));
    const QString standIn = QStringLiteral(QOR_STAND_IN_COMPILER);
    // As scripts/run configures, with the stand-ins in place of compiling and linking.
    const Finished configure = RunCMake({
        QStringLiteral("-S"),
        qEnvironmentVariable("QOR_SOURCE_DIR"),
        QStringLiteral("-B"),
        build,
        QStringLiteral("-G"),
        QStringLiteral(QOR_CMAKE_GENERATOR),
        QStringLiteral("-DCMAKE_BUILD_TYPE=Release"),
        QStringLiteral("-DQOR_TESTS=OFF"),
        QStringLiteral("-DQOR_BENCH=OFF"),
        QStringLiteral("-DCMAKE_CXX_COMPILER_LAUNCHER=") + standIn,
        QStringLiteral("-DCMAKE_C_COMPILER_LAUNCHER=") + standIn,
        QStringLiteral("-DCMAKE_CXX_LINKER_LAUNCHER=") + standIn,
    });
    ASSERT_EQ(configure.exitCode, 0) << configure.output.toStdString();
    const Finished built = RunCMake({"--build", build, "--target", "qor"});
    ASSERT_EQ(built.exitCode, 0) << built.output.toStdString();

    const Finished install = RunCMake({"--install", build, "--prefix", prefix});
    ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
    for (const char* file :
         {"bin/qor", "bin/qor-xls-reader", "share/qor/Conf/domain.txt",
          "share/qor/imagens/conectando.gif", "share/applications/org.qormail.qor.desktop",
          "share/metainfo/org.qormail.qor.metainfo.xml",
          "share/icons/hicolor/48x48/apps/org.qormail.qor.png"})
        EXPECT_TRUE(QFileInfo::exists(prefix + u'/' + QLatin1String(file))) << file;
}

} // namespace
