/*
 * Tests the settings store: each key becomes an INI file in one folder, and a section becomes a
 * group inside that file. ScopedFolder points the folder elsewhere for its scope. Key names are
 * mapped so every file stays inside the folder, and without an override the folder lies in the
 * user's config folder.
 */
#include "Settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(Settings, KeyIsAnIniFileAndSectionAGroup) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Settings::ScopedFolder folder(dir.path() + QStringLiteral("/qor"));
    {
        auto settings = Settings::SettingsFor(QStringLiteral("Contas"));
        // The scope ends before the file is read, so the values are checked only after this
        // settings object is gone.
        settings->beginGroup(QStringLiteral("ColContas"));
        settings->setValue(QStringLiteral("col0"), 64);
        settings->setValue(QStringLiteral("col1"), 0);
        settings->endGroup();
    }
    const QString file = dir.path() + QStringLiteral("/qor/Contas.ini");
    ASSERT_TRUE(QFile::exists(file));
    QFile ini(file);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("[ColContas]"));

    auto settings = Settings::SettingsFor(QStringLiteral("Contas"));
    EXPECT_EQ(settings->value(QStringLiteral("ColContas/col0"), -1).toInt(), 64);
    EXPECT_EQ(settings->value(QStringLiteral("ColContas/col1"), -1).toInt(), 0);
    // A missing entry gives back the default passed in, -1.
    EXPECT_EQ(settings->value(QStringLiteral("ColContas/col2"), -1).toInt(), -1);
    // Another key is another file.
    EXPECT_FALSE(Settings::SettingsFor(QStringLiteral("QorFiltro"))
                     ->contains(QStringLiteral("ColContas/col0")));
}

TEST(Settings, KeyNamesStayInsideTheFolder) {
    Settings::ScopedFolder folder(QStringLiteral("/base/qor/"));
    // A trailing slash on the folder is dropped.
    EXPECT_EQ(Settings::Folder(), QStringLiteral("/base/qor"));
    EXPECT_EQ(Settings::FileFor(QStringLiteral("QorFiltro")),
              QStringLiteral("/base/qor/QorFiltro.ini"));
    // Backslashes and slashes become underscores, so no key can name a file outside the folder; an
    // empty key becomes a single underscore.
    EXPECT_EQ(Settings::FileFor(QStringLiteral("Software\\Qor")),
              QStringLiteral("/base/qor/Software_Qor.ini"));
    EXPECT_EQ(Settings::FileFor(QStringLiteral("../x")), QStringLiteral("/base/qor/.._x.ini"));
    EXPECT_EQ(Settings::FileFor(QString()), QStringLiteral("/base/qor/_.ini"));
}

TEST(Settings, DefaultsToTheUsersConfigFolder) {
    // The user's config folder is the one XDG_CONFIG_HOME names: this test names its own, and
    // puts back what was there before.
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    const bool wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    const QByteArray before = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    // The path is taken while the variable names the temporary folder, then the old value is put
    // back before checking, so a failed check leaves the environment as it was.
    const QString file = Settings::FileFor(QStringLiteral("Contas"));
    if (wasSet)
        qputenv("XDG_CONFIG_HOME", before);
    else
        qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(file, config.path() + QStringLiteral("/qor/Contas.ini"));
}

} // namespace
