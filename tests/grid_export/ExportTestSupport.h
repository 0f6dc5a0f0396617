// What the export tests share: the Python that reads our files back with libraries nobody here
// wrote (html.parser, openpyxl) and writes workbooks for us to read, and a scratch folder.
#pragma once

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace ExportTest {

// Debian's own Python, where python3-openpyxl and python3-xlwt are installed; another python3
// on PATH may lack them.
inline QString Python() {
    if (QFile::exists(QStringLiteral("/usr/bin/python3")))
        return QStringLiteral("/usr/bin/python3");
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

inline QString Script(const QString& name) {
    return qEnvironmentVariable("QOR_SOURCE_DIR") + QStringLiteral("/tests/grid_export/py/") + name;
}

// Whether Python can import every module named.
inline bool PythonHas(const QStringList& modules) {
    if (Python().isEmpty())
        return false;
    QProcess p;
    p.start(Python(), {QStringLiteral("-c"), QStringLiteral("import ") + modules.join(u',')});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Runs a script of py/ and returns its standard output; `error` gets its standard error when
// it fails.
inline bool RunScript(const QString& script, const QStringList& args, QByteArray& out,
                      QString* error = nullptr) {
    QProcess p;
    p.start(Python(), QStringList{Script(script)} + args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QString::fromUtf8(p.readAllStandardError());
        return false;
    }
    out = p.readAllStandardOutput();
    return true;
}

inline QJsonDocument ScriptJson(const QString& script, const QStringList& args) {
    QByteArray out;
    QString error;
    if (!RunScript(script, args, out, &error))
        return QJsonDocument(QJsonObject{{QStringLiteral("error"), error}});
    return QJsonDocument::fromJson(out);
}

} // namespace ExportTest
