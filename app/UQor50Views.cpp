// The openers of the two message viewers: the header with its reasons, and the body, fetched
// from the server first when only the header was read.
#include "StoredWords.h"
#include "UQor50.h"

#include "ExtStringGrid.h"
#include "Language.h"
#include "MailCheck.h"
#include "Prompter.h"
#include "RowViews.h"
#include "UApres.h"
#include "UCabec.h"
#include "Ucorpo.h"

void TFmain::Mostrarocabealhodamensagem1Click() {
    if (m_state.Adv.RowCount() < 2 || !MessageRowView(m_state.Adv, 1).holdsMessage() ||
        currentMessage() == 0)
        return;
    TFCabec viewer(m_state, m_images.get(), this);
    CurrentPrompter().exec(viewer);
    update();
}

void TFmain::Vercorpodamensagem1Click() {
    const int row = currentMessage();
    const MessageRowView message(m_state.Adv, row);
    if (row == 0 || message.isDeleted())
        return;
    const Language l = m_state.LanguageFlag;
    // The POP3 session is busy, and the rows may change under the viewer.
    if (m_running) {
        CurrentPrompter().information(
            QStringLiteral("Qor"),
            Pick(l, u"Aguarde o fim da leitura ou da exclusão das mensagens.",
                 u"Wait until the check or the deletion ends."));
        return;
    }
    bool ok = false;
    const int index = message.messageIndexText().trimmed().toInt(&ok);
    if (!ok || index < 1 || index >= m_state.BodyTexts.size())
        return;
    if (m_state.BodyTexts.at(index) != StoredWord::HeaderOnlyBody) {
        showBody(row);
        return;
    }
    if (message.isWebMail()) {
        CurrentPrompter().information(
            QStringLiteral("Qor"),
            Pick(l, u"Mensagem de WebMail não pode ser lida", u"WebMail message cannot be read"));
        return;
    }
    FApres->showWait(l);
    connect(
        m_check.get(), &MailCheck::bodyRead, this,
        [this](int readRow, bool read) {
            // A failed fetch was reported by the check; the wait ends either way.
            FApres->hideWait();
            if (read)
                showBody(readRow);
        },
        Qt::SingleShotConnection);
    if (!m_check->ReadSelectedBody(row)) {
        // Nothing started: no answer will come.
        disconnect(m_check.get(), &MailCheck::bodyRead, this, nullptr);
        FApres->hideWait();
    }
}

void TFmain::showBody(int row) {
    if (row < 1 || row >= m_state.Adv.RowCount())
        return;
    if (!m_state.VirusFound)
        hideActivity();
    m_state.CurrentMessageRow = row;
    {
        TFcorpo viewer(m_state, m_images.get(), this);
        CurrentPrompter().exec(viewer);
    }
    MessageRowWriter message(m_state.Adv, row);
    message.setReadStatePicture(message.hasAttachments() ? ImageOpenedWithAttachments
                                                         : ImageOpenedNoAttachment);
    message.setReadWhole(true);
    update();
}
