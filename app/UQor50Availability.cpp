// Which controls of the main window can be used now. A control whose window this version does
// not have yet is disabled for good and its tip says so; the others follow the state: the
// language already chosen, an account to act on.
#include "UQor50.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace {

QString notAvailable(int languageFlag) {
    return languageFlag == 1 ? QStringLiteral("Not available in this version")
                             : QStringLiteral("Não disponível nesta versão");
}

// "Mostra o Corpo da mensagem (não disponível nesta versão)": what it would do, and why not.
QString withNotice(const QString& what, int languageFlag) {
    QString text = what;
    text.remove(u'&');
    const QString notice = notAvailable(languageFlag);
    if (text.isEmpty())
        return notice;
    return text + QStringLiteral(" (") + notice.at(0).toLower() + notice.mid(1) + u')';
}

} // namespace

void TFmain::MarkUnavailable() {
    // The header and body viewers, the lists' and favourites' editing, the filter wizard, the
    // domain-owner lookup and the list exchange.
    m_unavailable = {N5,
                     Vercorpodamensagem1,
                     Mostrarocabealhodamensagem1,
                     Adicionaraosmeusfavoritos1,
                     Adicionaroassuntoaofiltro1,
                     Adicionarnaminhalistanegra1,
                     Dequemodomnio1,
                     Aquempertenceodomnio1,
                     SBCorpo,
                     SBCabec,
                     SBFavo,
                     SBlistanegra,
                     SBDominio,
                     SBAssunto,
                     BFiltros,
                     Batualiza,
                     BMinha,
                     BNacional,
                     BLNAdicionar,
                     BLNExcluir,
                     EFavEmail,
                     BFavIncluiEmail,
                     BFavExcluiEmail,
                     EFavAssunto,
                     BFavIncluiAssunto,
                     BFavExcluiAssunto};
    for (QObject* control : std::as_const(m_unavailable)) {
        if (auto* action = qobject_cast<QAction*>(control))
            action->setEnabled(false);
        else if (auto* widget = qobject_cast<QWidget*>(control))
            widget->setEnabled(false);
    }
    for (QMenu* menu : {PopupMenu1, PopupMenu3})
        menu->setToolTipsVisible(true);
    // The statistics window: the chart item of the side bar.
    QListWidgetItem* chart = Outlook1->item(PageChart);
    chart->setFlags(chart->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
}

bool TFmain::IsAvailable(const QObject* control) const {
    return !m_unavailable.contains(const_cast<QObject*>(control));
}

void TFmain::SetUnavailableTips() {
    const int l = m_state.LanguageFlag;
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
    QListWidgetItem* chart = Outlook1->item(PageChart);
    chart->setToolTip(withNotice(chart->text(), l));
}

void TFmain::UpdateLanguageActions() {
    // The language in use has nothing to switch to.
    const bool english = m_state.LanguageFlag == 1;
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
