// The main window and the check and deletion flow: the toolbar asks, the flow reports back
// through its signals (status panels, LED, activity picture, progress, busy state), and the
// account buttons open the account form.
#include "UQor50.h"

#include "AppPaths.h"
#include "Classifier.h"
#include "ExtStringGrid.h"
#include "Led.h"
#include "MailCheck.h"
#include "UIncluiContas.h"
#include "UQor50Progress.h"

void TFmain::WireMailCheck() {
    m_classifier = std::make_unique<Classifier>(m_state, AppPaths::attachsDir());
    m_check = std::make_unique<MailCheck>(m_state, *m_classifier);
    MailCheck* check = m_check.get();
    check->setDialogParent(this);

    connect(this, &TFmain::getMessagesRequested, check, &MailCheck::startCheck);
    connect(this, &TFmain::deleteMarkedRequested, check, &MailCheck::deleteMarked);
    connect(this, &TFmain::cancelRequested, check, &MailCheck::cancel);

    // The counters and the progress change at every message: they are shown at a steady pace,
    // so that a check does not repaint the window once per message.
    m_progress = new TProgressDisplay(
        PB, [this](int panel, const QString& text) { SetStatusText(panel, text); }, this);
    connect(check, &MailCheck::statusTextChanged, this, [this](int panel, const QString& text) {
        if (panel == 0)
            SetStatusText(panel, text);
        else
            m_progress->setText(panel, text);
    });
    connect(check, &MailCheck::connectionChanged, this, [this](bool connected) {
        // Red while a server is connected, lime otherwise.
        DDHLed1->setLitColor(connected ? QColor(230, 0, 0) : QColor(0, 230, 0));
        DDHLed1->setLit(true);
    });
    connect(check, &MailCheck::activityChanged, this, [this](int picture) {
        if (picture)
            ShowActivity(picture);
        else
            HideActivity();
    });
    connect(check, &MailCheck::progressMaximumChanged, m_progress, &TProgressDisplay::setMaximum);
    connect(check, &MailCheck::progressValueChanged, m_progress, &TProgressDisplay::setValue);
    connect(check, &MailCheck::busyChanged, this, [this](bool busy) {
        if (!busy)
            m_progress->flush();
        SetRunning(busy);
    });
    connect(check, &MailCheck::deleteAvailableChanged, this, &TFmain::UpdateDeleteButton);
    connect(check, &MailCheck::markedCountChanged, this, &TFmain::UpdateDeleteButton);
    connect(check, &MailCheck::inboxContextMenuEnabled, this,
            [this](bool enabled) { m_inboxMenuEnabled = enabled; });
    connect(check, &MailCheck::inboxPageRequested, this, [this] { SetPage(PageInbox); });
    connect(check, &MailCheck::accountsPageRequested, this, [this] { SetPage(PageAccounts); });

    connect(this, &TFmain::addAccountRequested, this, [this] {
        if (!m_running)
            AddAccountWithForm(m_state, this);
    });
    connect(this, &TFmain::alterAccountRequested, this, &TFmain::AlterAccount);
    connect(this, &TFmain::changePasswordRequested, this, [this] {
        if (!m_running)
            ChangePasswordWithForm(m_state, this);
    });
    // "Excluir conta selecionada" (deleteAccountRequested) removes the account row of
    // CurrentAccountRow and saves the accounts; it is wired where the account handlers live.
}

void TFmain::AlterAccount() {
    if (!m_running)
        AlterAccountWithForm(m_state, m_state.CurrentAccountRow, this);
}
