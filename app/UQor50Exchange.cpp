// The main window's openers of the windows that talk to other servers: the domain-owner lookup
// from the message menus, the black-list exchange from the black-list page and the virus-filter
// update from the rules page.
#include "UQor50.h"

#include "DataFileSet.h"
#include "ExtStringGrid.h"
#include "Language.h"
#include "Prompter.h"
#include "RowViews.h"
#include "UFTP.h"
#include "UFTPVirus.h"
#include "Udominio.h"

#include <QListWidget>
#include <QRadioButton>

void TFmain::Dequemodomnio1Click() {
    // The speed button can be pressed before any row was clicked: the grid's row then.
    const int row = m_state.CurrentMessageRow > 0 ? m_state.CurrentMessageRow : Adv->Row();
    openDomainOwner(m_state.Adv, row);
}

void TFmain::Aquempertenceodomnio1Click() {
    openDomainOwner(m_state.AdvApagadas, DeletedGridRow);
}

void TFmain::openDomainOwner(const ExtGridData& grid, int row) {
    // A row that holds no message has no domain to ask about.
    if (row <= 0 || row >= grid.RowCount() || !MessageRowView(grid, row).holdsMessage())
        return;
    const MessageRowView message(grid, row);
    m_state.LookupSender = message.sender();
    m_state.LookupReplyTo = message.replyTo();
    m_state.LookupReturnPath = message.returnPath();
    ShowDomainOwner(m_state, m_appDir, this);
}

void TFmain::BMinhaClick() {
    // The list sent is the one shown: the user's own.
    if (!RBMinha->isChecked()) {
        RBMinha->setChecked(true);
        showBlackList();
    }
    if (m_state.MyList.isEmpty()) {
        CurrentPrompter().information(windowTitle(),
                                      Pick(m_state.LanguageFlag,
                                           u"Sua lista negra está vazia: não há o que enviar.",
                                           u"Your black list is empty: nothing to send."));
        return;
    }
    m_state.FtpUploadMode = true;
    ShowListExchange(m_state, m_appDir, {}, this);
}

void TFmain::BNacionalClick() {
    m_state.FtpDownloadMode = true;
    // The downloaded list is used at once, so a later edit cannot write the old one back.
    ShowListExchange(
        m_state, m_appDir,
        [this] {
            QString error;
            if (!LoadNationalList(m_state, &error))
                reportLoadProblem(error);
            showBlackList();
        },
        this);
}

void TFmain::BatualizaClick() {
    ShowVirusFilterUpdate(m_state, m_appDir, {}, this);
}
