// The main window and the check and deletion flow: the toolbar asks, the flow reports back
// through its signals (status panels, LED, activity picture, progress, busy state), and the
// account buttons open the account form.
#include "Language.h"
#include "UQor50.h"

#include "Accounts.h"
#include "AppPaths.h"
#include "Classifier.h"
#include "ExtStringGrid.h"
#include "Led.h"
#include "MailCheck.h"
#include "Prompter.h"
#include "UIncluiContas.h"
#include "UQor50Progress.h"

void TFmain::wireMailCheck() {
    m_classifier = std::make_unique<Classifier>(m_state, AppPaths::AttachsDir());
    m_check = std::make_unique<MailCheck>(m_state, *m_classifier);
    MailCheck* check = m_check.get();
    check->setDialogParent(this);

    connect(this, &TFmain::getMessagesRequested, check, &MailCheck::startCheck);
    connect(this, &TFmain::deleteMarkedRequested, check, &MailCheck::deleteMarked);
    connect(this, &TFmain::cancelRequested, check, &MailCheck::cancel);

    // The counters and the progress change at every message: they are shown at a steady pace,
    // so that a check does not repaint the window once per message.
    m_progress = new ProgressDisplay(
        PB, [this](int panel, const QString& text) { setStatusText(panel, text); }, this);
    connect(check, &MailCheck::statusTextChanged, this, [this](int panel, const QString& text) {
        if (panel == 0)
            setStatusText(panel, text);
        else
            m_progress->setText(panel, text);
    });
    // Red while a server is connected; amber after a run that did not do all it was asked (the
    // status says what), lime otherwise.
    const auto showConnection = [this, check](bool connected) {
        DDHLed1->setLitColor(connected                ? QColor(230, 0, 0)
                             : check->lastRunFailed() ? QColor(255, 160, 0)
                                                      : QColor(0, 230, 0));
        DDHLed1->setLit(true);
    };
    connect(check, &MailCheck::connectionChanged, this, showConnection);
    connect(check, &MailCheck::runEnded, this, [showConnection] { showConnection(false); });
    // The status texts follow the language.
    connect(this, &TFmain::languageChanged, check, &MailCheck::retranslateStatus);
    connect(check, &MailCheck::activityChanged, this, [this](int picture) {
        if (picture)
            ShowActivity(picture);
        else
            hideActivity();
    });
    connect(check, &MailCheck::progressMaximumChanged, m_progress, &ProgressDisplay::setMaximum);
    connect(check, &MailCheck::progressValueChanged, m_progress, &ProgressDisplay::setValue);
    connect(check, &MailCheck::busyChanged, this, [this](bool busy) {
        if (!busy)
            m_progress->flush();
        setRunning(busy);
    });
    connect(check, &MailCheck::deleteAvailableChanged, this, &TFmain::updateDeleteButton);
    connect(check, &MailCheck::markedCountChanged, this, &TFmain::updateDeleteButton);
    connect(check, &MailCheck::inboxContextMenuEnabled, this,
            [this](bool enabled) { m_inboxMenuEnabled = enabled; });
    connect(check, &MailCheck::inboxPageRequested, this, [this] { setPage(PageInbox); });
    connect(check, &MailCheck::accountsPageRequested, this, [this] { setPage(PageAccounts); });

    connect(this, &TFmain::addAccountRequested, this, [this] {
        if (!m_running)
            AddAccountWithForm(m_state, this);
        updateAccountActions();
    });
    connect(this, &TFmain::alterAccountRequested, this, &TFmain::alterAccount);
    connect(this, &TFmain::changePasswordRequested, this, [this] {
        if (!m_running)
            ChangePasswordWithForm(m_state, this);
        updateAccountActions();
    });
    connect(this, &TFmain::deleteAccountRequested, this, &TFmain::Excluircontaselecionada1Click);
}

void TFmain::alterAccount() {
    if (!m_running)
        AlterAccountWithForm(m_state, m_state.CurrentAccountRow, this);
    updateAccountActions();
}

void TFmain::AdvContasClickCell(int row, int col) {
    if (row <= 0)
        return;
    if (row < m_state.AdvContas.RowCount()) {
        m_state.CurrentAccountRow = row;
        m_state.CurrentAccountCol = col;
    } else {
        m_state.AdvContas.SetRow(1);
        m_state.CurrentAccountRow = 0;
        m_state.CurrentAccountCol = 0;
    }
    updateAccountActions();
}

void TFmain::AdvContasCheckBoxClick(int, int, bool) {
    // A ticked or cleared account is kept at once, once there is an account at all.
    if (!m_state.AdvContas.Cells(AccountRow::Name, 1).isEmpty())
        saveAccountsReporting();
}

void TFmain::Excluircontaselecionada1Click() {
    const int row = m_state.CurrentAccountRow;
    if (m_running || row <= 0 || row >= m_state.AdvContas.RowCount())
        return;
    const QString question =
        Pick(m_state.LanguageFlag, "Deseja excluir a conta ", "Are you sure to delete account ");
    if (CurrentPrompter().question(QStringLiteral("Qor"),
                                   question + m_state.AdvContas.Cells(AccountRow::Name, row)) !=
        Prompter::Answer::Yes)
        return;
    if (m_state.AdvContas.RowCount() - m_state.AdvContas.FixedRows() > 1) {
        m_state.AdvContas.RemoveRows(row, 1);
    } else {
        // The last account: the grid keeps one empty data row, as at a first start.
        m_state.AdvContas.ClearRowRange(row, 1);
    }
    saveAccountsReporting();
    updateAccountActions();
}

void TFmain::saveAccountsReporting() {
    const SaveOutcome saved = SaveAccounts(m_state);
    if (!saved.ok)
        CurrentPrompter().warning(QStringLiteral("Qor"), saved.message);
}
