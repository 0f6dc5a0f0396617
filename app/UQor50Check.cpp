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

#include <QProgressBar>

void TFmain::WireMailCheck() {
    m_classifier = std::make_unique<Classifier>(m_state, AppPaths::attachsDir());
    m_check = std::make_unique<MailCheck>(m_state, *m_classifier);
    MailCheck* check = m_check.get();
    check->setDialogParent(this);

    connect(this, &TFmain::getMessagesRequested, check, &MailCheck::startCheck);
    connect(this, &TFmain::deleteMarkedRequested, check, &MailCheck::deleteMarked);
    connect(this, &TFmain::cancelRequested, check, &MailCheck::cancel);

    connect(check, &MailCheck::statusTextChanged, this, &TFmain::SetStatusText);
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
    connect(check, &MailCheck::progressMaximumChanged, PB, &QProgressBar::setMaximum);
    connect(check, &MailCheck::progressValueChanged, PB, &QProgressBar::setValue);
    connect(check, &MailCheck::busyChanged, this, &TFmain::SetRunning);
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
