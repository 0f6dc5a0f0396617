// Teaching Qor from the main window: the black-list and favourites pages, the inbox actions that
// add a sender or a subject, and the rule grid with its wizard.
#include "StoredWords.h"
#include "UQor50.h"

#include "BlackListModel.h"
#include "ExtStringGrid.h"
#include "Language.h"
#include "ListEditing.h"
#include "MailText.h"
#include "Prompter.h"
#include "RowViews.h"
#include "RuleEditing.h"
#include "TeachingTexts.h"
#include "UAssFiltro.h"

#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

// Only a failed save that carries a message is shown. A success, or a failure with an empty
// message, passes silently.
void TFmain::reportSave(const SaveOutcome& outcome) {
    if (!outcome.ok && !outcome.message.isEmpty())
        CurrentPrompter().warning(QStringLiteral("Qor"), outcome.message);
}

// Row 0 is the title row. Rows past the end, or rows whose view holds no message, are also
// rejected.
bool TFmain::isMessageRow(int row) const {
    return row >= 1 && row < m_state.Adv.RowCount() &&
           MessageRowView(m_state.Adv, row).holdsMessage();
}

// Zero stands for "no message"; every caller tests for it before acting on the row.
int TFmain::currentMessage() const {
    const int row = m_state.CurrentMessageRow;
    return isMessageRow(row) ? row : 0;
}

// Add and Delete of the black list both follow ENegra's text. Each favourite Delete button follows
// its own edit box.
void TFmain::updateListButtons() {
    const bool address = !ENegra->text().isEmpty();
    BLNAdicionar->setEnabled(address);
    BLNExcluir->setEnabled(address);
    BFavExcluiEmail->setEnabled(!EFavEmail->text().isEmpty());
    BFavExcluiAssunto->setEnabled(!EFavAssunto->text().isEmpty());
}

// --- black lists ---------------------------------------------------------------------------------

void TFmain::showBlackList() {
    // The model is given the address of the list kept in m_state, switched by the National radio;
    // any other state shows the user's list.
    const IndexedTextList& list = RBNacional->isChecked() ? m_state.NationalList : m_state.MyList;
    LBNegraModel->show(&list);
}

void TFmain::BLNAdicionarClick() {
    addTypedBlackListEntry();
}

bool TFmain::addTypedBlackListEntry() {
    // The Mine radio picks the user's list; any other state adds to the national list.
    const BlackListKind kind = RBMinha->isChecked() ? BlackListKind::Mine : BlackListKind::National;
    const ListEdit edit = AddBlackListEntry(m_state, kind, ENegra->text());
    if (!edit.changed)
        return false; // empty, or already listed: the edit keeps its text
    ENegra->clear();
    // The model is told where the entry went in, and the view then scrolls so the new entry is
    // visible.
    const int at = int(edit.index);
    LBNegraModel->entryAdded(at);
    LBNegra->scrollTo(LBNegraModel->index(at));
    // A failed save is reported after the view is updated, and the entry stays listed.
    reportSave(edit.saved);
    return true;
}

void TFmain::BLNExcluirClick() {
    const BlackListKind kind = RBMinha->isChecked() ? BlackListKind::Mine : BlackListKind::National;
    // Removal is by the text in ENegra. When nothing matches, the edit keeps its text and nothing
    // else changes.
    const ListEdit edit = RemoveBlackListEntry(m_state, kind, ENegra->text());
    if (!edit.changed)
        return;
    ENegra->clear();
    LBNegraModel->entryRemoved(int(edit.index));
    reportSave(edit.saved);
}

void TFmain::LBNegraDblClick() {
    // A double-click copies the entry into ENegra, where Delete can then remove it.
    const QModelIndex current = LBNegra->currentIndex();
    if (current.isValid())
        ENegra->setText(current.data().toString());
}

void TFmain::Adicionarnaminhalistanegra1Click() {
    const int row = currentMessage();
    const QString sender = MessageRowView(m_state.Adv, row).sender();
    if (row == 0 || sender.isEmpty())
        return;
    RBMinha->setChecked(true); // shows the user's list
    ENegra->setText(sender);
    // The sender goes through the same path as a typed entry, and the checked Mine radio makes the
    // kind Mine. added is false when the sender was already listed.
    const bool added = addTypedBlackListEntry();
    // The status note is shown only when the sender still holds something after CleanListEntry,
    // and it tells whether it was new or already listed.
    if (!CleanListEntry(sender).isEmpty())
        showStatusNote([=](Language l) { return TeachingTexts::MyList(l, sender, added); });
}

// --- favourites ----------------------------------------------------------------------------------

namespace {

// The item inserted at the edit's index is the text now stored there, keeping the widget's rows in
// the same order as m_state.Favourites.
void AppendShown(QListWidget* list, const IndexedTextList& items, const ListEdit& edit) {
    if (edit.changed)
        list->insertItem(int(edit.index), items.at(edit.index));
}

void RemoveShown(QListWidget* list, const ListEdit& edit) {
    // takeItem hands the item back to the caller, so it is deleted here.
    if (edit.changed)
        delete list->takeItem(int(edit.index));
}

} // namespace

void TFmain::BincFavClick() {
    addTypedFavouriteSender();
}

bool TFmain::addTypedFavouriteSender() {
    if (EFavEmail->text().isEmpty()) {
        CurrentPrompter().information(QStringLiteral("Qor"),
                                      Pick(m_state.LanguageFlag,
                                           u"Falta informar o endereço de email favorito",
                                           u"Favorite Email missing"));
        return false;
    }
    const ListEdit edit =
        AddFavourite(m_state, StoredWord::FavouriteSenderPrefix, EFavEmail->text());
    AppendShown(LBFavoritos, m_state.Favourites, edit);
    reportSave(edit.saved);
    return edit.changed;
}

void TFmain::BIncAssuntoClick() {
    if (EFavAssunto->text().isEmpty()) {
        CurrentPrompter().information(
            QStringLiteral("Qor"), Pick(m_state.LanguageFlag, u"Falta informar o assunto favorito",
                                        u"Favorite subject missing"));
        return;
    }
    const ListEdit edit =
        AddFavourite(m_state, StoredWord::FavouriteSubjectPrefix, EFavAssunto->text());
    AppendShown(LBFavoritos, m_state.Favourites, edit);
    reportSave(edit.saved);
}

void TFmain::BexcfavClick() {
    // Removal goes by the edit's text as it stands, such as a whole entry placed there by a
    // double-click on the list.
    const ListEdit edit = RemoveFavourite(m_state, EFavEmail->text());
    if (!edit.changed)
        return;
    EFavEmail->clear();
    RemoveShown(LBFavoritos, edit);
    reportSave(edit.saved);
}

void TFmain::BExcAssuntoClick() {
    const ListEdit edit = RemoveFavourite(m_state, EFavAssunto->text());
    if (!edit.changed)
        return;
    EFavAssunto->clear();
    RemoveShown(LBFavoritos, edit);
    reportSave(edit.saved);
}

void TFmain::LBFavoritosDblClick() {
    const QListWidgetItem* item = LBFavoritos->currentItem();
    if (!item)
        return;
    // Entries starting with the sender mark go to the email box, and all others go to the subject
    // box.
    const QString entry = item->text();
    (entry.startsWith(QChar(StoredWord::FavouriteSenderMark)) ? EFavEmail : EFavAssunto)
        ->setText(entry);
}

void TFmain::Adicionaraosmeusfavoritos1Click() {
    const int row = currentMessage();
    const QString sender = MessageRowView(m_state.Adv, row).sender();
    if (row == 0 || sender.isEmpty())
        return;
    // Only the address part of the sender is made a favourite.
    const QString address = ExtractAddress(sender);
    EFavEmail->setText(address);
    const bool added = addTypedFavouriteSender();
    if (!CleanListEntry(address).isEmpty())
        showStatusNote([=](Language l) { return TeachingTexts::Favourites(l, address, added); });
}

// --- rules ---------------------------------------------------------------------------------------

void TFmain::Adicionaroassuntoaofiltro1Click() {
    const int row = currentMessage();
    if (row == 0)
        return;
    const QString subject = MessageRowView(m_state.Adv, row).subject();
    const bool added = AddSubjectRule(m_state, subject);
    // The new rule is the last row, and it is selected in the current column, but never below
    // column 1.
    if (added)
        AdvFiltros->SelectCell(qMax(1, AdvFiltros->Col()), m_state.AdvFiltros.RowCount() - 1);
    // Saved even when the subject was already a rule.
    reportSave(SaveFilters(m_state));
    // A subject that holds nothing to match on makes no rule, and the user is told why.
    if (CleanListEntry(subject).isEmpty())
        showStatusNote(&TeachingTexts::NoSubject);
    else
        showStatusNote([=](Language l) { return TeachingTexts::SubjectRule(l, subject, added); });
}

void TFmain::AdvFiltrosClickCell(int row, int col) {
    // The clicked cell is kept in m_state, where openFilterWizard reads FilterRow to pick the
    // rule.
    m_state.FilterCol = col;
    m_state.FilterRow = row;
    // The active box only toggles the rule; a click on its words opens it in the wizard.
    if (row > 0 && col != FilterRule::Number && col != FilterRule::Active)
        openFilterWizard(false);
}

void TFmain::AdvFiltrosCheckBoxClick(int col, int, bool) {
    // Kept at once: a rule switched off must stay off at the next start.
    if (col == FilterRule::Active)
        reportSave(SaveFilters(m_state));
}

void TFmain::BFiltrosClick() {
    // "Novo filtro" makes a rule: the wizard opens on "Incluir", never on the selected rule.
    openFilterWizard(true);
}

void TFmain::openFilterWizard(bool forNewRule) {
    // Row 0 is the title row, so the wizard falls back to the first rule.
    if (m_state.FilterRow == 0)
        m_state.FilterRow = 1;
    TFAssFiltro wizard(
        m_state, forNewRule ? TFAssFiltro::Opening::NewRule : TFAssFiltro::Opening::SelectedRule,
        this);
    // The wizard runs modally, and its save result is reported only when it actually saved.
    CurrentPrompter().exec(wizard);
    if (wizard.saved())
        reportSave(wizard.saveResult());
    // The rule grid is repainted whether or not the wizard saved.
    AdvFiltros->viewport()->update();
}
