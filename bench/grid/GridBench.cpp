// Benchmark of the grid's data core on an inbox-sized grid: 100,000 message rows of 27
// columns. Each figure is measured in the same run as a peer doing the same work on the same
// rows: GNU sort on the rows as a ";" file, C++ std::stable_sort over the same rows in this
// process, Python's csv module reading the ";" file the grid saved and csv.writer writing its
// rows. Every sort breaks ties on the next columns, as the grid does. Every figure is the wall
// time of the operation alone (building the grid and starting Python are left out; GNU sort's
// time is its whole run, as that is its operation).
// Qor and its peer take turns, round after round, and each figure is the median of its
// rounds, so that a busy machine slows both sides alike. The peak memory of a loaded grid is
// measured in a child process of this program.
//
//   grid_bench --work FOLDER --python-script read_csv.py --python-write-script write_csv.py
//              [--rounds N]                             runs everything
//   grid_bench --memory GRIDFILE                        (child) loads and prints memory
#include "BenchProcess.h"
#include "ExtGridCsv.h"
#include "ExtGridFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 100000;
constexpr int kCols = 27;
constexpr int kSenderCol = 4;
constexpr int kDateCol = 7;

// --- the inbox ----------------------------------------------------------------------------

const QStringList kFirstNames = {"João",   "Maria",    "José",   "Ana",      "Antônio", "Francisca",
                                 "Carlos", "Adriana",  "Paulo",  "Juliana",  "Lucas",   "Márcia",
                                 "Pedro",  "Fernanda", "Luís",   "Patrícia", "Marcos",  "Aline",
                                 "Rafael", "Sandra",   "Daniel", "Camila",   "Bruno",   "Letícia"};
const QStringList kSurnames = {"Silva",  "Santos",   "Oliveira", "Souza",   "Rodrigues", "Ferreira",
                               "Alves",  "Pereira",  "Lima",     "Gomes",   "Conceição", "Ribeiro",
                               "Araújo", "Carvalho", "Melo",     "Barbosa", "Simões",    "Brandão"};
const QStringList kDomains = {"uol.com.br",  "terra.com.br",   "bol.com.br",
                              "ig.com.br",   "yahoo.com.br",   "hotmail.com",
                              "globo.com",   "zipmail.com.br", "promocoes-imperdiveis.com",
                              "ofertas.net", "spam-lotto.biz"};
const QStringList kSubjects = {"Promoção imperdível só hoje",
                               "Reunião de amanhã às %1h",
                               "Você ganhou um prêmio de R$ %1",
                               "Atualização de cadastro",
                               "Fatura de março nº %1",
                               "Relatório mensal — versão %1",
                               "Convite: aniversário da Conceição",
                               "Re: orçamento da obra",
                               "Fwd: fotos da viagem a Florianópolis",
                               "Última chance: 70% off",
                               "Seu pedido %1 foi enviado",
                               "Confirmação de inscrição",
                               "Currículo — vaga de análise",
                               "Boletim informativo nº %1",
                               "Não perca: leilão às %1h",
                               "Cotação de preços"};
const QStringList kAccounts = {"Casa", "Trabalho", "Escritório", "Família"};
const QStringList kMailers = {"Microsoft Outlook Express 6.00.2800.1106", "Mozilla 4.79 [en]",
                              "The Bat! (v1.62r)", "Eudora Pro 4.2", ""};

QString Pick(std::mt19937& rng, const QStringList& list) {
    return list[std::uniform_int_distribution<int>(0, int(list.size()) - 1)(rng)];
}

QString Address(std::mt19937& rng) {
    QString user = Pick(rng, kFirstNames).toLower() + u'.' + Pick(rng, kSurnames).toLower();
    if (rng() % 3 == 0)
        user += QString::number(rng() % 1000);
    return user + u'@' + Pick(rng, kDomains);
}

void BuildInbox(ExtGridData& grid) {
    std::mt19937 rng(271828);
    grid.BeginUpdate();
    grid.SetColCount(kCols);
    grid.SetRowCount(kRows + 1);
    const QStringList titles = {
        "",     "Lida",          "",      "Vírus", "Remetente",       "Assunto",  "Kb",
        "Data", "Destinatários", "Conta", "Nº",    "Usuário",         "Senha",    "POP3",
        "Erro", "Estado",        "Anexo", "Linha", "E-mail da conta", "Favorito", "Programa"};
    for (int c = 0; c < titles.size(); ++c)
        grid.SetCells(c, 0, titles[c]);
    for (int r = 1; r <= kRows; ++r) {
        const QString first = Pick(rng, kFirstNames);
        const QString last = Pick(rng, kSurnames);
        const QString from = Address(rng);
        const QString account = Pick(rng, kAccounts);
        const QString accountMail = account.toLower() + QStringLiteral("@exemplo.com.br");
        const QString server = QStringLiteral("pop.") + Pick(rng, kDomains);
        QString subject = Pick(rng, kSubjects);
        if (subject.contains(QStringLiteral("%1")))
            subject = subject.arg(rng() % 10000);
        const int day = 1 + int(rng() % 28), month = 1 + int(rng() % 12);
        const int year = 1999 + int(rng() % 6);
        const QStringList row = {
            rng() % 4 == 0 ? "T" : "F",
            rng() % 2 ? "Lida" : "",
            "",
            rng() % 50 == 0 ? "Vírus" : "",
            first + u' ' + last + QStringLiteral(" <") + from + u'>',
            subject,
            QString::number(1 + rng() % 5000),
            QStringLiteral("%1/%2/%3")
                .arg(day, 2, 10, QChar(u'0'))
                .arg(month, 2, 10, QChar(u'0'))
                .arg(year),
            accountMail + (rng() % 3 == 0 ? QStringLiteral(" ") + Address(rng) : QString()),
            account,
            QString::number(r % 300 + 1),
            account.toLower(),
            QStringLiteral("**********"),
            server,
            "",
            rng() % 5 == 0 ? "Marcada" : "",
            rng() % 8 == 0 ? QStringLiteral("documento_%1.pdf").arg(rng() % 100) : "",
            QString::number(r),
            accountMail,
            rng() % 20 == 0 ? "S" : "",
            Pick(rng, kMailers),
            rng() % 2 ? "Lida" : "",
            accountMail,
            rng() % 3 == 0 ? Address(rng) : from,
            QStringLiteral("<") + from + u'>',
            first + u' ' + last + QStringLiteral(" <") + from + u'>',
            rng() % 10 == 0 ? "Y" : "N"};
        for (int c = 0; c < kCols; ++c)
            grid.SetCells(c, r, row[c]);
    }
    grid.EndUpdate();
}

// The system's own interpreter runs the Python peers: a locally built one without
// optimisation is slower and would flatter Qor.
const QString kSystemPython = QStringLiteral("/usr/bin/python3");

// --- measuring ---------------------------------------------------------------------------

double Seconds(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

// Runs a program and returns its wall time, or -1 when it failed.
double RunPeer(const QString& program, const QStringList& args, QString* output = nullptr) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    process.start(program, args);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program),
                     process.readAllStandardError().constData());
        return -1;
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (output)
        *output = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    return seconds;
}

int g_missed = 0;

// The times of one figure, one per round; a failed peer run leaves its time out.
struct Samples {
    std::vector<double> qor, peer;
};

double Median(std::vector<double> v) {
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    const size_t mid = v.size() / 2;
    return v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
}

void AddPeer(std::vector<double>& times, double seconds) {
    if (seconds > 0)
        times.push_back(seconds);
}

// One line per figure: Qor against its peer (medians of the rounds), with the ratio and
// whether it meets its target.
void ReportTime(const char* what, const Samples& samples, const char* peerName,
                double targetRatio) {
    const double qor = Median(samples.qor);
    const double peer = Median(samples.peer);
    if (peer <= 0) {
        std::printf("%-34s Qor %8.3f s   %-12s not available\n", what, qor, peerName);
        return;
    }
    const double ratio = qor / peer;
    const bool ok = ratio <= targetRatio;
    g_missed += ok ? 0 : 1;
    std::printf("%-34s Qor %8.3f s   %-12s %8.3f s   ratio %6.3f (target <= %.3f)  %s\n", what, qor,
                peerName, peer, ratio, targetRatio, ok ? "ok" : "MISSED");
}

// --- memory (child process) ---------------------------------------------------------------

int MemoryChild(const QString& gridFile) {
    const long before = Bench::StatusKb("VmRSS");
    ExtGridData grid;
    ExtGridFile::LoadFromFile(grid, gridFile);
    const long peak = Bench::StatusKb("VmHWM");
    std::printf("%ld %ld %d\n", before, peak, grid.RowCount());
    return 0;
}

// --- the run ---------------------------------------------------------------------------------

// Sorts a freshly loaded copy of the grid and returns the seconds the sort took; checks
// the order by spot checks of the first and last keys.
double TimedSort(const QString& gridFile, int column, bool dates) {
    ExtGridData grid;
    ExtGridFile::LoadFromFile(grid, gridFile);
    if (dates)
        grid.OnGetFormat = [column](int col, TSortStyle& style, QString&, QString&) {
            if (col == column)
                style = ssShortDateEU;
        };
    grid.SetSortColumn(column);
    const double seconds = Seconds([&] { grid.QSort(); });
    if (grid.CompareCells(column, 1, kRows) > 0 || grid.CompareCells(column, 1, kRows / 2) > 0 ||
        grid.CompareCells(column, kRows / 2, kRows) > 0) {
        std::printf("sorted rows are NOT in order\n");
        ++g_missed;
    }
    return seconds;
}

// The in-process peer: the rows as plain strings, sorted with std::stable_sort by one column
// (a date column by its day, month and year) with ties broken on the next columns in byte
// order. Returns the seconds of the keys and the sort.
struct PlainRows {
    std::vector<std::vector<std::string>> cells; // row, then column
};

PlainRows PlainRowsOf(const ExtGridData& grid) {
    PlainRows plain;
    plain.cells.reserve(size_t(kRows));
    for (int r = 1; r <= kRows; ++r) {
        std::vector<std::string>& row = plain.cells.emplace_back();
        row.reserve(size_t(kCols));
        for (int c = 0; c < kCols; ++c)
            row.push_back(grid.Cells(c, r).toStdString());
    }
    return plain;
}

int DayNumber(const std::string& date) { // "dd/mm/yyyy"; other texts sort first
    if (date.size() != 10)
        return -1;
    auto digits = [&](size_t at, size_t count) {
        int v = 0;
        for (size_t i = at; i < at + count; ++i)
            v = v * 10 + (date[i] - '0');
        return v;
    };
    return digits(6, 4) * 10000 + digits(3, 2) * 100 + digits(0, 2);
}

double StableSortSeconds(const PlainRows& plain, int column, bool dates) {
    std::vector<int> order(plain.cells.size());
    const double seconds = Seconds([&] {
        std::vector<int> days;
        if (dates) {
            days.resize(plain.cells.size());
            for (size_t i = 0; i < days.size(); ++i)
                days[i] = DayNumber(plain.cells[i][size_t(column)]);
        }
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = int(i);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const std::vector<std::string>& ra = plain.cells[size_t(a)];
            const std::vector<std::string>& rb = plain.cells[size_t(b)];
            int r = dates
                        ? (days[size_t(a)] > days[size_t(b)]) - (days[size_t(a)] < days[size_t(b)])
                        : ra[size_t(column)].compare(rb[size_t(column)]);
            for (size_t c = size_t(column) + 1; r == 0 && c < size_t(kCols); ++c)
                r = ra[c].compare(rb[c]);
            return r < 0;
        });
    });
    for (size_t i = 1; i < order.size(); ++i) {
        const std::string& a = plain.cells[size_t(order[i - 1])][size_t(column)];
        const std::string& b = plain.cells[size_t(order[i])][size_t(column)];
        if (dates ? DayNumber(a) > DayNumber(b) : a > b) {
            std::printf("std::stable_sort rows are NOT in order\n");
            ++g_missed;
            break;
        }
    }
    return seconds;
}

int RunAll(const QString& work, const QString& pythonScript, const QString& pythonWriteScript,
           int rounds) {
    const QString gridFile = work + QStringLiteral("/inbox.grid");
    const QString csvFile = work + QStringLiteral("/inbox.csv");
    const QString rowsFile = work + QStringLiteral("/rows.csv");

    ExtGridData inbox;
    BuildInbox(inbox);
    std::printf("inbox: %d rows of %d columns, medians of %d rounds\n", kRows, kCols, rounds);
    ExtGridFile::SaveToFile(inbox, gridFile);
    inbox.Delimiter = u';';
    ExtGridCsv::SaveToCSV(inbox, csvFile);
    {
        ExtGridData rowsOnly; // the rows alone, for GNU sort
        ExtGridFile::LoadFromFile(rowsOnly, gridFile);
        rowsOnly.Delimiter = u';';
        rowsOnly.IncludeFixedCells = false;
        ExtGridCsv::SaveToCSV(rowsOnly, rowsFile);
    }

    const PlainRows plain = PlainRowsOf(inbox);

    // The rows file leaves out the fixed column 0, so its field N is the grid's column N; the
    // key after the sort column's takes the rest of the line, the next columns in order.
    static_assert(kSenderCol == 4 && kDateCol == 7, "the GNU sort keys name these columns");
    Samples save, loadGrid, loadCsv, sortText, sortDate, stableText, stableDate;
    const QStringList sortTextArgs = {QStringLiteral("-t;"), QStringLiteral("-k4,4"),
                                      QStringLiteral("-k5"), rowsFile,
                                      QStringLiteral("-o"),  work + QStringLiteral("/sorted1")};
    const QStringList sortDateArgs = {
        QStringLiteral("-t;"),       QStringLiteral("-k7.7,7.10"),
        QStringLiteral("-k7.4,7.5"), QStringLiteral("-k7.1,7.2"),
        QStringLiteral("-k8"),       rowsFile,
        QStringLiteral("-o"),        work + QStringLiteral("/sorted2")};
    for (int round = 0; round < rounds; ++round) {
        save.qor.push_back(Seconds([&] { ExtGridFile::SaveToFile(inbox, gridFile); }));
        {
            ExtGridData fromGrid;
            loadGrid.qor.push_back(Seconds([&] { ExtGridFile::LoadFromFile(fromGrid, gridFile); }));
            ExtGridData fromCsv;
            fromCsv.Delimiter = u';';
            loadCsv.qor.push_back(Seconds([&] { ExtGridCsv::LoadFromCSV(fromCsv, csvFile); }));
            if (fromGrid.RowCount() != kRows + 1 || fromCsv.RowCount() != kRows + 1 ||
                fromGrid.RowTexts(kRows) != inbox.RowTexts(kRows) ||
                fromCsv.Cells(5, kRows) != inbox.Cells(5, kRows)) {
                std::printf("loaded grids differ from the saved one\n");
                return 1;
            }
        } // the grids are freed outside the timed work
        // Each Python peer prints its seconds first; a run that printed none is left out.
        auto pythonSeconds = [&](const QStringList& args) {
            QString out;
            RunPeer(kSystemPython, args, &out);
            bool parsed = false;
            const double seconds = out.section(u' ', 0, 0).toDouble(&parsed);
            return parsed ? seconds : -1;
        };
        const double reading = pythonSeconds({pythonScript, csvFile});
        AddPeer(loadGrid.peer, reading);
        AddPeer(loadCsv.peer, reading);
        AddPeer(save.peer,
                pythonSeconds({pythonWriteScript, csvFile, work + QStringLiteral("/written.csv")}));

        sortText.qor.push_back(TimedSort(gridFile, kSenderCol, false));
        stableText.qor.push_back(sortText.qor.back());
        AddPeer(sortText.peer, RunPeer(QStringLiteral("sort"), sortTextArgs));
        AddPeer(stableText.peer, StableSortSeconds(plain, kSenderCol, false));
        sortDate.qor.push_back(TimedSort(gridFile, kDateCol, true));
        stableDate.qor.push_back(sortDate.qor.back());
        AddPeer(sortDate.peer, RunPeer(QStringLiteral("sort"), sortDateArgs));
        AddPeer(stableDate.peer, StableSortSeconds(plain, kDateCol, true));
    }
    ReportTime("save grid file", save, "csv.writer", 1.0 / 3);
    ReportTime("load grid file", loadGrid, "Python csv", 1.0 / 3);
    ReportTime("load CSV", loadCsv, "Python csv", 1.0 / 3);
    ReportTime("sort by sender (text column)", sortText, "GNU sort", 0.5);
    ReportTime("sort by date (dd/mm/yyyy)", sortDate, "GNU sort", 0.5);
    ReportTime("sort by sender (text column)", stableText, "stable_sort", 1.0);
    ReportTime("sort by date (dd/mm/yyyy)", stableDate, "stable_sort", 1.0);

    // Peak memory of a grid loaded in a fresh process, against the bytes of its text.
    double grownMb = 0;
    QStringList figures;
    Bench::GrowthInFreshProcess("grid_bench", {QStringLiteral("--memory"), gridFile}, &grownMb,
                                &figures);
    const double textMb = double(QFileInfo(csvFile).size()) / (1 << 20);
    const double limitMb = 2 * textMb + 50;
    const bool ok = figures.size() == 3 && grownMb <= limitMb;
    g_missed += ok ? 0 : 1;
    std::printf("%-34s Qor %8.1f MB  text %8.1f MB   ratio %6.3f (target <= %.1f MB)  %s\n",
                "peak memory of the loaded grid", grownMb, textMb, grownMb / limitMb, limitMb,
                ok ? "ok" : "MISSED");
    return g_missed == 0 ? 0 : 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QStringLiteral("--memory"))
        return MemoryChild(args[2]);
    const qsizetype work = args.indexOf(QStringLiteral("--work"));
    const qsizetype script = args.indexOf(QStringLiteral("--python-script"));
    const qsizetype writeScript = args.indexOf(QStringLiteral("--python-write-script"));
    const qsizetype roundsAt = args.indexOf(QStringLiteral("--rounds"));
    int rounds = 5;
    if (roundsAt >= 0 && roundsAt + 1 < args.size())
        rounds = std::clamp(args[roundsAt + 1].toInt(), 1, 99);
    if (work < 0 || script < 0 || writeScript < 0 || work + 1 >= args.size() ||
        script + 1 >= args.size() || writeScript + 1 >= args.size()) {
        std::fprintf(stderr, "usage: grid_bench --work FOLDER --python-script read_csv.py "
                             "--python-write-script write_csv.py [--rounds N]\n");
        return 64;
    }
    try {
        return RunAll(args[work + 1], args[script + 1], args[writeScript + 1], rounds);
    } catch (const EExtGridError& e) {
        std::fprintf(stderr, "grid_bench: %s\n", e.what());
        return 1;
    }
}
