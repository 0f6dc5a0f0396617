/*
 * A four-page wizard that adds, edits or removes one filter rule in m_state.AdvFiltros, at the row
 * m_state.FilterRow. Each show reads the language and the selected row, sets the texts and chooses
 * the opening action. Next and Back move between the page for the action, the page for the field,
 * the page for the condition and the page for the content. Along the way they fill the lists, and
 * they keep the chosen indices in m_field and m_condition, where −1 means none. Finish writes the
 * grid through InsertFilterRow, AlterFilterRow or DeleteFilterRow, saves with SaveFilters into
 * m_saveResult, sets m_saved and accepts. Cancel rejects without touching the grid.
 */
#include "UAssFiltro.h"
#include "StoredWords.h"

#include "GradientCaption.h"
#include "Language.h"
#include "MainState.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Sets the widget's object name and returns the same pointer, so a widget can be created and named
// in one expression.
template <typename T> T* Named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLineEdit* ReadOnlyEdit(QWidget* parent, const char* name) {
    auto* edit = Named(new QLineEdit(parent), name);
    edit->setReadOnly(true);
    return edit;
}

} // namespace

// `opening` is kept for showEvent, which uses it to decide whether the wizard opens on editing the
// selected rule.
TFAssFiltro::TFAssFiltro(MainState& state, Opening opening, QWidget* parent)
    : QDialog(parent), m_state(state), m_opening(opening) {
    setObjectName(QStringLiteral("TFAssFiltro"));
    buildWindow();
}

void TFAssFiltro::buildWindow() {
    auto* layout = new QVBoxLayout(this);
    RxGradientCaption1 = MakeGradientCaption(this);
    layout->addWidget(RxGradientCaption1);
    PageManager1 = Named(new QStackedWidget(this), "PageManager1");
    layout->addWidget(PageManager1, 1);

    // Page 0: the selected rule and the action.
    auto* principal = Named(new QWidget(PageManager1), "Principal");
    auto* p0 = new QVBoxLayout(principal);
    GBSelecionado = Named(new QGroupBox(principal), "GBSelecionado");
    auto* selected = new QFormLayout(GBSelecionado);
    LBOque = Named(new QLabel(GBSelecionado), "LBOque");
    LBCondicao = Named(new QLabel(GBSelecionado), "LBCondicao");
    LBConteudo = Named(new QLabel(GBSelecionado), "LBConteudo");
    // Each row gets an unnamed caption label that setTexts later finds by its row, so these rows
    // must stay the first three of the form, in this order. Plain text shows the rule's cells
    // literally.
    for (QLabel* label : {LBOque, LBCondicao, LBConteudo}) {
        label->setTextFormat(Qt::PlainText);
        selected->addRow(new QLabel(GBSelecionado), label);
    }
    GBOpcao = Named(new QGroupBox(principal), "GBOpcao");
    auto* options = new QVBoxLayout(GBOpcao);
    RBIncluir = Named(new QRadioButton(GBOpcao), "RBIncluir");
    RBAlterar = Named(new QRadioButton(GBOpcao), "RBAlterar");
    RBExcluir = Named(new QRadioButton(GBOpcao), "RBExcluir");
    for (QRadioButton* button : {RBIncluir, RBAlterar, RBExcluir})
        options->addWidget(button);
    p0->addWidget(GBSelecionado);
    p0->addWidget(GBOpcao);
    p0->addStretch(1);
    PageManager1->addWidget(principal);

    // Page 1: the field.
    auto* oque = Named(new QWidget(PageManager1), "Oque");
    auto* p1 = new QVBoxLayout(oque);
    GBOque = Named(new QGroupBox(oque), "GBOque");
    auto* g1 = new QVBoxLayout(GBOque);
    LInstrucaoOque = Named(new QLabel(GBOque), "LInstrucaoOque");
    LTituloOque = Named(new QLabel(GBOque), "LTituloOque");
    CBOque = Named(new QListWidget(GBOque), "CBOque");
    g1->addWidget(LInstrucaoOque);
    g1->addWidget(LTituloOque);
    g1->addWidget(CBOque, 1);
    p1->addWidget(GBOque);
    PageManager1->addWidget(oque);

    // Page 2: the condition.
    auto* condicao = Named(new QWidget(PageManager1), "Condicao");
    auto* p2 = new QVBoxLayout(condicao);
    GBCondicao = Named(new QGroupBox(condicao), "GBCondicao");
    auto* g2 = new QVBoxLayout(GBCondicao);
    LEscolhido = Named(new QLabel(GBCondicao), "LEscolhido");
    Eoque = ReadOnlyEdit(GBCondicao, "Eoque");
    LInstrucaoCondicao = Named(new QLabel(GBCondicao), "LInstrucaoCondicao");
    CBCondicao = Named(new QListWidget(GBCondicao), "CBCondicao");
    g2->addWidget(LEscolhido);
    g2->addWidget(Eoque);
    g2->addWidget(LInstrucaoCondicao);
    g2->addWidget(CBCondicao, 1);
    p2->addWidget(GBCondicao);
    PageManager1->addWidget(condicao);

    // Page 3: the content, or the confirmation of a removal.
    auto* conteudo = Named(new QWidget(PageManager1), "Conteudo");
    auto* p3 = new QVBoxLayout(conteudo);
    GBConteudo = Named(new QGroupBox(conteudo), "GBConteudo");
    auto* g3 = new QVBoxLayout(GBConteudo);
    LEscolhido1 = Named(new QLabel(GBConteudo), "LEscolhido1");
    Eoque1 = ReadOnlyEdit(GBConteudo, "Eoque1");
    LParaCondicao = Named(new QLabel(GBConteudo), "LParaCondicao");
    ECondicao = ReadOnlyEdit(GBConteudo, "ECondicao");
    LBFinalmente = Named(new QLabel(GBConteudo), "LBFinalmente");
    CBConteudo = Named(new QComboBox(GBConteudo), "CBConteudo");
    CBConteudo->setEditable(true);
    // Typed content is never added to the suggestion list, and the line edit holds at most 255
    // characters.
    CBConteudo->setInsertPolicy(QComboBox::NoInsert);
    CBConteudo->lineEdit()->setMaxLength(255);
    for (QWidget* w : std::initializer_list<QWidget*>{LEscolhido1, Eoque1, LParaCondicao, ECondicao,
                                                      LBFinalmente, CBConteudo})
        g3->addWidget(w);
    g3->addStretch(1);
    p3->addWidget(GBConteudo);
    PageManager1->addWidget(conteudo);

    auto* buttons = new QHBoxLayout;
    AssBCancelar = Named(new QPushButton(this), "AssBCancelar");
    AssBVoltar = Named(new QPushButton(this), "AssBVoltar");
    AssBAvancar = Named(new QPushButton(this), "AssBAvancar");
    AssBConcluir = Named(new QPushButton(this), "AssBConcluir");
    // Finish stays hidden until the content page finds the rule complete.
    AssBConcluir->setVisible(false);
    buttons->addWidget(AssBCancelar);
    buttons->addStretch(1);
    for (QPushButton* b : {AssBVoltar, AssBAvancar, AssBConcluir}) {
        // None of these buttons becomes the default, so Enter alone does not move or finish the
        // wizard.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    AssBCancelar->setAutoDefault(false);
    layout->addLayout(buttons);
    resize(520, 400);

    connect(RBIncluir, &QRadioButton::clicked, this, &TFAssFiltro::RBIncluirClick);
    connect(RBAlterar, &QRadioButton::clicked, this, &TFAssFiltro::RBAlterarClick);
    // Removal loads the selected rule just as editing does, so the removal page can show what will
    // go.
    connect(RBExcluir, &QRadioButton::clicked, this, &TFAssFiltro::RBAlterarClick);
    connect(CBOque, &QListWidget::itemClicked, this, &TFAssFiltro::CBOqueClick);
    // currentItemChanged also catches moves made with the keyboard. Lists refilled in code block
    // their signals, so a refill does not count as a choice.
    connect(CBOque, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* item) { CBOqueClick(item); });
    connect(CBCondicao, &QListWidget::itemClicked, this, &TFAssFiltro::CBCondicaoClick);
    connect(CBCondicao, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* item) { CBCondicaoClick(item); });
    connect(CBConteudo, &QComboBox::currentTextChanged, this, &TFAssFiltro::CBConteudoChange);
    connect(AssBAvancar, &QPushButton::clicked, this, &TFAssFiltro::AssBAvancarClick);
    connect(AssBVoltar, &QPushButton::clicked, this, &TFAssFiltro::AssBVoltarClick);
    connect(AssBConcluir, &QPushButton::clicked, this, &TFAssFiltro::AssBConcluirClick);
    connect(AssBCancelar, &QPushButton::clicked, this, &TFAssFiltro::AssBCancelarClick);
    // The first page has nothing before it to go back to.
    connect(PageManager1, &QStackedWidget::currentChanged, this,
            [this](int page) { AssBVoltar->setEnabled(page != PagePrincipal); });
    AssBVoltar->setEnabled(PageManager1->currentIndex() != PagePrincipal);
}

void TFAssFiltro::setTexts() {
    const Language l = m_lang;
    const QString caption = Pick(l, u"Assistente para composição do filtro", u"Wizard filter");
    setWindowTitle(caption);
    RxGradientCaption1->setText(caption);
    GBOpcao->setTitle(Pick(l, u"Escolha uma opção", u"Select"));
    RBIncluir->setText(Pick(l, u"Incluir um novo filtro", u"Add new filter"));
    RBAlterar->setText(Pick(l, u"Alterar o filtro selecionado", u"Edit selected filter"));
    RBExcluir->setText(Pick(l, u"Excluir o filtro selecionado", u"Remove selected filter"));
    GBSelecionado->setTitle(Pick(l, u"Filtro selecionado", u"Selected filter"));
    // The cast relies on buildWindow having given GBSelecionado a QFormLayout whose first three
    // rows have label widgets.
    auto* form = static_cast<QFormLayout*>(GBSelecionado->layout());
    const QString titles[3] = {Pick(l, u"O que:", u"What:"), Pick(l, u"Condição:", u"Condition:"),
                               Pick(l, u"Conteúdo:", u"Match:")};
    for (int i = 0; i < 3; ++i)
        static_cast<QLabel*>(form->itemAt(i, QFormLayout::LabelRole)->widget())->setText(titles[i]);
    AssBCancelar->setText(Pick(l, u"Canc&elar", u"&Cancel"));
    AssBVoltar->setText(Pick(l, u"&Voltar", u"&Back"));
    AssBAvancar->setText(Pick(l, u"&Avancar", u"&Next"));
    AssBConcluir->setText(Pick(l, u"&Concluir", u"&Finish"));
    GBOque->setTitle(Pick(l, u"Filtro", u"Filter"));
    LInstrucaoOque->setText(Pick(l,
                                 u"Escolha na tabela abaixo o campo da mensagem que\ndeverá ser "
                                 u"filtrado",
                                 u"Select in this table the message field that will\nbe filtered"));
    LTituloOque->setText(Pick(l, u"Campos existentes na mensagem", u"Fields in the messages"));
    GBCondicao->setTitle(Pick(l, u"Condição", u"Condition"));
    LEscolhido->setText(
        Pick(l, u"Você escolheu para ser filtrado o campo:", u"Your selected filter field is:"));
    LInstrucaoCondicao->setText(Pick(l,
                                     u"Agora escolha, na tabela abaixo, a condição\nde filtragem",
                                     u"Now, in this table, select your filter\ncondition"));
    // This copies the text just set on LEscolhido, so it has to come after that line.
    LEscolhido1->setText(LEscolhido->text());
    LParaCondicao->setText(Pick(l, u"Para a seguinte condição:", u"To this condition:"));
    // The content page starts with the texts for adding or editing. A removal replaces them when
    // it reaches that page.
    setContentPageTexts(false);
}

void TFAssFiltro::setContentPageTexts(bool removal) {
    const Language l = m_lang;
    if (removal) {
        GBConteudo->setTitle(Pick(l, u"Confirmar exclusão deste filtro", u"Remove this filter"));
        LBFinalmente->setText(Pick(l, u"Clique em concluir para exclusão deste filtro",
                                   u"Click in \"Finish\" to remove this filter"));
        return;
    }
    GBConteudo->setTitle(Pick(l, u"Condições para este filtro", u"Filter conditions"));
    LBFinalmente->setText(Pick(l,
                               u"Finalmente, digite o conteúdo para filtragem,\nou se for o caso, "
                               u"selecione um da tabela abaixo",
                               u"Finally, put the filter match or select it,\nin the table"));
}

// The language is read again at each show, so a change made while the dialog was hidden takes
// effect. Row 0 is never taken as a rule, and an out-of-range row or one with an empty field word
// disables editing and removal. For example, FilterRow 0 opens on adding.
void TFAssFiltro::showEvent(QShowEvent* event) {
    m_lang = m_state.LanguageFlag;
    setTexts();
    const ExtGridData& grid = m_state.AdvFiltros;
    const int row = m_state.FilterRow;
    const bool holdsRule =
        row >= 1 && row < grid.RowCount() && !grid.Cells(FilterRule::FieldWord, row).isEmpty();
    RBAlterar->setEnabled(holdsRule);
    RBExcluir->setEnabled(holdsRule);
    if (holdsRule && m_opening == Opening::SelectedRule) {
        RBAlterar->setChecked(true);
        RBAlterarClick();
    } else {
        RBIncluir->setChecked(true);
        RBIncluirClick();
    }
    PageManager1->setCurrentIndex(PagePrincipal);
    QDialog::showEvent(event);
}

void TFAssFiltro::closeEvent(QCloseEvent* event) {
    // An auto-exclusive button that is checked cannot be unchecked by setChecked(false). Turning
    // exclusivity off for the moment lets all three be cleared, so none is left checked when the
    // dialog opens next time.
    for (QRadioButton* button : {RBIncluir, RBAlterar, RBExcluir}) {
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(true);
    }
    QDialog::closeEvent(event);
}

// Undoes the red styling and the removal texts that a removal put on the content page.
void TFAssFiltro::normalColours() {
    for (QWidget* w : std::initializer_list<QWidget*>{Eoque1, ECondicao, CBConteudo})
        w->setStyleSheet(QString());
    LBFinalmente->setVisible(true);
    setContentPageTexts(false);
}

void TFAssFiltro::RBIncluirClick() {
    normalColours();
    for (QLineEdit* edit : {Eoque, Eoque1, ECondicao})
        edit->clear();
    CBConteudo->clear();
    CBConteudo->setEditText(QString());
    for (QLabel* label : {LBOque, LBCondicao, LBConteudo})
        label->clear();
    // −1 marks no field and no condition, which makes Next send the user back to the list for the
    // missing one.
    m_field = -1;
    m_condition = -1;
}

void TFAssFiltro::RBAlterarClick() {
    normalColours();
    // LoadSelectedFilter.
    const ExtGridData& grid = m_state.AdvFiltros;
    const int row = m_state.FilterRow;
    // An invalid row leaves the fields as they were. Since removal and editing are disabled for
    // such a row, this is reached only if the row changed after the dialog was shown.
    if (row < 1 || row >= grid.RowCount())
        return;
    const QString field = grid.Cells(FilterRule::FieldWord, row);
    const QString condition = grid.Cells(FilterRule::ConditionWord, row);
    const QString content = grid.Cells(FilterRule::Content, row);
    for (QLineEdit* edit : {Eoque, Eoque1})
        edit->setText(field);
    LBOque->setText(field);
    ECondicao->setText(condition);
    LBCondicao->setText(condition);
    LBConteudo->setText(content);
    // A rule file edited by hand may hold anything in the index cells.
    bool fieldOk = false, conditionOk = false;
    // A cell that does not read as a number gives −1. For example, " 2 " gives 2, and "x" or an
    // empty cell gives −1.
    const int f = grid.Cells(FilterRule::FieldIndex, row).trimmed().toInt(&fieldOk);
    const int c = grid.Cells(FilterRule::ConditionIndex, row).trimmed().toInt(&conditionOk);
    m_field = fieldOk ? f : -1;
    m_condition = conditionOk ? c : -1;
    FillConditionList();
    // The content is set again after the lists are filled, because FillConditionList returns early
    // for an invalid field and otherwise restores only the text that was already there.
    CBConteudo->setEditText(content);
}

void TFAssFiltro::FillConditionList() {
    // An unknown field has no condition words, so the lists keep what they held.
    if (m_field < 0 || m_field >= kRuleFieldCount)
        return;
    // With signals blocked, neither clearing the list nor setCurrentRow runs CBCondicaoClick, so
    // m_condition and the condition boxes keep their values.
    const QSignalBlocker blockConditions(CBCondicao);
    const QString content = CBConteudo->currentText();
    CBCondicao->clear();
    CBCondicao->addItems(RuleConditionWords(m_field, m_lang));
    if (m_condition >= 0 && m_condition < CBCondicao->count())
        CBCondicao->setCurrentRow(m_condition);
    {
        // Refilling the suggestions would clear the text the user typed. It is saved above and put
        // back here, and the blocker stops Finish from flickering while this happens.
        const QSignalBlocker blockContent(CBConteudo);
        CBConteudo->clear();
        CBConteudo->addItems(RuleContentSuggestions(m_field, m_lang));
        CBConteudo->setEditText(content);
    }
}

void TFAssFiltro::CBOqueClick(QListWidgetItem* item) {
    if (!item)
        return;
    const int field = CBOque->row(item);
    // For example, moving from field 0 to field 2 drops the chosen condition. Clicking field 0
    // again keeps it.
    if (field != m_field) {
        // Another field has other conditions: the one chosen before no longer applies.
        m_condition = -1;
        ECondicao->clear();
        LBCondicao->clear();
    }
    m_field = field;
    for (QLineEdit* edit : {Eoque, Eoque1})
        edit->setText(item->text());
    LBOque->setText(item->text());
}

void TFAssFiltro::CBCondicaoClick(QListWidgetItem* item) {
    if (!item)
        return;
    m_condition = CBCondicao->row(item);
    ECondicao->setText(item->text());
    LBCondicao->setText(item->text());
}

void TFAssFiltro::CBConteudoChange(const QString& text) {
    // Only the visible content box on the content page controls Finish. On other pages, or for a
    // condition that takes no content, arriveAtContentPage decides instead.
    if (PageManager1->currentIndex() == PageConteudo && CBConteudo->isVisibleTo(this))
        AssBConcluir->setVisible(!text.isEmpty());
}

void TFAssFiltro::AssBAvancarClick() {
    // Next never goes past the content page.
    const int page = qMin(PageManager1->currentIndex() + 1, int(PageConteudo));
    PageManager1->setCurrentIndex(page);
    if (page == PageOque) {
        // Filling the field list with its signals blocked keeps CBOqueClick from running, so a
        // reload does not clear the condition already chosen for the same field.
        const QSignalBlocker block(CBOque);
        CBOque->clear();
        CBOque->addItems(RuleFieldWords(m_lang));
        if (m_field >= 0 && m_field < CBOque->count())
            CBOque->setCurrentRow(m_field);
    }
    // A removal jumps straight to the content page from any page, shown in red, because the rule
    // it removes is already fully loaded.
    if (RBExcluir->isChecked()) {
        PageManager1->setCurrentIndex(PageConteudo);
        for (QWidget* w : std::initializer_list<QWidget*>{Eoque1, ECondicao, CBConteudo})
            w->setStyleSheet(QStringLiteral("background: red; color: white;"));
        LBFinalmente->setVisible(true);
        setContentPageTexts(true);
        arriveAtContentPage();
        // A removal needs no content: a rule whose cells were damaged can still be removed.
        AssBConcluir->setVisible(true);
        AssBAvancar->setEnabled(false);
        return;
    }
    // With no field chosen, the step to the condition page goes back to the field page instead.
    if (page == PageCondicao) {
        if (m_field != -1)
            FillConditionList();
        else
            PageManager1->setCurrentIndex(PageOque);
    }
    if (page == PageConteudo) {
        // With no condition chosen, the user stays on the condition page, and Next stays enabled
        // because this returns before the last line.
        if (m_condition == -1) {
            PageManager1->setCurrentIndex(PageCondicao);
            return;
        }
        arriveAtContentPage();
    }
    AssBAvancar->setEnabled(PageManager1->currentIndex() != PageConteudo);
}

void TFAssFiltro::arriveAtContentPage() {
    // RuleConditionTakesContent decides whether the condition needs a content value. When it does
    // not, the content box is hidden and the rule is complete with a field and a condition alone.
    const bool takesContent = RuleConditionTakesContent(m_field, m_condition);
    LBFinalmente->setVisible(takesContent || RBExcluir->isChecked());
    CBConteudo->setVisible(takesContent);
    const bool complete = !Eoque1->text().isEmpty() && !ECondicao->text().isEmpty() &&
                          (!takesContent || !CBConteudo->currentText().isEmpty());
    AssBConcluir->setVisible(complete);
}

void TFAssFiltro::AssBVoltarClick() {
    AssBConcluir->setVisible(false);
    AssBAvancar->setEnabled(true);
    // Back from a removal returns to the first page, mirroring the jump that Next made.
    if (RBExcluir->isChecked())
        PageManager1->setCurrentIndex(PagePrincipal);
    else
        PageManager1->setCurrentIndex(qMax(0, PageManager1->currentIndex() - 1));
}

RuleValues TFAssFiltro::wizardValues() const {
    // A hidden content box contributes an empty content, so a condition that takes none is stored
    // without the text left in the box.
    return {Eoque1->text(), ECondicao->text(),
            CBConteudo->isVisibleTo(this) ? CBConteudo->currentText() : QString(), m_field,
            m_condition};
}

void TFAssFiltro::AssBConcluirClick() {
    ExtGridData& grid = m_state.AdvFiltros;
    const RuleValues values = wizardValues();
    // `row` refers to the shared state, so setting it to 1 below also changes m_state.FilterRow.
    int& row = m_state.FilterRow;
    // Row 1 is the first rule, and row 0 and any lower value mean no rule is selected. If row 1
    // already holds a rule, adding inserts a new one and removing deletes row 1. Otherwise row 1
    // itself is written. For example, an empty grid with RowCount 1 grows to 2 rows, and its new
    // row 1 gets the rule, a ticked Active cell and a check box.
    if (row < 2) {
        const bool firstHoldsRule =
            grid.RowCount() > 1 && !grid.Cells(FilterRule::FieldWord, 1).isEmpty();
        if (firstHoldsRule && RBIncluir->isChecked()) {
            InsertFilterRow(m_state, values);
        } else if (firstHoldsRule && RBExcluir->isChecked()) {
            DeleteFilterRow(m_state, 1);
        } else {
            // Writing row 1 also makes that rule active again.
            row = 1;
            if (grid.RowCount() < 2)
                grid.SetRowCount(2);
            grid.SetCells(FilterRule::Active, 1, QString::fromUtf16(StoredWord::Ticked));
            if (!grid.HasCheckBox(FilterRule::Active, 1))
                grid.AddCheckBox(FilterRule::Active, 1, false, true);
            AlterFilterRow(m_state, 1, values);
        }
    } else if (RBIncluir->isChecked()) {
        InsertFilterRow(m_state, values);
    } else if (RBAlterar->isChecked()) {
        AlterFilterRow(m_state, row, values);
    } else if (RBExcluir->isChecked()) {
        DeleteFilterRow(m_state, row);
    }
    // The save result is kept for the caller to read after the dialog is accepted.
    m_saveResult = SaveFilters(m_state);
    m_saved = true;
    // The reset runs before accept, so the next show starts on the first page with every button
    // enabled.
    reset();
    accept();
}

void TFAssFiltro::reset() {
    PageManager1->setCurrentIndex(PagePrincipal);
    AssBConcluir->setVisible(false);
    for (QWidget* w : std::initializer_list<QWidget*>{AssBAvancar, RBAlterar, RBExcluir})
        w->setEnabled(true);
    normalColours();
}

// Cancelling resets the pages and buttons the same way but leaves the grid and m_saved untouched.
void TFAssFiltro::AssBCancelarClick() {
    reset();
    reject();
}
