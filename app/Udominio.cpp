/*
 * The domain-owner window takes the sender, reply-to or return-path address, or a typed one, into
 * EEmail. lookUp checks the domain, picks a country's WHOIS server and starts m_query while a
 * window-modal wait window shows. queryFinished turns the result into a status line plus answer
 * lines and picks an owner address out of it for Edit1. showPage joins the status line, the
 * country line and the answer, saves the page as Attachs/vedomain.txt and shows it as plain text.
 * The Cancel button, closing the wait window and ending the dialog each cancel the query. The
 * sender is looked up once, just after the first show.
 */
#include "Udominio.h"

#include "AtomicFile.h"
#include "DomainLookup.h"
#include "Language.h"
#include "MainState.h"
#include "Prompter.h"

#include "DesktopOpener.h"
#include <QAction>
#include <QDir>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Named returns its argument, so an object can be created, named and stored in one expression.
template <typename T> T* Named(T* object, const char* name) {
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

// Added as the last answer line when result.truncated is set.
QString CutNote(Language language) {
    return Pick(language, u"[Resposta cortada: o servidor enviou mais de 1 MiB]",
                u"[Answer cut: the server sent more than 1 MiB]");
}

QString CancelledMessage(Language language) {
    return Pick(language, u"Consulta cancelada", u"Lookup cancelled");
}

QString UnfinishedMessage(Language language) {
    return Pick(language,
                u"Resposta possivelmente incompleta: o servidor não terminou de responder",
                u"Answer possibly incomplete: the server did not finish its answer");
}

} // namespace

TFdominio::TFdominio(MainState& state, const QString& appDir, QWidget* parent)
    : QDialog(parent), m_state(state), m_appDir(appDir) {
    setObjectName(QStringLiteral("TFdominio"));
    setModal(true);
    buildWindow();
    // The connection is made before any lookup can start; the first lookup is deferred to
    // showEvent.
    connect(&m_query, &WhoisQuery::finished, this, &TFdominio::queryFinished);
    FormShow();
}

TFdominio::~TFdominio() = default;

void TFdominio::buildWindow() {
    auto* layout = new QVBoxLayout(this);
    auto* menu = Named(new QMenuBar(this), "MainMenu1");
    // Arquivo1 is an action placed straight on the menu bar, with no menu under it: triggering it
    // closes the dialog. Its text is set in FormShow.
    Arquivo1 = Named(menu->addAction(QString()), "Arquivo1");
    connect(Arquivo1, &QAction::triggered, this, &TFdominio::Arquivo1Click);
    layout->setMenuBar(menu);

    GroupBox1 = Named(new QGroupBox(this), "GroupBox1");
    auto* choices = new QHBoxLayout(GroupBox1);
    Rremetente = Named(new QRadioButton(GroupBox1), "Rremetente");
    Rresponder = Named(new QRadioButton(GroupBox1), "Rresponder");
    Rdestinatario = Named(new QRadioButton(GroupBox1), "Rdestinatario");
    for (QRadioButton* radio : {Rremetente, Rresponder, Rdestinatario})
        choices->addWidget(radio);
    // Sender starts checked, to match the automatic sender lookup made after the first show.
    Rremetente->setChecked(true);
    connect(Rremetente, &QRadioButton::clicked, this, &TFdominio::RremetenteClick);
    connect(Rresponder, &QRadioButton::clicked, this, &TFdominio::RresponderClick);
    connect(Rdestinatario, &QRadioButton::clicked, this, &TFdominio::RdestinatarioClick);
    layout->addWidget(GroupBox1);

    auto* fields = new QGridLayout;
    Label1 = Named(new QLabel(this), "Label1");
    EEmail = Named(new QLineEdit(this), "EEmail");
    SpeedButton1 = Named(new QToolButton(this), "SpeedButton1");
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    Label2 = Named(new QLabel(this), "Label2");
    Edit1 = Named(new QLineEdit(this), "Edit1");
    SpeedButton2 = Named(new QToolButton(this), "SpeedButton2");
    SpeedButton2->setIcon(style()->standardIcon(QStyle::SP_DialogYesButton));
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(EEmail, 0, 1);
    fields->addWidget(SpeedButton1, 0, 2);
    fields->addWidget(Label2, 1, 0);
    fields->addWidget(Edit1, 1, 1);
    fields->addWidget(SpeedButton2, 1, 2);
    layout->addLayout(fields);
    connect(SpeedButton1, &QToolButton::clicked, this, &TFdominio::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TFdominio::SpeedButton2Click);
    // Enter in the address field does the same as the lookup button.
    connect(EEmail, &QLineEdit::returnPressed, this, &TFdominio::SpeedButton1Click);

    // What a register answers is written by whoever registered the domain: it is shown as
    // plain text and never read as markup.
    WebBrowser1 = Named(new QPlainTextEdit(this), "WebBrowser1");
    WebBrowser1->setReadOnly(true);
    WebBrowser1->setLineWrapMode(QPlainTextEdit::NoWrap);
    WebBrowser1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(WebBrowser1, 1);

    // Window-modal, the wait window blocks only this dialog while a query runs.
    FAguardar = Named(new QDialog(this), "FAguardar");
    FAguardar->setWindowModality(Qt::WindowModal);
    auto* wait = new QVBoxLayout(FAguardar);
    LAguardar = Named(new QLabel(FAguardar), "LAguardar");
    auto* busy = Named(new QProgressBar(FAguardar), "PBAguardar");
    // A range of 0 to 0 turns the bar into a busy indicator with no percentage.
    busy->setRange(0, 0);
    BCancelar = Named(new QPushButton(FAguardar), "BCancelar");
    // Enter belongs to the address field: it starts a lookup and must never give one up. A
    // button that takes focus as default would catch the Enter that started the lookup.
    BCancelar->setAutoDefault(false);
    BCancelar->setDefault(false);
    wait->addWidget(LAguardar);
    wait->addWidget(busy);
    wait->addWidget(BCancelar, 0, Qt::AlignRight);
    connect(BCancelar, &QPushButton::clicked, &m_query, &WhoisQuery::cancel);
    // Closing the wait window by its frame gives up as well.
    connect(FAguardar, &QDialog::rejected, &m_query, &WhoisQuery::cancel);
    resize(640, 480);
}

void TFdominio::FormShow() {
    const Language l = m_state.LanguageFlag;
    setWindowTitle(
        Pick(l, u"Qor 5.0 Registro do domínio", u"Qor 5.0 Domain registration (Data base)"));
    Arquivo1->setText(Pick(l, u"&Sair", u"&Exit"));
    GroupBox1->setTitle(
        Pick(l, u"Mostre a quem pertence este domínio", u"Show the registration data base"));
    Rremetente->setText(Pick(l, u"Remetente", u"Sender"));
    Rresponder->setText(Pick(l, u"Responder para", u"Reply-to"));
    Rdestinatario->setText(Pick(l, u"Retornar para", u"Return-path"));
    Label1->setText(Pick(l, u"Domínio do email", u"Email domain"));
    Label2->setText(Pick(l, u"Email do dono do domínio", u"Domain owner email"));
    SpeedButton1->setToolTip(
        Pick(l, u"Procura dono do domínio do email", u"Find domain owner email"));
    SpeedButton2->setToolTip(
        Pick(l, u"Envia mensagem para o dono do domínio", u"Send message to domain owner email"));
    FAguardar->setWindowTitle(Pick(l, u"Qor 5.0 - Aguardar", u"Qor 5.0 - Wait"));
    BCancelar->setText(Pick(l, u"&Cancelar", u"&Cancel"));
}

void TFdominio::showEvent(QShowEvent* event) {
    // The base class shows the window first; the one-time work after it is guarded by m_shownOnce.
    QDialog::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // The sender is looked up once the window stands, so that the wait window has a parent
    // on the screen.
    QTimer::singleShot(0, this, &TFdominio::RremetenteClick);
}

// Accept, reject, closing by the frame and Arquivo1's close() all reach done, so a running query
// is cancelled before the window goes.
void TFdominio::done(int result) {
    m_query.cancel();
    QDialog::done(result);
}

void TFdominio::RremetenteClick() {
    // With no stored address, the field and the page stay as they were, although the radio button
    // is now checked.
    if (m_state.LookupSender.isEmpty())
        return;
    EEmail->setText(m_state.LookupSender);
    lookUp();
}

void TFdominio::RresponderClick() {
    if (m_state.LookupReplyTo.isEmpty())
        return;
    EEmail->setText(m_state.LookupReplyTo);
    lookUp();
}

void TFdominio::RdestinatarioClick() {
    if (m_state.LookupReturnPath.isEmpty())
        return;
    EEmail->setText(m_state.LookupReturnPath);
    lookUp();
}

void TFdominio::SpeedButton1Click() {
    // An empty field starts no lookup.
    if (EEmail->text().isEmpty())
        return;
    lookUp();
}

void TFdominio::SpeedButton2Click() {
    // The field can be edited: only what an address may hold reaches the URL.
    const QString owner = ExtractEmailAddress(Edit1->text());
    if (owner.isEmpty())
        return;
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(owner);
    DesktopOpener::Open(url, m_state.LanguageFlag);
}

void TFdominio::Arquivo1Click() {
    close();
}

void TFdominio::lookUp() {
    // A new lookup starts from a clean page: a failure must not show the previous owner.
    m_query.cancel();
    m_memo.clear();
    Edit1->clear();
    const Language l = m_state.LanguageFlag;
    // A faulty domain stops here: no server is asked, and the page shows only the fault message.
    if (const WhoisDomainFault fault = WhoisDomainFaultOf(EEmail->text());
        fault != WhoisDomainFault::None) {
        // Not a country's fault: the page says what is wrong with the domain itself.
        m_lookupMessage = WhoisDomainFaultMessage(fault, l);
        m_countryLine.clear();
        showPage();
        return;
    }
    const QString domain = ExtractDomainForWhois(EEmail->text());
    const WhoisServerChoice choice = FindCountryWhoisServer(
        domain, m_state.CountryCodes, m_state.CountryNames, m_state.WhoisServers, l);
    m_lookupMessage = choice.message;
    m_countryLine = choice.countryLine;
    // A disabled choice shows its message and country line and starts no query.
    if (choice.disabled) {
        showPage();
        return;
    }
    LAguardar->setText(Pick(l, u"Consultando %1...", u"Asking %1...").arg(choice.server));
    // The previous answer is not this domain's: it goes while the new one is awaited.
    WebBrowser1->clear();
    FAguardar->show();
    // m_port is passed to every query.
    m_query.start(choice.server, domain, m_port);
}

void TFdominio::queryFinished(const WhoisQuery::Result& result) {
    FAguardar->hide();
    const Language l = m_state.LanguageFlag;
    // A timed-out query still counts as answered: whatever arrived before the timeout is shown, as
    // long as it is not blank.
    const bool answered = result.outcome == WhoisQuery::Outcome::Answered ||
                          result.outcome == WhoisQuery::Outcome::TimedOut;
    if (result.outcome == WhoisQuery::Outcome::Cancelled) {
        m_lookupMessage = CancelledMessage(l);
    } else if (!answered || result.answer.trimmed().isEmpty()) {
        m_lookupMessage = WhoisUnavailableMessage(l);
    } else {
        // A server that stopped short still said something worth reading; the first line
        // says that more may have been coming.
        if (result.unfinished)
            m_lookupMessage = UnfinishedMessage(l);
        QString answer = result.answer;
        // Removing '\r' first lets CRLF answers split cleanly on '\n': "a\r\nb" gives the lines
        // "a" and "b".
        answer.remove(u'\r');
        m_memo = answer.split(u'\n');
        if (result.truncated)
            m_memo << CutNote(l);
        // Only an answer holding '@' fills Edit1, in lower case; otherwise Edit1 stays as lookUp
        // cleared it.
        if (answer.contains(u'@'))
            Edit1->setText(ExtractEmailAddress(answer).toLower());
    }
    showPage();
}

void TFdominio::showPage() {
    const QString page = pageText();
    // The page is kept where the user can open it again; a failed save still shows it.
    QDir().mkpath(m_appDir + QStringLiteral("Attachs"));
    WriteFileAtomically(m_appDir + QStringLiteral("Attachs/vedomain.txt"), page.toUtf8());
    WebBrowser1->setPlainText(page);
}

QString TFdominio::pageText() const {
    // Line one is the status message and line two the country line, either of which may be empty;
    // the answer lines follow. A domain fault alone gives "message\n".
    QStringList lines{m_lookupMessage, m_countryLine};
    lines += m_memo;
    return lines.join(u'\n');
}

// The window lives on the stack, so returning from exec destroys it; any query still running was
// cancelled in done.
void ShowDomainOwner(MainState& state, const QString& appDir, QWidget* parent) {
    TFdominio window(state, appDir, parent);
    CurrentPrompter().exec(window);
}
