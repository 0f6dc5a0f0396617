// The program folder AppDir and every data path built on it.
//
// The program names its files the Windows way ("conf\Filter.log", "Conf\QorContas.ini",
// "attachs\listavirus.txt"), with "\" and with the letter case varying from place to place.
// Linux file names are case-sensitive, so one table gives each folder and each known data file
// one spelling on disk, and DataPath() maps every spelling the program uses to it.
//
// An installed program (bin/qor with its shipped data in share/qor beside bin) keeps each user's
// data in the per-user data folder ($XDG_DATA_HOME/qor), which is seeded from the shipped data
// on start without ever overwriting a file the user already has. Otherwise AppDir is the
// program's own folder when it holds the shipped data (a build tree, an unpacked copy), whether
// or not it can be written: a data folder that refuses writes is reported at start, never
// exchanged for another. AppDir always ends with "/".
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace AppPaths {

// The folders under AppDir, as spelled on disk.
inline constexpr char16_t Conf[] = u"Conf";
inline constexpr char16_t Attachs[] = u"Attachs";
inline constexpr char16_t Images[] = u"imagens";
inline constexpr char16_t Help[] = u"Help";

// The program folder with its trailing "/". Before PrepareAppDir() (and in tests that set
// nothing) it is the program's own folder.
QString AppDir();
// Sets AppDir (a "/" is added when missing); an empty text goes back to the program folder.
void SetAppDir(const QString& dir);

// AppDir + the canonical spelling of a path the program names with "\" or "/", in any letter
// case: "conf\idioma.txt" -> AppDir + "Conf/Idioma.txt". Names that are not in the table
// (attachment names) keep their case. Empty, "." and ".." parts are dropped, so the result
// never leaves AppDir.
QString DataPath(QStringView programPath);
// The same mapping without AppDir: "attachs\listavirus.txt" -> "Attachs/listavirus.txt".
QString CanonicalRelativePath(QStringView programPath);

// Named folders, each with its trailing "/".
QString ConfDir();
QString AttachsDir();
QString ImagesDir();
QString HelpDir();

// A name from outside (an attachment's file name in a message) reduced to one safe file name:
// its last part after "/" or "\", without control characters; "" when nothing usable is left.
QString SafeFileName(QStringView name);

// Where AppDir may come from.
struct Sources {
    QString programDir;          // the folder of the program file
    QString userDataDir;         // the per-user data folder
    QStringList shippedDataDirs; // folders that may hold the shipped Conf, imagens, Help
};

// Tests replace the program folder that DefaultSources() reports (empty restores it).
void SetProgramDirOverride(const QString& dir);
// The program folder (or its override), the user's data folder and the install's share
// folders.
Sources DefaultSources();

// Why a small file cannot be written in the folder, in the system's words ("Read-only file
// system", "No space left on device"); empty when one can (tried and removed again).
QString WhyNotWritable(const QString& dir);

// Copies the shipped data (Conf/domain.txt, imagens, Help) from one AppDir-like folder to
// another, creating folders as needed and skipping every file that already exists there.
bool SeedShippedData(const QString& fromDir, const QString& toDir, QString* error = nullptr);

// Chooses AppDir from the sources, seeds it when it is the user's data folder, sets it and
// makes the Conf folder. False with a reason, in the language stored under AppDir, when a folder
// of the data (the user's data folder, Conf, Attachs) cannot be made or written: the reason
// names the folder and gives the system's words.
bool PrepareAppDir(const Sources& sources, QString* error = nullptr);
bool PrepareAppDir(QString* error = nullptr);

// Creates AppDir + "Conf" when missing, checks that it can be written and restricts it to its
// owner (0700): it holds the account passwords. The reason is in the stored language.
bool MakeConfDir(QString* error = nullptr);

// Sets AppDir for the life of the object and restores the previous one afterwards (tests).
class ScopedAppDir {
public:
    explicit ScopedAppDir(const QString& dir);
    ~ScopedAppDir();
    ScopedAppDir(const ScopedAppDir&) = delete;
    ScopedAppDir& operator=(const ScopedAppDir&) = delete;

private:
    QString m_previous;
};

} // namespace AppPaths
