// qor-xls-reader FILE SHEET MAXCELLS MAXFILEBYTES: reads one worksheet of a binary workbook
// with libfreexl and writes its cells to standard output in the form ParseXlsReaderOutput
// reads. It runs in a process of its own so that a hostile file cannot harm the program.
#include "ExtGridSheetReader.h"

#include <QCoreApplication>
#include <cstdio>
#include <sys/resource.h>

int main(int argc, char** argv) {
    // A runaway reader stops at a bounded size instead of taking the machine's memory
    // (not under AddressSanitizer, whose shadow memory alone is larger).
#if !defined(__SANITIZE_ADDRESS__)
    const rlimit memory{rlim_t(2) << 30, rlim_t(2) << 30};
    setrlimit(RLIMIT_AS, &memory);
#endif
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return 2;
    ExtGridSheets::ReadLimits limits;
    limits.maxCells = args[3].toLongLong();
    limits.maxFileBytes = args[4].toLongLong();
    QByteArray out;
    try {
        out =
            ExtGridSheets::XlsReaderOutput(ExtGridSheets::ReadXlsDirect(args[1], args[2], limits));
    } catch (const EExtGridError& e) {
        out = ExtGridSheets::XlsReaderError(e.Message());
    }
    return std::fwrite(out.constData(), 1, size_t(out.size()), stdout) == size_t(out.size()) &&
                   std::fflush(stdout) == 0
               ? 0
               : 1;
}
