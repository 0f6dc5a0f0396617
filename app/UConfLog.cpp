/*
 * Runs the log maintenance dialog that sits over the statistics window and works on the main
 * window's filter log. Removing all records or a range of days first writes the changed log to its
 * file. Only once that write succeeds does the change reach the log in memory, after which
 * logWasChanged rebuilds the statistics and resets this window's dates. Conversion fills a grid
 * from the log and the statistics' records and saves it as a workbook or an HTML page. Grid errors
 * come back as language texts shown by the prompter.
 */
#include "UConfLog.h"

#include "ExtGridHtml.h"
#include "ExtGridXlsx.h"

#include "ExtGridData.h"
#include "GridErrorTexts.h"
#include "Language.h"
#include "LogGrids.h"
#include "UEstati.h"
#include "UQor50.h"

#include "AppPaths.h"
#include "DataFileSet.h"
#include "Prompter.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

template <typename T> T* Named(T* object, const char* name) {
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

// Each writes the grid to the file and returns false with a reason, in the language, when it
// cannot.
bool SaveGridAsHtml(ExtGridData& grid, const QString& path, Language language, QString* error) {
    try {
        ExtGridHtml::SaveToHTML(grid, path);
        return true;
    } catch (const EExtGridError& e) {
        if (error)
            *error = GridErrorText(e, language);
        return false;
    }
}

bool SaveGridAsWorkbook(ExtGridData& grid, const QString& path, Language language, QString* error) {
    try {
        ExtGridXlsx::SaveToXLS(grid, path);
        return true;
    } catch (const EExtGridError& e) {
        if (error)
            *error = GridErrorText(e, language);
        return false;
    }
}

} // namespace

TFConfLog::TFConfLog(TFEstati& statistics, TFmain& main, QWidget* parent)
    : QDialog(parent ? parent : &statistics), m_statistics(statistics), m_main(main),
      m_language(main.LanguageFlag()) {
    setObjectName(QStringLiteral("FConfLog"));
    setModal(true);
    buildWindow();
    startAtFirstRecord();
    applyTexts();
}

void TFConfLog::startAtFirstRecord() {
    // An empty or unparsable first date falls back to today for both edits.
    const QDate first = QDate::fromString(m_statistics.FirstLogDate, kDateFormat);
    for (QDateEdit* edit : {DTIni, DTFim})
        edit->setDate(first.isValid() ? first : QDate::currentDate());
    // setDate emits no change signal when the date is already the edit's, so the range fields are
    // copied here rather than left to the dateChanged handlers.
    RangeStart = DTIni->date();
    RangeEnd = DTFim->date();
}

void TFConfLog::showLogDates() {
    const Language l = m_language;
    // A log with no record left has no first or last day.
    const bool any = m_statistics.statistics().firstDate.isValid();
    Label4->setText(Pick(l, u"Data inicial: ", u"Start date: ") +
                    (any ? m_statistics.FirstLogDate : QString()));
    Label5->setText(Pick(l, u"Data Final  : ", u"End date  : ") +
                    (any ? m_statistics.LastLogDate : QString()));
}

void TFConfLog::buildWindow() {
    auto* layout = new QVBoxLayout(this);
    // The window is as large as what it shows: the range group appears and goes without
    // leaving its room empty.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    GroupBox1 = Named(new QGroupBox(this), "GroupBox1");
    auto* main = new QVBoxLayout(GroupBox1);
    layout->addWidget(GroupBox1);

    Label3 = Named(new QLabel(GroupBox1), "Label3");
    Label4 = Named(new QLabel(GroupBox1), "Label4");
    Label5 = Named(new QLabel(GroupBox1), "Label5");
    for (QLabel* label : {Label3, Label4, Label5})
        main->addWidget(label);

    GroupBox2 = Named(new QGroupBox(GroupBox1), "GroupBox2");
    auto* removal = new QVBoxLayout(GroupBox2);
    RTodos = Named(new QRadioButton(GroupBox2), "RTodos");
    RPer = Named(new QRadioButton(GroupBox2), "RPer");
    removal->addWidget(RTodos);
    removal->addWidget(RPer);
    GroupBox3 = Named(new QGroupBox(GroupBox2), "GroupBox3");
    auto* range = new QGridLayout(GroupBox3);
    Label1 = Named(new QLabel(GroupBox3), "Label1");
    Label2 = Named(new QLabel(GroupBox3), "Label2");
    DTIni = Named(new QDateEdit(GroupBox3), "DTIni");
    DTFim = Named(new QDateEdit(GroupBox3), "DTFim");
    for (QDateEdit* edit : {DTIni, DTFim}) {
        edit->setDisplayFormat(kDateFormat);
        edit->setCalendarPopup(true);
    }
    ProgressBar1 = Named(new QProgressBar(GroupBox3), "ProgressBar1");
    // The bar only moves during a range removal: 0, then 50 after the days are taken out, then 100
    // and back to 0.
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    Label6 = Named(new QLabel(GroupBox3), "Label6");
    range->addWidget(Label1, 0, 0);
    range->addWidget(DTIni, 0, 1);
    range->addWidget(Label2, 1, 0);
    range->addWidget(DTFim, 1, 1);
    range->addWidget(ProgressBar1, 2, 0, 1, 2);
    range->addWidget(Label6, 3, 0, 1, 2);
    removal->addWidget(GroupBox3);
    // Hidden until "only the date range" is chosen; the fixed-size layout makes the window shrink
    // and grow with it.
    GroupBox3->hide();
    Button1 = Named(new QPushButton(GroupBox2), "Button1");
    removal->addWidget(Button1, 0, Qt::AlignRight);
    main->addWidget(GroupBox2);

    GroupBox4 = Named(new QGroupBox(GroupBox1), "GroupBox4");
    auto* conversion = new QVBoxLayout(GroupBox4);
    RExcel = Named(new QRadioButton(GroupBox4), "RExcel");
    Label7 = Named(new QLabel(GroupBox4), "Label7");
    RHtml = Named(new QRadioButton(GroupBox4), "RHtml");
    BConv = Named(new QPushButton(GroupBox4), "BConv");
    for (QWidget* w : std::initializer_list<QWidget*>{RExcel, Label7, RHtml})
        conversion->addWidget(w);
    conversion->addWidget(BConv, 0, Qt::AlignRight);
    main->addWidget(GroupBox4);
    // The two groups of choices are independent of each other.
    for (QGroupBox* box : {GroupBox2, GroupBox4})
        box->setFlat(false);

    BSair = Named(new QPushButton(this), "BSair");
    layout->addWidget(BSair, 0, Qt::AlignRight);

    connect(RPer, &QRadioButton::clicked, this, &TFConfLog::RPerClick);
    connect(RTodos, &QRadioButton::clicked, this, &TFConfLog::RTodosClick);
    connect(Button1, &QPushButton::clicked, this, &TFConfLog::Button1Click);
    connect(BConv, &QPushButton::clicked, this, &TFConfLog::BConvClick);
    connect(BSair, &QPushButton::clicked, this, &TFConfLog::BSairClick);
    // These keep RangeStart and RangeEnd equal to the edits, so deleteRange reads the fields and
    // not the widgets.
    connect(DTIni, &QDateEdit::dateChanged, this, [this](QDate date) { RangeStart = date; });
    connect(DTFim, &QDateEdit::dateChanged, this, [this](QDate date) { RangeEnd = date; });
}

void TFConfLog::applyTexts() {
    const Language l = m_language;
    setWindowTitle(
        Pick(l, u"Qor 50 - Configuração do arquivo de estatística", u"Qor 50 - Chart file setup"));
    GroupBox1->setTitle(
        Pick(l, u"Manutenção do arquivo de estatística", u"Chart file maintenance"));
    GroupBox2->setTitle(Pick(l, u"Exclusão de registros", u"Delete records"));
    GroupBox3->setTitle(Pick(l, u"Informe o período para exclusão", u"Date range for delete"));
    GroupBox4->setTitle(
        Pick(l, u"Conversão para outros formatos", u"Convertion to another file format"));
    RTodos->setText(
        Pick(l, u"Excluir TODOS os registros do arquivo", u"Delete ALL records in chart file"));
    RPer->setText(Pick(l, u"Excluir somente o período indicado", u"Delete only the date range"));
    Label3->setText(Pick(l, u"Registros existentes no arquivo", u"Date in chart file"));
    Label1->setText(Pick(l, u"Data inicial", u"Start date"));
    Label2->setText(Pick(l, u"Data final", u"End date"));
    Button1->setText(Pick(l, u"&Excluir", u"&Delete"));
    RExcel->setText(
        Pick(l, u"Converter arquivo para o MS-Excel", u"Convertion to MS-Excel file format"));
    // Qor writes the workbook itself; any spreadsheet program opens it.
    Label7->setText(Pick(l, u"(não precisa do MS-Excel: o Qor grava a planilha)",
                         u"(MS-Excel not required: Qor writes the workbook)"));
    RHtml->setText(Pick(l, u"Converter arquivo para o formato HTML", u"Convertion to HTML format"));
    BConv->setText(Pick(l, u"&Converter", u"&Convert"));
    BSair->setText(Pick(l, u"&Sair", u"&Exit"));
    // Called from the constructor and from each show, so the dates reflect the log as it is when
    // shown.
    showLogDates();
}

void TFConfLog::showEvent(QShowEvent* event) {
    applyTexts();
    QDialog::showEvent(event);
}

void TFConfLog::RPerClick() {
    GroupBox3->show();
}

void TFConfLog::RTodosClick() {
    GroupBox3->hide();
}

void TFConfLog::BSairClick() {
    close();
}

void TFConfLog::logWasChanged() {
    m_logChanged = true;
    // The statistics window shows what is left at once: it never shows records that are gone.
    m_statistics.buildStatistics();
    // So does this window, as it would if opened now.
    startAtFirstRecord();
    showLogDates();
}

void TFConfLog::tell(const QString& text) {
    CurrentPrompter().information(windowTitle(), text);
}

void TFConfLog::Button1Click() {
    const Language l = m_language;
    // Confirmation is asked before the choice is checked; a "no" returns without looking at the
    // options.
    if (CurrentPrompter().question(
            windowTitle(), Pick(l,
                                u"Tem certeza que deseja excluir os registros do arquivo de "
                                u"estatística?",
                                u"Are you shure to delete this records?")) != Prompter::Answer::Yes)
        return;
    if (!RPer->isChecked() && !RTodos->isChecked()) {
        tell(Pick(l, u"Precisa escolher uma opção.", u"Please, select one option"));
        return;
    }
    if (RTodos->isChecked())
        deleteAll();
    else
        deleteRange();
}

void TFConfLog::deleteAll() {
    const Language l = m_language;
    MainState& state = m_main.state();
    // Reported as missing only when the memory log is empty and no log file exists; either one
    // alone is enough to proceed.
    if (state.Log.isEmpty() && !QFile::exists(AppPaths::DataPath(kFilterLogFile))) {
        tell(Pick(l, u"Arquivo de estatística não encontrado", u"Chart file not found"));
        return;
    }
    // The log in memory goes too, or the close of the program would write it back.
    FilterLog kept = state.Log;
    state.Log.clear();
    const SaveOutcome saved = SaveFilterLog(state);
    if (!saved.ok) {
        state.Log = std::move(kept);
        CurrentPrompter().error(windowTitle(), saved.message);
        return;
    }
    logWasChanged();
    tell(Pick(l,
              u"Exclusão TOTAL efetuada com sucesso. Você deve Sair do programa  para que as "
              u"alterações tenham efeito.",
              u"ALL records was deleted. You must exit this program  that changes will be done."));
}

void TFConfLog::deleteRange() {
    const Language l = m_language;
    // Equal dates are accepted; only an end before the start is refused.
    if (RangeEnd < RangeStart) {
        tell(Pick(l, u"A data final é menor que a data inicial.",
                  u"End date is less than Start date"));
        return;
    }
    MainState& state = m_main.state();
    // Nothing to take records from.
    if (state.Log.isEmpty() || m_statistics.FirstLogDate.isEmpty())
        return;
    Label6->setText(Pick(l, u"Aguarde...", u"Wait..."));
    // Painted at once, since the work below runs without returning to the event loop.
    Label6->repaint();
    ProgressBar1->setValue(0);
    // The file is replaced first; the log in memory follows only once the file holds the change.
    FilterLog kept = state.Log;
    kept.removeDays(RangeStart, RangeEnd);
    ProgressBar1->setValue(50);
    const QString path = AppPaths::DataPath(kFilterLogFile);
    QString reason;
    const bool ok = kept.SaveFilterLog(path, &reason);
    ProgressBar1->setValue(100);
    ProgressBar1->setValue(0);
    if (!ok) {
        Label6->clear();
        // Builds the same failure text a save outcome would carry, for this path and reason.
        CurrentPrompter().error(windowTitle(), MakeSaveOutcome(false, l, path, reason).message);
        return;
    }
    state.Log = std::move(kept);
    logWasChanged();
    Label6->setText(Pick(l, u"Término da exclusão", u"Deletion Ok."));
    tell(Pick(l,
              u"Exclusão efetuada com sucesso. Você deve Sair do programa  para que as "
              u"alterações tenham efeito.",
              u"Deletion OK. You must exit this program  that changes will be done."));
}

void TFConfLog::BConvClick() {
    const Language l = m_language;
    const bool workbook = RExcel->isChecked();
    // With neither format chosen the button does nothing.
    if (!workbook && !RHtml->isChecked())
        return;
    const LogStatistics& stats = m_statistics.statistics();
    const FilterLog& log = m_main.state().Log;
    // The workbook and the HTML page have fixed names and both go under the data folder.
    const QString file = QString::fromUtf16(workbook ? kLogWorkbookFile : kLogHtmlFile);
    const QString path = AppPaths::DataPath(file);
    QString reason;
    bool ok = false;
    try {
        ExtGridData grid;
        if (workbook) {
            // The workbook takes the full log grid, which has no language argument. The HTML page
            // takes the language-dependent grid and includes the fixed cells, so its column titles
            // are written too.
            FillFullLogGrid(grid, log, stats.records);
            ok = SaveGridAsWorkbook(grid, path, l, &reason);
        } else {
            FillLogGrid(grid, log, stats.records, l);
            grid.IncludeFixedCells = true;
            ok = SaveGridAsHtml(grid, path, l, &reason);
        }
    } catch (const EExtGridError& e) {
        reason = GridErrorText(e, l);
    }
    if (!ok) {
        CurrentPrompter().error(windowTitle(), reason);
        return;
    }
    const QString name = QFileInfo(path).fileName();
    tell(Pick(l, u"Arquivo convetido com o nome ",
              workbook ? u"File converted: Name=" : u"File converted Name=") +
         name + Pick(l, u" na pasta ", u" in the folder ") + QDir::toNativeSeparators(path));
}
