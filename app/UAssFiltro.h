// The filter wizard: four pages that make, change or remove one rule of the rule grid, then save
// the rule file. Choose the action (page 0), the message field (1), the condition (2) and the
// content (3); cancel writes nothing.
#pragma once

#include "DataFiles.h"
#include "Language.h"
#include "RuleEditing.h"

#include <QDialog>

class MainState;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QStackedWidget;

class TFAssFiltro : public QDialog {
    Q_OBJECT
public:
    enum WizardPage : int { PagePrincipal = 0, PageOque, PageCondicao, PageConteudo };
    // Opened for a new rule ("Novo filtro": "Incluir" is chosen) or for the rule the user
    // selected in the grid ("Alterar" is chosen when that row holds a rule).
    enum class Opening { NewRule, SelectedRule };

    // Works on state.FilterRow of state.AdvFiltros.
    TFAssFiltro(MainState& state, Opening opening = Opening::SelectedRule,
                QWidget* parent = nullptr);

    // Whether a finish saved the rule file, and how that went.
    bool saved() const { return m_saved; }
    const SaveOutcome& saveResult() const { return m_saveResult; }
    int WizardConditionIndex() const { return m_condition; }

    QLabel* RxGradientCaption1 = nullptr;
    QStackedWidget* PageManager1 = nullptr;
    // Page 0.
    QGroupBox* GBSelecionado = nullptr;
    QLabel* LBOque = nullptr;
    QLabel* LBCondicao = nullptr;
    QLabel* LBConteudo = nullptr;
    QGroupBox* GBOpcao = nullptr;
    QRadioButton* RBIncluir = nullptr;
    QRadioButton* RBAlterar = nullptr;
    QRadioButton* RBExcluir = nullptr;
    // Page 1.
    QGroupBox* GBOque = nullptr;
    QLabel* LInstrucaoOque = nullptr;
    QLabel* LTituloOque = nullptr;
    QListWidget* CBOque = nullptr;
    // Page 2.
    QGroupBox* GBCondicao = nullptr;
    QLabel* LEscolhido = nullptr;
    QLineEdit* Eoque = nullptr;
    QLabel* LInstrucaoCondicao = nullptr;
    QListWidget* CBCondicao = nullptr;
    // Page 3.
    QGroupBox* GBConteudo = nullptr;
    QLabel* LEscolhido1 = nullptr;
    QLineEdit* Eoque1 = nullptr;
    QLabel* LParaCondicao = nullptr;
    QLineEdit* ECondicao = nullptr;
    QLabel* LBFinalmente = nullptr;
    QComboBox* CBConteudo = nullptr;
    // Buttons.
    QPushButton* AssBCancelar = nullptr;
    QPushButton* AssBVoltar = nullptr;
    QPushButton* AssBAvancar = nullptr;
    QPushButton* AssBConcluir = nullptr;

    void AssBAvancarClick();
    void AssBVoltarClick();
    void AssBConcluirClick();
    void AssBCancelarClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWindow();
    void setTexts();
    void setContentPageTexts(bool removal);
    void RBIncluirClick();
    void RBAlterarClick();
    void CBOqueClick(QListWidgetItem* item);
    void CBCondicaoClick(QListWidgetItem* item);
    void CBConteudoChange(const QString& text);
    void FillConditionList();
    void arriveAtContentPage();
    void normalColours();
    void reset();
    RuleValues wizardValues() const;

    MainState& m_state;
    Opening m_opening;
    Language m_lang = Language::Portuguese;
    int m_field = -1;
    int m_condition = -1;
    bool m_saved = false;
    SaveOutcome m_saveResult;
};
