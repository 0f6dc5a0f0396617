// Which controls of the main window can be used now: they follow the state (the language
// already chosen, an account to act on).
#include "Language.h"
#include "UQor50.h"

#include <QAction>
#include <QToolButton>

void TFmain::updateLanguageActions() {
    // The language in use has nothing to switch to.
    const bool english = m_state.LanguageFlag == Language::English;
    for (QAction* action : {ToolButton1, English1})
        action->setEnabled(!english);
    for (QAction* action : {ToolButton2, Portugus1})
        action->setEnabled(english);
}

bool TFmain::hasSelectedAccount() const {
    const int row = m_state.CurrentAccountRow;
    return row > 0 && row < m_state.AdvContas.RowCount() &&
           !m_state.AdvContas.Cells(AccountRow::Name, row).isEmpty();
}

void TFmain::updateAccountActions() {
    // Adding always works; the others act on the account row last clicked.
    const bool idle = !m_running;
    const bool selected = idle && hasSelectedAccount();
    SBinclui->setEnabled(idle);
    Incluirnovaconta1->setEnabled(idle);
    for (QToolButton* button : {SBAltera, SBExclui})
        button->setEnabled(selected);
    for (QAction* action : {Alterarcontaselecionada1, Alterarsenha1, Excluircontaselecionada1})
        action->setEnabled(selected);
}
