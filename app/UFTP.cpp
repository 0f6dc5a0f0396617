/*
 * Exchanges the user's black list with the update server, either way, in one modal window. The
 * direction comes from `m_state.FtpUploadMode`: on start, a download fetches the general list into
 * the data folder, and an upload first writes `MyList` to a file the user names and then sends
 * that file. The transfer object's connected, progress and finished signals drive the status
 * label, the two byte counters and the bar. `done` is the one exit for every way of closing: it
 * cancels any transfer and clears both mode flags, so a caller must set the mode again before each
 * opening.
 */
#include "UFTP.h"

#include "AppPaths.h"
#include "AtomicFile.h"
#include "Cp1252.h"
#include "DataFileSet.h"
#include "GradientCaption.h"
#include "Language.h"
#include "MainState.h"
#include "Prompter.h"
#include "UHelp.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Sets the object name and returns the same pointer, so a widget can be created, named and stored
// in one expression.
template <typename T> T* Named(T* object, const char* name) {
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

// `appDir` is joined without a separator, so it must end in one: "/opt/app/" gives
// "/opt/app/Conf/Sistema.ini".
QString SistemaIni(const QString& appDir) {
    return appDir + QStringLiteral("Conf/Sistema.ini");
}

} // namespace

// The signals are connected before `FormShow`, and the transfer is a member, so it lives and dies
// with the window.
TFFTP::TFFTP(MainState& state, const QString& appDir, std::function<void()> generalListReplaced,
             QWidget* parent)
    : QDialog(parent), m_state(state), m_appDir(appDir),
      m_generalListReplaced(std::move(generalListReplaced)) {
    setObjectName(QStringLiteral("TFFTP"));
    setModal(true);
    buildWindow();
    connect(&m_transfer, &FtpTransfer::connected, this, &TFFTP::NMFTP1Connect);
    connect(&m_transfer, &FtpTransfer::progress, this, &TFFTP::NMFTP1Progress);
    connect(&m_transfer, &FtpTransfer::finished, this, &TFFTP::NMFTP1Finished);
    // Sets the texts for the current mode at once, so the window is ready before `exec`.
    FormShow();
}

TFFTP::~TFFTP() = default;

void TFFTP::buildWindow() {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakeGradientCaption(this));
    Label1 = Named(new QLabel(this), "Label1");
    layout->addWidget(Label1);
    ProgressBar1 = Named(new QProgressBar(this), "ProgressBar1");
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    layout->addWidget(ProgressBar1);
    // File size and bytes moved sit side by side, each read-only edit inside its own titled group.
    auto* counts = new QHBoxLayout;
    GroupBox1 = Named(new QGroupBox(this), "GroupBox1");
    Edit1 = Named(new QLineEdit(GroupBox1), "Edit1");
    Edit1->setReadOnly(true);
    (new QVBoxLayout(GroupBox1))->addWidget(Edit1);
    GroupBox2 = Named(new QGroupBox(this), "GroupBox2");
    Edit2 = Named(new QLineEdit(GroupBox2), "Edit2");
    Edit2->setReadOnly(true);
    (new QVBoxLayout(GroupBox2))->addWidget(Edit2);
    counts->addWidget(GroupBox1);
    counts->addWidget(GroupBox2);
    layout->addLayout(counts);
    Label2 = Named(new QLabel(this), "Label2");
    Label2->setWordWrap(true);
    layout->addWidget(Label2);
    auto* buttons = new QHBoxLayout;
    Button3 = Named(new QPushButton(this), "Button3");
    Button1 = Named(new QPushButton(this), "Button1");
    Button2 = Named(new QPushButton(this), "Button2");
    Button4 = Named(new QPushButton(this), "Button4");
    // Auto-default is off on all four buttons, so pressing Enter does not start, cancel or close
    // anything on its own.
    for (QPushButton* button : {Button3, Button1, Button2, Button4}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    connect(Button3, &QPushButton::clicked, this, &TFFTP::Button3Click);
    connect(Button1, &QPushButton::clicked, this, &TFFTP::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFFTP::Button2Click);
    connect(Button4, &QPushButton::clicked, this, &TFFTP::Button4Click);
}

// Read on each call rather than cached, so every text and branch follows whatever the caller set
// before opening.
bool TFFTP::uploading() const {
    return m_state.FtpUploadMode;
}

// Also run again after a cancelled transfer or an unchosen file, to bring back the starting texts.
// It expects the caption made in `buildWindow` to hold a QLabel named "RxGradientCaption1".
void TFFTP::FormShow() {
    const Language l = m_state.LanguageFlag;
    const QString caption =
        Pick(l, u"UpLoad/DownLoad da Lista Negra", u"Black List UpLoad/DownLoad");
    setWindowTitle(caption);
    findChild<QLabel*>(QStringLiteral("RxGradientCaption1"))->setText(caption);
    Button1->setText(Pick(l, u"&Cancelar", u"&Cancel"));
    Button2->setText(QStringLiteral("&Ok"));
    Button4->setText(Pick(l, u"&Ajuda", u"&Help"));
    GroupBox1->setTitle(Pick(l, u"Tamanho do arquivo", u"File size"));
    if (uploading()) {
        GroupBox2->setTitle(Pick(l, u"Bytes enviados", u"Bytes sending"));
        Button3->setText(Pick(l, u"&Enviar", u"&Send"));
        Label2->setText(Pick(l,
                             u"Esta tela envia a sua lista negra  para a  Internet que\nserá "
                             u"anexada às outras listas gerando a Lista Negra\nGeral que você "
                             u"poderá fazer o download posteriormente.",
                             u"This form sends your BlackList to the Internet and this\nwill be "
                             u"joined to another list giving the National BlackList\nthat you can "
                             u"download it."));
        Label1->setText(Pick(l, u"Clique no botão enviar", u"Click in send button"));
    } else {
        GroupBox2->setTitle(Pick(l, u"Bytes recebidos", u"Bytes recevieds"));
        Button3->setText(Pick(l, u"&Receber", u"&Download"));
        Label2->setText(Pick(l,
                             u"Esta tela receberá a Lista Negra Geral da Internet, \natualizada e "
                             u"substituirá a lista existente no seu \ncomputador.",
                             u"This form download the National BlackList for the Internet, \nand "
                             u"replace the old BlackList in this computer."));
        Label1->setText(Pick(l, u"Clique no botão receber", u"Click in the download button"));
    }
    // Both counters are emptied so figures from an earlier transfer are not shown as the current
    // file.
    Edit1->clear();
    Edit2->clear();
}

// A second click while a transfer runs does nothing. Button3 stays hidden until the transfer
// finishes or the user declines the file dialog. The settings are read from Sistema.ini on every
// start, so edits to that file take effect without reopening the window.
void TFFTP::Button3Click() {
    if (m_transfer.isRunning())
        return;
    const Language l = m_state.LanguageFlag;
    Button3->hide();
    Label1->setText(Pick(l, u"Iniciando...", u"Begining..."));
    Edit1->clear();
    Edit2->clear();
    const FtpSettings settings = FtpSettings::read(SistemaIni(m_appDir));
    if (!uploading()) {
        // The remote path is the folder, a slash and the file name: folder "pub" and file
        // "geral.txt" give "pub/geral.txt". The local target is the national list file in the data
        // folder.
        m_transfer.download(settings, settings.generalListFolder + u'/' + settings.generalListFile,
                            AppPaths::DataPath(kNationalListFile));
        return;
    }
    // A non-native save dialog that starts in the program folder and adds ".txt" when the user
    // types no suffix.
    QFileDialog SD(this, QString(), m_appDir);
    SD.setObjectName(QStringLiteral("SD"));
    SD.setOption(QFileDialog::DontUseNativeDialog);
    SD.setAcceptMode(QFileDialog::AcceptSave);
    SD.setDefaultSuffix(QStringLiteral("txt"));
    SD.setNameFilter(QStringLiteral("Arquivo Texto (*.txt)"));
    // Nothing is sent unless the user named the file to send.
    if (CurrentPrompter().exec(SD) != QDialog::Accepted || SD.selectedFiles().isEmpty()) {
        Button3->show();
        FormShow();
        return;
    }
    const QString file = SD.selectedFiles().constFirst();
    // Each black-list address is encoded as CP1252 and ended with CRLF. An empty list still gives
    // an empty file, which is then sent.
    QByteArray bytes;
    for (const QString& address : m_state.MyList.items()) {
        Cp1252::EncodeAppend(address, bytes);
        bytes += "\r\n";
    }
    QString error;
    // When writing fails, the reason stays in Label1 and Button3 returns. `FormShow` is not
    // called, so the error is not overwritten.
    if (!WriteFileAtomically(file, bytes, &error)) {
        Label1->setText(Pick(l, u"Não foi possível gravar a lista: ", u"Cannot write the list: ") +
                        error);
        Button3->show();
        return;
    }
    // On the server the file keeps the name the user gave it locally, placed in the upload folder.
    m_transfer.upload(settings, file, settings.uploadFolder, QFileInfo(file).fileName());
}

void TFFTP::NMFTP1Connect() {
    const Language l = m_state.LanguageFlag;
    Label1->setText(
        uploading() ? Pick(l, u"Conectado. Iniciando o Upload", u"Connect. UpLoad starting")
                    : Pick(l, u"Conectado. Iniciando o download", u"Connect. Download starting"));
}

// The percentage is rounded to the nearest whole number: 1 of 3 bytes gives (100 + 1) / 3 = 33,
// and 2 of 3 gives 67. A total of zero leaves the size and the bar as they were, and `qBound`
// keeps the bar at 100 if `done` goes past `total`.
void TFFTP::NMFTP1Progress(qint64 done, qint64 total) {
    const Language l = m_state.LanguageFlag;
    Label1->setText(uploading() ? Pick(l, u"Enviando...", u"Sending...")
                                : Pick(l, u"Recebendo...", u"Receiving..."));
    if (total > 0)
        Edit1->setText(QString::number(total));
    Edit2->setText(QString::number(done));
    if (total > 0 && done > 0)
        ProgressBar1->setValue(
            int(qBound(qint64(0), (done * 100 + total / 2) / total, qint64(100))));
}

// Every outcome resets the bar and shows Button3 again, so another transfer can be started.
void TFFTP::NMFTP1Finished(FtpTransfer::Outcome outcome, const FtpFailure& failure) {
    const Language l = m_state.LanguageFlag;
    ProgressBar1->setValue(0);
    Button3->show();
    const QString cause = FtpFailureText(failure, l);
    switch (outcome) {
    case FtpTransfer::Outcome::Done:
        if (uploading()) {
            Label1->setText(
                Pick(l, u"Sua Lista Negra foi enviada com sucesso.", u"Upload success."));
        } else {
            Label1->setText(Pick(l, u"Lista Negra baixada com sucesso", u"Download success"));
            // Only a successful download runs the callback; an upload changes nothing locally.
            if (m_generalListReplaced)
                m_generalListReplaced();
        }
        return;
    case FtpTransfer::Outcome::ConnectionFailed:
        Label1->setText(Pick(l, u"Problema na coxeção ", u"Connection error ") + cause);
        return;
    case FtpTransfer::Outcome::TooLarge:
    case FtpTransfer::Outcome::TransferFailed:
        Label1->setText((uploading() ? Pick(l, u"Falha no envio: ", u"Upload failure: ")
                                     : Pick(l, u"Falha no download: ", u"Download failure: ")) +
                        cause);
        return;
    // A cancelled transfer shows no error; the window goes back to its starting texts.
    case FtpTransfer::Outcome::Cancelled:
        FormShow();
        return;
    }
}

// Both buttons cancel before closing. `done` cancels again, which covers closing by Esc or the
// title bar as well.
void TFFTP::Button1Click() {
    m_transfer.cancel();
    reject();
}

void TFFTP::Button2Click() {
    m_transfer.cancel();
    accept();
}

void TFFTP::Button4Click() {
    TFHelp::showTopic(QString::fromLatin1(HelpTopic::BlackList), m_state.LanguageFlag, this);
}

// Clearing the flags here means no later opening can inherit this window's direction.
void TFFTP::done(int result) {
    m_transfer.cancel();
    m_state.FtpDownloadMode = false;
    m_state.FtpUploadMode = false;
    QDialog::done(result);
}

// The window lives on the stack, so it is freed when this returns. The flags are cleared again
// after `exec`, whichever way the window closed.
void ShowListExchange(MainState& state, const QString& appDir,
                      const std::function<void()>& generalListReplaced, QWidget* parent) {
    TFFTP window(state, appDir, generalListReplaced, parent);
    CurrentPrompter().exec(window);
    state.FtpDownloadMode = false;
    state.FtpUploadMode = false;
}
