/*
 * Fetches the virus-filter update file and merges it into the filter rules held in the shared
 * state. Button1 starts a download of the configured file into the data folder; progress updates
 * the status panel and the bar, which shows a percentage or a busy state. When the download
 * finishes whole, the file is decoded from CP1252 and merged. If rules were added, they are saved
 * and the callback runs, then the window closes with accept. Every failure goes through
 * `showFailure`, which reports it and enables Button1 again, so the user can retry without
 * reopening.
 */
#include "UFTPVirus.h"

#include "AppPaths.h"
#include "Cp1252.h"
#include "FilterRules.h"
#include "GradientCaption.h"
#include "Language.h"
#include "MainState.h"
#include "Prompter.h"
#include "VirusFilterUpdate.h"

#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

template <typename T> T* Named(T* object, const char* name) {
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

} // namespace

// The transfer's connected signal is not used here; only progress and finish drive the window.
TFFTPVirus::TFFTPVirus(MainState& state, const QString& appDir, std::function<void()> rulesChanged,
                       QWidget* parent)
    : QDialog(parent), m_state(state), m_appDir(appDir), m_rulesChanged(std::move(rulesChanged)) {
    setObjectName(QStringLiteral("TFFTPVirus"));
    setModal(true);
    buildWindow();
    connect(&m_transfer, &FtpTransfer::progress, this, &TFFTPVirus::SimpleFTP1Work);
    connect(&m_transfer, &FtpTransfer::finished, this, &TFFTPVirus::SimpleFTP1Finished);
    FormShow();
}

TFFTPVirus::~TFFTPVirus() = default;

// The status bar has no size grip, and its one panel takes all the stretch so long texts wrap.
void TFFTPVirus::buildWindow() {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakeGradientCaption(this));
    GroupBox1 = Named(new QGroupBox(this), "GroupBox1");
    Label1 = Named(new QLabel(GroupBox1), "Label1");
    (new QVBoxLayout(GroupBox1))->addWidget(Label1);
    layout->addWidget(GroupBox1);
    PB = Named(new QProgressBar(this), "PB");
    PB->setRange(0, 100);
    PB->setValue(0);
    layout->addWidget(PB);
    auto* buttons = new QHBoxLayout;
    Button1 = Named(new QPushButton(this), "Button1");
    Button2 = Named(new QPushButton(this), "Button2");
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);
    StatusBar1 = Named(new QStatusBar(this), "StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    StatusPanel = Named(new QLabel(StatusBar1), "StatusPanel");
    StatusPanel->setWordWrap(true);
    StatusPanel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    StatusBar1->addWidget(StatusPanel, 1);
    layout->addWidget(StatusBar1);
    connect(Button1, &QPushButton::clicked, this, &TFFTPVirus::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFFTPVirus::Button2Click);
}

void TFFTPVirus::FormShow() {
    const Language l = m_state.LanguageFlag;
    const QString caption = Pick(l, u"Download do filtro para identificação de Vírus",
                                 u"Filter download (Virus identification)");
    setWindowTitle(caption);
    findChild<QLabel*>(QStringLiteral("RxGradientCaption1"))->setText(caption);
    GroupBox1->setTitle(Pick(l, u"Atualização", u"Update"));
    Label1->setText(Pick(l,
                         u"Este programa faz o download do arquivo\nde atualização dos filtros "
                         u"para verificação\nde vírus nas mensagens.",
                         u"This program update your Virus\nfilter using our site."));
    Button1->setText(Pick(l, u"&Atualizar", u"&Get"));
    Button2->setText(Pick(l, u"&Cancelar", u"&Cancel"));
}

QString TFFTPVirus::statusText() const {
    return StatusPanel->text();
}

void TFFTPVirus::setStatus(const QString& text) {
    StatusPanel->setText(text);
    StatusPanel->setToolTip(text);
    // A status that wraps onto more lines takes its room from the window, not from the
    // controls above it.
    const int needed = layout()->totalHeightForWidth(width());
    // The window only grows, never shrinks: a panel needing 240 pixels in a 200-pixel window
    // resizes it to 240.
    if (needed > height())
        resize(width(), needed);
}

// Button1 is enabled again here because `Button1Click` disabled it for the run.
void TFFTPVirus::showFailure(const QString& text) {
    setStatus(text);
    CurrentPrompter().warning(windowTitle(), text);
    Button1->setEnabled(true);
}

// A click during a transfer does nothing. Button1 stays disabled until a failure enables it or the
// window closes.
void TFFTPVirus::Button1Click() {
    if (m_transfer.isRunning())
        return;
    const Language l = m_state.LanguageFlag;
    Button1->setEnabled(false);
    setStatus(Pick(l, u"Download do arquivo de atualização do filtro. Aguarde...",
                   u"Filter downloading. Wait..."));
    PB->setValue(0);
    // Settings are read fresh on each attempt; `m_appDir` must end in a separator.
    const FtpSettings settings = FtpSettings::read(m_appDir + QStringLiteral("Conf/Sistema.ini"));
    // The remote path is `virusFile` alone, with no folder joined to it.
    m_transfer.download(settings, settings.virusFile, AppPaths::DataPath(kVirusUpdateFile));
}

void TFFTPVirus::SimpleFTP1Work(qint64 done, qint64 total) {
    const Language l = m_state.LanguageFlag;
    setStatus(Pick(l, u"Download do arquivo de atualização do filtro", u"Filter downloading"));
    // Without an announced size the bar runs without an end rather than guessing one.
    if (total > 0) {
        PB->setRange(0, 100);
        // Truncated, not rounded: 512 of 2048 bytes gives 25, and 2047 of 2048 gives 99. The range
        // is reset on each call because an earlier call may have set the busy range.
        PB->setValue(int(qBound(qint64(0), done * 100 / total, qint64(100))));
    } else {
        PB->setRange(0, 0);
    }
}

void TFFTPVirus::SimpleFTP1Finished(FtpTransfer::Outcome outcome, const FtpFailure& failure) {
    const Language l = m_state.LanguageFlag;
    // The range is restored because progress may have left the bar in its busy state.
    PB->setRange(0, 100);
    PB->setValue(0);
    // A cancel only comes from closing the window, so there is nothing to report.
    if (outcome == FtpTransfer::Outcome::Cancelled)
        return;
    if (outcome != FtpTransfer::Outcome::Done) {
        // The rules stay as they are: only a whole update is merged.
        const QString cause = FtpFailureText(failure, l);
        showFailure((outcome == FtpTransfer::Outcome::ConnectionFailed
                         ? Pick(l, u"Falha na conexão: ", u"Connection failed: ")
                         : Pick(l, u"Falha no download: ", u"Download failure: ")) +
                    cause);
        return;
    }
    setStatus(Pick(l, u"Terminado", u"Finished"));
    // The merge reads the downloaded file from disk, not any data held by the transfer.
    QFile file(AppPaths::DataPath(kVirusUpdateFile));
    if (!file.open(QIODevice::ReadOnly)) {
        showFailure(Pick(l, u"Arquivo de atualização não encontrado", u"File not found (Filters)"));
        return;
    }
    const VirusUpdateMerge merge =
        MergeVirusFilterUpdate(m_state.AdvFiltros, Cp1252::Decode(file.readAll()), l);
    // The status shows "Finished" before this point, so a refused update still replaces it with
    // the reason.
    if (merge.result != VirusUpdateMerge::Result::Merged) {
        // Nothing was merged; the window stays for another try or a cancel.
        showFailure(VirusUpdateRefusedText(merge, l));
        return;
    }
    // Saving and the callback happen only when something was added. A failed save is only warned
    // about; the window still notifies the caller and closes with accept.
    if (merge.added > 0) {
        QString saveError;
        if (!SaveFilterRules(m_state.AdvFiltros, AppPaths::DataPath(kFilterRulesFile), &saveError))
            CurrentPrompter().warning(windowTitle(), saveError);
        if (m_rulesChanged)
            m_rulesChanged();
    }
    accept();
}

void TFFTPVirus::Button2Click() {
    m_transfer.cancel();
    reject();
}

// Every way of closing cancels a running download first.
void TFFTPVirus::done(int result) {
    m_transfer.cancel();
    QDialog::done(result);
}

// The window lives on the stack and is freed when `exec` returns.
void ShowVirusFilterUpdate(MainState& state, const QString& appDir,
                           const std::function<void()>& rulesChanged, QWidget* parent) {
    TFFTPVirus window(state, appDir, rulesChanged, parent);
    CurrentPrompter().exec(window);
}
