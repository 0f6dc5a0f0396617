// The domain-owner window: asks the WHOIS server of a sender's (or Reply-To's, or
// Return-Path's) country who owns the domain, shows the answer as plain text, keeps it in
// "Attachs/vedomain.txt", takes the first address in it as the owner's and can start a mail to
// the owner. The question runs on the event loop behind a wait window that can cancel it.
#pragma once

#include "WhoisQuery.h"

#include <QDialog>
#include <QStringList>

class MainState;
class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

class TFdominio : public QDialog {
    Q_OBJECT
public:
    // Reads the addresses from LookupSender, LookupReplyTo and LookupReturnPath and the domain
    // table from state; the sender's domain is looked up when the window is first shown.
    TFdominio(MainState& state, const QString& appDir, QWidget* parent = nullptr);
    ~TFdominio() override;

    void RremetenteClick();
    void RresponderClick();
    void RdestinatarioClick();
    // Looks the address in EEmail up again.
    void SpeedButton1Click();
    // Starts a mail to the owner's address in Edit1.
    void SpeedButton2Click();
    void Arquivo1Click();

    // The page as shown (and as saved in "Attachs/vedomain.txt").
    QString pageText() const;
    bool querying() const { return m_query.isRunning(); }
    // The port asked; tests point it at a server of their own.
    void setWhoisPort(quint16 port) { m_port = port; }
    void setWhoisTimeoutMs(int ms) { m_query.setTimeoutMs(ms); }

    QAction* Arquivo1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* Rremetente = nullptr;
    QRadioButton* Rresponder = nullptr;
    QRadioButton* Rdestinatario = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* EEmail = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QPlainTextEdit* WebBrowser1 = nullptr; // the page, always plain text
    // The wait window: what is being asked, and the button that gives up.
    QDialog* FAguardar = nullptr;
    QLabel* LAguardar = nullptr;
    QPushButton* BCancelar = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void buildWindow();
    void FormShow();
    // `FindCountryWhoisServer` then `DoWhois` for the address in EEmail.
    void lookUp();
    void queryFinished(const WhoisQuery::Result& result);
    // Puts the message and country lines above the answer, saves and shows the page.
    void showPage();

    MainState& m_state;
    QString m_appDir;
    WhoisQuery m_query;
    quint16 m_port = WhoisQuery::kPort;
    bool m_shownOnce = false;
    QString m_lookupMessage; // `LookupMessage`
    QString m_countryLine;   // `CountryLine`
    QStringList m_memo;      // `Memo1`: the answer's lines
};

// Opens the window modally through the prompter and frees it.
void ShowDomainOwner(MainState& state, const QString& appDir, QWidget* parent);
