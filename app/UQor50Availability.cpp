// Which controls of the main window can be used now. A control whose window this version does
// not have yet is disabled for good and its tip says so; the others follow the state: the
// language already chosen, an account to act on.
#include "Language.h"
#include "UQor50.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace {

QString notAvailable(Language language) {
    return pick(language, "Não disponível nesta versão", "Not available in this version");
}

// "Mostra o Corpo da mensagem (não disponível nesta versão)": what it would do, and why not.
QString withNotice(const QString& what, Language language) {
    QString text = what;
    text.remove(u'&');
    const QString notice = notAvailable(language);
    if (text.isEmpty())
        return notice;
    return text + QStringLiteral(" (") + notice.at(0).toLower() + notice.mid(1) + u')';
}

} // namespace

void TFmain::MarkUnavailable() {
    // Every window of the program is built; a control whose window is missing goes here.
    m_unavailable = {};
    for (QObject* control : std::as_const(m_unavailable)) {
        if (auto* action = qobject_cast<QAction*>(control))
            action->setEnabled(false);
        else if (auto* widget = qobject_cast<QWidget*>(control))
            widget->setEnabled(false);
    }
    for (QMenu* menu : {PopupMenu1, PopupMenu3})
        menu->setToolTipsVisible(true);
    // Until a deleted message's row is right-clicked there is no domain to ask about.
    Aquempertenceodomnio1->setEnabled(false);
}

bool TFmain::IsAvailable(const QObject* control) const {
    return !m_unavailable.contains(const_cast<QObject*>(control));
}

void TFmain::SetUnavailableTips() {
    const Language l = m_state.LanguageFlag;
    for (QObject* control : std::as_const(m_unavailable)) {
        if (auto* action = qobject_cast<QAction*>(control)) {
            const QString tip = withNotice(action->text(), l);
            action->setToolTip(tip);
            action->setStatusTip(tip);
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            // A speed button's hint says what it does; a push button's text does.
            button->setToolTip(
                withNotice(button->toolTip().isEmpty() ? button->text() : button->toolTip(), l));
        } else if (auto* widget = qobject_cast<QWidget*>(control)) {
            widget->setToolTip(notAvailable(l));
        }
    }
}

void TFmain::UpdateLanguageActions() {
    // The language in use has nothing to switch to.
    const bool english = m_state.LanguageFlag == Language::English;
    for (QAction* action : {ToolButton1, English1})
        action->setEnabled(!english);
    for (QAction* action : {ToolButton2, Portugus1})
        action->setEnabled(english);
}

bool TFmain::HasSelectedAccount() const {
    const int row = m_state.CurrentAccountRow;
    return row > 0 && row < m_state.AdvContas.RowCount() &&
           !m_state.AdvContas.Cells(AccountRow::Name, row).isEmpty();
}

void TFmain::UpdateAccountActions() {
    // Adding always works; the others act on the account row last clicked.
    const bool idle = !m_running;
    const bool selected = idle && HasSelectedAccount();
    SBinclui->setEnabled(idle);
    Incluirnovaconta1->setEnabled(idle);
    for (QToolButton* button : {SBAltera, SBExclui})
        button->setEnabled(selected);
    for (QAction* action : {Alterarcontaselecionada1, Alterarsenha1, Excluircontaselecionada1})
        action->setEnabled(selected);
}
