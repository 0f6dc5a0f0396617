#include "AppPaths.h"

#include "Language.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <array>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace AppPaths {
namespace {

// One spelling on disk for every folder and known data file; lookups ignore letter case.
struct KnownFolder {
    QStringView folder;
    QList<QStringView> files;
};

const std::array<KnownFolder, 4>& KnownFolders() {
    static const std::array<KnownFolder, 4> table = {{
        {Conf,
         {u"QorContas.ini", u"QorFiltro.ini", u"QorMinhaLst.ini", u"Lista.txt", u"QorFavoritos.ini",
          u"Filter.log", u"Idioma.txt", u"Sistema.ini", u"domain.txt", u"ZereZozivo.xls",
          u"ZereZozivo.htm"}},
        {Attachs, {u"listavirus.txt", u"m.txt", u"vedomain.txt"}},
        {Images, {u"conectando.gif",       u"lendomens.gif",          u"excluindo.gif",
                  u"lendocabecalho.gif",   u"FCaixadeEntrada.gif",    u"Fcontasdocorreio.gif",
                  u"FFiltros.gif",         u"FMensagensapagadas.gif", u"FListaNegra.gif",
                  u"Fvirus.gif",           u"Favoritos.gif",          u"connecting.gif",
                  u"readingbody.gif",      u"deletingmessages.gif",   u"readingheader.gif",
                  u"Finbox.gif",           u"Fmailaccounting.gif",    u"FFilters.gif",
                  u"Fdeletedmessages.gif", u"FBlacklist.gif",         u"FFavorite.gif"}},
        {Help, {u"Qor.HLP", u"RuvudeZodo.HLP"}},
    }};
    return table;
}

QString& ExplicitAppDir() {
    static QString dir;
    return dir;
}

QString& ProgramDirOverride() {
    static QString dir;
    return dir;
}

QString WithSlash(const QString& dir) {
    return dir.endsWith(u'/') ? dir : dir + u'/';
}

QString ProgramDir() {
    if (!ProgramDirOverride().isEmpty())
        return ProgramDirOverride();
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                        : QDir::currentPath();
}

// The shipped data that an installed program copies into the user's data folder.
const std::array<QStringView, 3> kShippedFolders = {Conf, Images, Help};

// Where an install puts the shipped data, relative to the program: bin/qor and share/qor.
QString InstalledDataDir(const QString& programDir) {
    return QDir::cleanPath(programDir + QStringLiteral("/../share/qor"));
}

bool HoldsShippedData(const QString& dir) {
    for (QStringView folder : kShippedFolders) {
        if (QFileInfo(QDir(dir).filePath(folder.toString())).isDir())
            return true;
    }
    return false;
}

bool CopyMissingFile(const QString& from, const QString& to, QString* error) {
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink())
        return true;
    if (!QDir().mkpath(QFileInfo(to).path()) || !QFile::copy(from, to)) {
        if (error)
            *error = QStringLiteral("cannot copy %1 to %2").arg(from, to);
        return false;
    }
    // The copy keeps the shipped file's mode, which may be read-only in an install.
    QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::WriteOwner);
    return true;
}

} // namespace

QString AppDir() {
    if (!ExplicitAppDir().isEmpty())
        return ExplicitAppDir();
    return WithSlash(ProgramDir());
}

void SetAppDir(const QString& dir) {
    ExplicitAppDir() = dir.isEmpty() ? QString() : WithSlash(dir);
}

QString CanonicalRelativePath(QStringView programPath) {
    QStringList parts;
    for (QStringView part : programPath.tokenize(u'/')) {
        for (QStringView piece : part.tokenize(u'\\')) {
            if (piece.isEmpty() || piece == u"." || piece == u"..")
                continue;
            parts.append(piece.toString());
        }
    }
    if (parts.isEmpty())
        return {};
    for (const KnownFolder& known : KnownFolders()) {
        if (parts.front().compare(known.folder, Qt::CaseInsensitive) != 0)
            continue;
        parts.front() = known.folder.toString();
        if (parts.size() == 2) {
            for (QStringView file : known.files) {
                if (parts.back().compare(file, Qt::CaseInsensitive) == 0)
                    parts.back() = file.toString();
            }
        }
        break;
    }
    QString path = parts.join(u'/');
    const QChar last = programPath.isEmpty() ? QChar() : programPath.back();
    if (last == u'\\' || last == u'/')
        path += u'/';
    return path;
}

QString DataPath(QStringView programPath) {
    return AppDir() + CanonicalRelativePath(programPath);
}

QString ConfDir() {
    return AppDir() + QString::fromUtf16(Conf) + u'/';
}
QString AttachsDir() {
    return AppDir() + QString::fromUtf16(Attachs) + u'/';
}
QString ImagesDir() {
    return AppDir() + QString::fromUtf16(Images) + u'/';
}
QString HelpDir() {
    return AppDir() + QString::fromUtf16(Help) + u'/';
}

QString SafeFileName(QStringView name) {
    const qsizetype cut = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    QString result;
    for (QChar c : name.mid(cut + 1)) {
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F)
            result.append(c);
    }
    result = result.trimmed();
    if (result == u"." || result == u"..")
        return {};
    return result;
}

void SetProgramDirOverride(const QString& dir) {
    ProgramDirOverride() = dir;
}

Sources DefaultSources() {
    Sources sources;
    sources.programDir = ProgramDir();
    sources.userDataDir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                          QStringLiteral("/qor");
    // Beside the program first (an unpacked copy), then the install's share folders.
    sources.shippedDataDirs << sources.programDir << InstalledDataDir(sources.programDir);
    for (const QString& share :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        if (share + QStringLiteral("/qor") != sources.userDataDir)
            sources.shippedDataDirs << share + QStringLiteral("/qor");
    }
    return sources;
}

QString WhyNotWritable(const QString& dir) {
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".qor-write-test-XXXXXX")));
    if (!probe.open())
        return probe.errorString();
    // A full disk may still take a new name but no byte.
    const QByteArray bytes(512, '\0');
    if (probe.write(bytes) != bytes.size() || !probe.flush())
        return probe.errorString();
    return {};
}

bool SeedShippedData(const QString& fromDir, const QString& toDir, QString* error) {
    const QDir from(fromDir);
    const QDir to(toDir);
    bool ok = true;
    const QString domainTable = QStringLiteral("Conf/domain.txt");
    if (QFileInfo(from.filePath(domainTable)).isFile())
        ok = CopyMissingFile(from.filePath(domainTable), to.filePath(domainTable), error);
    for (QStringView folder : {QStringView(Images), QStringView(Help)}) {
        const QString source = from.filePath(folder.toString());
        if (!QFileInfo(source).isDir())
            continue;
        QDirIterator it(source, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            if (QFileInfo(file).isSymLink() || file.section(u'/', -1).startsWith(u'.'))
                continue;
            const QString relative = from.relativeFilePath(file);
            if (!CopyMissingFile(file, to.filePath(relative), error))
                ok = false;
        }
    }
    return ok;
}

namespace {

// Makes the folder and each missing one above it; empty when it is there, else the system's
// reason ("Permission denied", "Not a directory" where a file stands in the way).
QString MakeFolder(const QString& path) {
    const QString clean = QDir::cleanPath(path);
    for (qsizetype end = clean.indexOf(u'/', 1);; end = clean.indexOf(u'/', end + 1)) {
        const QString folder = end < 0 ? clean : clean.first(end);
        if (::mkdir(QFile::encodeName(folder).constData(), 0777) != 0 && errno != EEXIST)
            return QString::fromLocal8Bit(std::strerror(errno));
        if (end < 0)
            break;
    }
    return QFileInfo(clean).isDir() ? QString() : QString::fromLocal8Bit(std::strerror(ENOTDIR));
}

// The data folders beside Conf that Qor writes into: Attachs (attachments, the virus rules'
// update, the views' copies), or AppDir itself while Attachs is still to be made.
bool CheckAttachsFolder(QString* error) {
    const QString attachs = AppDir() + QString::fromUtf16(Attachs);
    const QString folder = QFileInfo(attachs).isDir() ? attachs : QDir::cleanPath(AppDir());
    const QString refused = WhyNotWritable(folder);
    if (refused.isEmpty())
        return true;
    if (error)
        *error = Pick(ReadStoredLanguage(),
                      "Não é possível gravar na pasta %1 (%2). O Qor guarda nela os seus dados.",
                      "The folder %1 cannot be written (%2). Qor keeps its data there.")
                     .arg(QDir::toNativeSeparators(folder), refused);
    return false;
}

} // namespace

bool PrepareAppDir(const Sources& sources, QString* error) {
    // Installed or not follows from where the program is: an install puts the shipped data in
    // share/qor beside bin, and each user's data goes to a folder of their own. Otherwise (a
    // build tree, an unpacked copy) the data live beside the program. Whether a folder can be
    // written decides nothing: a folder of the user's data that refuses writes is reported,
    // never swapped for another that would look empty. A folder without the shipped data (a
    // system folder, for root) is not taken for an unpacked copy.
    const QString installed = InstalledDataDir(sources.programDir);
    const bool isInstalled = HoldsShippedData(installed);
    if (!isInstalled && HoldsShippedData(sources.programDir)) {
        SetAppDir(sources.programDir);
        return MakeConfDir(error) && CheckAttachsFolder(error);
    }
    SetAppDir(sources.userDataDir);
    const QString notMade = MakeFolder(sources.userDataDir);
    if (!notMade.isEmpty()) {
        if (error)
            *error = Pick(ReadStoredLanguage(),
                          "Não foi possível criar a pasta %1 (%2). O Qor guarda nela os seus "
                          "dados.",
                          "Could not create the folder %1 (%2). Qor keeps its data there.")
                         .arg(QDir::toNativeSeparators(sources.userDataDir), notMade);
        return false;
    }
    if (!MakeConfDir(error) || !CheckAttachsFolder(error))
        return false;
    QStringList shipped = sources.shippedDataDirs;
    if (isInstalled)
        shipped.prepend(installed);
    for (const QString& from : shipped) {
        if (HoldsShippedData(from)) {
            // A file that cannot be copied leaves that file missing; the program reports it
            // when it needs it, so start-up goes on.
            SeedShippedData(from, sources.userDataDir);
            break;
        }
    }
    return true;
}

bool PrepareAppDir(QString* error) {
    return PrepareAppDir(DefaultSources(), error);
}

bool MakeConfDir(QString* error) {
    const QString conf = AppDir() + QString::fromUtf16(Conf);
    const Language language = ReadStoredLanguage();
    const auto fail = [&](const char* portuguese, const char* english, const QString& reason) {
        if (error)
            *error =
                Pick(language, portuguese, english).arg(QDir::toNativeSeparators(conf), reason);
        return false;
    };
    if (!QDir().mkpath(conf)) {
        QString reason = WhyNotWritable(AppDir());
        if (reason.isEmpty())
            reason = Pick(language, "há um arquivo com esse nome", "a file of that name is there");
        return fail("Não foi possível criar a pasta %1 (%2). O Qor guarda nela os seus dados.",
                    "Could not create the folder %1 (%2). Qor keeps its data there.", reason);
    }
    // Every data file is written here: a folder that takes no file would lose them all.
    const QString refused = WhyNotWritable(conf);
    if (!refused.isEmpty()) {
        return fail("Não é possível gravar na pasta %1 (%2). O Qor guarda nela os seus dados.",
                    "The folder %1 cannot be written (%2). Qor keeps its data there.", refused);
    }
    QFile folder(conf);
    if (!folder.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                               QFileDevice::ExeOwner)) {
        return fail("Não foi possível restringir a pasta %1 ao seu dono (%2).",
                    "Could not restrict the folder %1 to its owner (%2).", folder.errorString());
    }
    return true;
}

ScopedAppDir::ScopedAppDir(const QString& dir) : m_previous(ExplicitAppDir()) {
    SetAppDir(dir);
}

ScopedAppDir::~ScopedAppDir() {
    ExplicitAppDir() = m_previous;
}

} // namespace AppPaths
