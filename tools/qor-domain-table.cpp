// Enciphers the plain domain table (UTF-8, one "name;code;server" line per row, "#" comments)
// into the ";"-separated table of enciphered cells that the program reads at start.
//   qor-domain-table PLAIN-TABLE OUTPUT
#include "AtomicFile.h"
#include "DomainTable.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>

namespace {

QList<QStringList> ReadPlainTable(const QByteArray& text) {
    QList<QStringList> rows;
    for (const QByteArray& line : text.split('\n')) {
        const QString row = QString::fromUtf8(line).trimmed();
        if (row.isEmpty() || row.startsWith(u'#'))
            continue;
        rows.append(row.split(u';'));
    }
    return rows;
}

// Cells are Base64, which never holds ";" or a double quote; an empty cell is written as two
// double quotes, as the table's CSV writer does.
QByteArray WriteCsv(const QList<QStringList>& rows) {
    QByteArray out;
    for (const QStringList& row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                out += ';';
            out += row[i].isEmpty() ? QByteArray("\"\"") : row[i].toLatin1();
        }
        out += "\r\n";
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: qor-domain-table PLAIN-TABLE OUTPUT\n");
        return 2;
    }
    QFile in(args[1]);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    const QList<QStringList> plain = ReadPlainTable(in.readAll());
    QString error;
    if (!WriteFileAtomically(args[2], WriteCsv(EncryptDomainTable(plain)), &error,
                             AtomicFileWriter::Access::Shared)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(args[2]), qPrintable(error));
        return 1;
    }
    std::printf("%lld rows written to %s\n", static_cast<long long>(plain.size()),
                qPrintable(args[2]));
    return 0;
}
