// The main window in Portuguese or English: its own texts, the column titles, the words kept in
// the rule and account grids, the reasons (written anew from what they are made of) and the
// language file.
#include "Language.h"
#include "UQor50.h"

#include "Accounts.h"
#include "AppPaths.h"
#include "AtomicFile.h"
#include "ExtStringGrid.h"
#include "Prompter.h"
#include "QtTranslations.h"
#include "Reasons.h"
#include "RuleWords.h"

#include <QAction>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>

#include <array>
#include <span>

namespace {

// Room around a title inside its column: the cell's margins and the grid line.
constexpr int kTitlePadding = 10;

// Column titles of the message grids, columns 0 to 20; column 0 of the deleted grid and its
// column 17 differ.
constexpr std::array<TextPair, MessageRow::kTitledCount> kMessageTitles{{
    {u"Excluir", u"Delete"},
    {u"Lida", u"Status"},
    {u"Filtro", u"Filter"},
    {u"Vírus", u"Virus"},
    {u"Emitente", u"Sender"},
    {u"Assunto", u"Subject"},
    {u"Kbites", u"Kbites"},
    {u"Data", u"Date"},
    {u"Destinatário", u"TO:"},
    {u"Conta", u"Account"},
    {u"Num. mens.", u"# message"},
    {u"User ID", u"User ID"},
    {u"Senha", u"Password"},
    {u"POP3", u"POP3"},
    {u"Erro", u"Error"},
    {u"S-uso", u"S-uso"},
    {u"Anexo", u"Attach"},
    {u"Linha", u"Line"},
    {u"Email", u"Email"},
    {u"Favorito", u"Favorite"},
    {u"Programa que emitiu a mensagem(X-Mailer)", u"Sender message program(X-Mailer)"},
}};
constexpr TextPair kDeletedTickTitle{u"Enviar", u"Send"};
constexpr TextPair kDeletedLineTitle{u"Line", u"Line"};

constexpr std::array<TextPair, 4> kFilterTitles{{
    {u"O que", u"What"},
    {u"Condição", u"Condition"},
    {u"Conteúdo", u"Contains"},
    {u"Ativo", u"Enable"},
}};

// Account grid titles of columns 0 to 7, then 11.
constexpr std::array<TextPair, 8> kAccountTitles{{
    {u"Ativada", u"Enable"},
    {u"Conta", u"Account"},
    {u"Identificação", u"User ID"},
    {u"Senha", u"Password"},
    {u"Servidor POP", u"POP Server"},
    {u"Servidor SMTP", u"SMTP Server"},
    {u"Email", u"Email"},
    {u"Origem", u"Source"},
}};
constexpr TextPair kAccountWebMailTitle{u"WebMail", u"WebMail"};

// The account words a switch turns over besides the rule words (RuleWords.h), compared whole
// and with their case.
constexpr TextPair kPasswordStates[] = {{u"Ativada", u"Enable"}, kPasswordAskedState};
constexpr TextPair kOrigins[] = {kUserOrigin};

// Replaces each cell of a column (every row, the title row too) that equals a word of the
// other language by its partner.
void TranslateColumn(ExtGridData& grid, int col, std::span<const TextPair> words, Language to) {
    const Language from = OtherLanguage(to);
    // BeginUpdate is paired with the EndUpdate after the loop. The skip and the break below only
    // leave inner steps, so the pair always closes.
    grid.BeginUpdate();
    // The title row (row 0) is scanned like any other row. A title that equals one of the listed
    // words is switched with the cells.
    for (int row = 0; row < grid.RowCount(); ++row) {
        const QString cell = grid.Cells(col, row);
        if (cell.isEmpty())
            continue;
        // Cells are matched against the word of the language being left. When switching to
        // English, "Ativada" becomes "Enable", while a cell already reading "Enable", or any text
        // not in the list, stays as it is.
        for (const TextPair& pair : words) {
            if (cell == Pick(from, pair)) {
                grid.SetCells(col, row, Pick(to, pair));
                // The first matching pair wins and the rest of the list is not checked for this
                // cell.
                break;
            }
        }
    }
    grid.EndUpdate();
}

// A grid with no rows, or a column at or past RealColCount, gets nothing. A title table longer
// than a grid's real columns therefore drops its extra entries silently.
void SetTitle(ExtGridData& grid, int col, const QString& title) {
    if (grid.RowCount() > 0 && col < grid.RealColCount())
        grid.SetCells(col, 0, title);
}

// Each shown column is widened, when needed, to show its whole title in the language of the
// moment ("Status", "# message", "Enable" in English); a wider column keeps its width.
void FitTitles(ExtGridData& grid) {
    // Widths are measured with the grid's FixedFont, the font its titles are drawn in.
    const QFontMetrics metrics(grid.FixedFont);
    // The loop runs over shown columns only. DataColumnIndex maps each one to its real column to
    // read the title, while widths are set by shown index. "# message" needs its text advance plus
    // 10 pixels.
    for (int col = 0; col < grid.ColCount(); ++col) {
        const int needed =
            metrics.horizontalAdvance(grid.Cells(grid.DataColumnIndex(col), 0)) + kTitlePadding;
        // Columns only ever grow here, so a width set wider by the user survives a switch to
        // shorter titles.
        if (grid.ColWidths(col) < needed)
            grid.SetColWidths(col, needed);
    }
}

} // namespace

void TFmain::English1Click() {
    // The flag is set first because ApplyLanguage and ApplyGridTexts both read the language from
    // m_state.
    m_state.LanguageFlag = Language::English;
    // Midioma becomes a single line, the language's flag number in decimal, which SaveLanguage
    // writes out as the language file.
    Midioma = {QString::number(LanguageFlagOf(Language::English))};
    ApplyLanguage();
    // In English the window texts and file come first and the grid words second; Portugus1Click
    // runs the same two steps in the opposite order.
    ApplyGridTexts();
    // The signal goes out last, once the window and the grids already show the new language.
    Q_EMIT languageChanged(Language::English);
}

void TFmain::Portugus1Click() {
    m_state.LanguageFlag = Language::Portuguese;
    Midioma = {QString::number(LanguageFlagOf(Language::Portuguese))};
    ApplyGridTexts();
    ApplyLanguage();
    Q_EMIT languageChanged(Language::Portuguese);
}

bool TFmain::SaveLanguage() {
    // Each line of Midioma is written as Latin-1 followed by CR LF. The result is true only if
    // open, write and commit all succeed, and the && stops at the first step that fails.
    AtomicFileWriter file(AppPaths::DataPath(kLanguageFile));
    QByteArray bytes;
    for (const QString& line : Midioma)
        bytes += line.toLatin1() + "\r\n";
    return file.open() && file.write(bytes) && file.commit();
}

// Every step below takes the language from m_state.LanguageFlag, so it must already hold the new
// choice.
void TFmain::ApplyLanguage() {
    // The choice is kept at once; a file that cannot be written changes nothing else.
    SaveLanguage();
    // The buttons of every message box follow, and so do Qt's own dialogs.
    SetPrompterLanguage(m_state.LanguageFlag);
    UseQtTranslations(m_state.LanguageFlag);
    setWindowTexts();
    loadActivityImages(m_state.LanguageFlag);
    // Each change of language returns the window to the inbox page.
    setPage(PageInbox);
    // Each reason is written anew from its kind and arguments, so nothing inside a sender or
    // a subject is ever changed.
    RenderReasonGrid(m_state.AdvMotivos, m_state.LanguageFlag);
}

// Only the words of four columns are switched: rule field, rule condition, password state and
// account origin. Text the user typed into other columns, such as a rule's content, is never
// touched.
void TFmain::ApplyGridTexts() {
    const Language to = m_state.LanguageFlag;
    TranslateColumn(m_state.AdvFiltros, FilterRule::FieldWord, kSwitchedRuleFieldWords, to);
    TranslateColumn(m_state.AdvFiltros, FilterRule::ConditionWord, kRuleConditionWords, to);
    TranslateColumn(m_state.AdvContas, AccountRow::PasswordState, kPasswordStates, to);
    TranslateColumn(m_state.AdvContas, AccountRow::Origin, kOrigins, to);
}

// Column titles are set before the page texts and hints; updateLanguageActions runs last, after
// every text is in the new language.
void TFmain::setWindowTexts() {
    setMenuTexts();
    setColumnTitles();
    setPageTexts();
    setHints();
    updateLanguageActions();
}

void TFmain::setMenuTexts() {
    const Language l = m_state.LanguageFlag;
    ToolButton10->setText(Pick(l, {u"&Configurações", u"&Setup"}));
    ToolButton12->setText(Pick(l, {u"&Ajuda", u"&Help"}));
    Bpegar->setText(Pick(l, {u"&Ler mensagens", u"&Get messages"}));
    Bcancel->setText(Pick(l, {u"&Cancelar", u"&Cancel"}));
    Bexclui->setText(Pick(l, {u"&Excluir mensagens marcadas", u"&Delete selected messages"}));
    ToolButton1->setText(Pick(l, {u"Inglês", u"English"}));
    ToolButton2->setText(Pick(l, {u"Português", u"Portuguese"}));
    // The language menu items copy the toolbar buttons' texts, so both always show the same words.
    English1->setText(ToolButton1->text());
    Portugus1->setText(ToolButton2->text());
    ToolBar1->setWindowTitle(Pick(l, {u"Barra de ferramentas", u"Toolbar"}));

    MenuArquivo->setTitle(Pick(l, {u"&Arquivo", u"&File"}));
    MenuIdioma->setTitle(Pick(l, {u"&Idioma", u"&Language"}));
    MenuAjuda->setTitle(Pick(l, {u"A&juda", u"&Help"}));
    Sair1->setText(Pick(l, {u"&Sair", u"E&xit"}));
    Conteudo1->setText(Pick(l, {u"&Conteúdo", u"&Contents"}));
    Sobre1->setText(Pick(l, {u"&Sobre o Qor", u"&About Qor"}));

    // The loop is bounded by both PageCount and the list's own count, so a list with fewer items
    // than pages is never read past its end.
    for (int page = 0; page < PageCount && page < Outlook1->count(); ++page)
        Outlook1->item(page)->setText(pageCaption(Page(page), l));
    // The viewport is asked to repaint so the list shows the new captions.
    Outlook1->viewport()->update();

    N5->setText(Pick(l, {u"Mostrar o &Motivo da marca", u"Show marks &Reason"}));
    Vercorpodamensagem1->setText(Pick(l, {u"Mostrar o &Corpo da mensagem", u"Show message &Body"}));
    Mostrarocabealhodamensagem1->setText(
        Pick(l, {u"&Mostrar o Cabeçalho da mensagem", u"&Show &Header message"}));
    Adicionaraosmeusfavoritos1->setText(
        Pick(l, {u"Adicionar o remetente aos meus &Favoritos", u"Add sender to my &Favorites"}));
    Adicionaroassuntoaofiltro1->setText(
        Pick(l, {u"Adicionar o &Assunto ao Filtro", u"Add to filter &Subject"}));
    Adicionarnaminhalistanegra1->setText(
        Pick(l, {u"Adicionar na minha &Lista Negra", u"&Add to my &Black List"}));
    desmarcartodasasmensagens1->setText(
        Pick(l, {u"&Desmarcar todas as mensagens", u"&Deselect all messages"}));
    Marcartodasasmensagens1->setText(
        Pick(l, {u"Marcar &todas as mensagens", u"Select all &messages"}));
    Dequemodomnio1->setText(Pick(l, {u"Quem é o dono deste &domínio?", u"Whois (domain)?"}));

    Alterarcontaselecionada1->setText(
        Pick(l, {u"Alterar conta selecionada", u"Modify selected account"}));
    Incluirnovaconta1->setText(Pick(l, {u"Incluir nova conta", u"Add new account"}));
    Alterarsenha1->setText(Pick(l, {u"Alterar senha", u"Modify password"}));
    Excluircontaselecionada1->setText(
        Pick(l, {u"Excluir conta selecionada", u"Delete selected account"}));

    Enviarmensagensaosselecionados1->setText(
        Pick(l, {u"Enviar mensagem aos selecionados", u"Send message to selected"}));
    Aquempertenceodomnio1->setText(Pick(l, {u"A quem pertence o domínio", u"Who is?"}));
}

void TFmain::setColumnTitles() {
    const Language l = m_state.LanguageFlag;
    // Titles go to their real columns, so hidden columns never shift them.
    for (ExtGridData* grid : {&m_state.Adv, &m_state.AdvApagadas}) {
        grid->BeginUpdate();
        for (int c = 0; c < int(kMessageTitles.size()); ++c)
            SetTitle(*grid, c, Pick(l, kMessageTitles[size_t(c)]));
        grid->EndUpdate();
    }
    // These two overwrite entries the loop above already wrote in the deleted grid, so they must
    // come after it.
    SetTitle(m_state.AdvApagadas, MessageRow::Tick, Pick(l, kDeletedTickTitle));
    SetTitle(m_state.AdvApagadas, MessageRow::MessageIndex, Pick(l, kDeletedLineTitle));

    // Filter titles start at FieldWord. "What" goes to FieldWord and "Enable" to FieldWord + 3,
    // and columns before FieldWord get no title here.
    for (int c = 0; c < int(kFilterTitles.size()); ++c)
        SetTitle(m_state.AdvFiltros, FilterRule::FieldWord + c, Pick(l, kFilterTitles[size_t(c)]));
    for (int c = 0; c < int(kAccountTitles.size()); ++c)
        SetTitle(m_state.AdvContas, c, Pick(l, kAccountTitles[size_t(c)]));
    // WebMail lies outside the 0 to 7 run of kAccountTitles, so it is set on its own.
    SetTitle(m_state.AdvContas, AccountRow::WebMail, Pick(l, kAccountWebMailTitle));
    // Widths are fitted only after every title is in place, so each column is measured on its new
    // text.
    for (ExtGridData* grid :
         {&m_state.Adv, &m_state.AdvApagadas, &m_state.AdvFiltros, &m_state.AdvContas})
        FitTitles(*grid);
}

void TFmain::setPageTexts() {
    const Language l = m_state.LanguageFlag;
    BFiltros->setText(Pick(l, {u"&Novo filtro", u"&New filter"}));
    LAtualiza->setText(Pick(l, {u"Atualiza o filtro\nde Vírus\npela Internet.",
                                u"Get new Virus\nFilters\nin our site."}));
    Batualiza->setText(Pick(l, {u"&Atualizar", u"&Get"}));

    GBFavEmail->setTitle(Pick(
        l, {u"Email do emitente favorito (Não filtrar)", u"Favorite sender email(Not filter)"}));
    GBFavAssunto->setTitle(Pick(
        l, {u"Assunto favorito Igual a (Não filtrar)", u"Favorite subject contains(Not filter)"}));
    GBAviso->setTitle(Pick(l, {u"Aviso", u"Warning"}));
    for (QPushButton* button : {BFavIncluiEmail, BFavIncluiAssunto})
        button->setText(Pick(l, {u"&Incluir", u"&Add"}));
    for (QPushButton* button : {BFavExcluiEmail, BFavExcluiAssunto})
        button->setText(Pick(l, {u"&Excluir", u"&Delete"}));
    LAviso->setText(Pick(
        l, {u"Os endereços e assuntos favoritos, existentes na relação ao lado,\nsão filtrados "
            u"para verificação da existência de Vírus. Os demais\nfiltros são desativados.",
            u"The email and favorites subjects, in the left list,\nwill be filtered to Virus "
            u"verify. The others\nfilters will be disable."}));

    GBFiltrar->setTitle(Pick(l, {u"Filtrar usando", u"Filter using"}));
    CBMinha->setText(Pick(l, {u"Minha lista", u"My list"}));
    CBNacional->setText(Pick(l, {u"Lista Nacional", u"National list"}));
    GBMostrar->setTitle(Pick(l, {u"Mostrar", u"Show"}));
    RBMinha->setText(Pick(l, {u"Minha lista", u"My list"}));
    RBNacional->setText(Pick(l, {u"Lista nacional", u"National list"}));
    BMinha->setText(Pick(l, {u"&Publicar minha lista", u"&Publishing my list"}));
    BNacional->setText(Pick(l, {u"Pegar &Lista Nacional", u"Get &National list"}));
    BLNAdicionar->setText(Pick(l, {u"&Adicionar", u"&Add"}));
    BLNExcluir->setText(Pick(l, {u"&Excluir", u"&Delete"}));
}

void TFmain::setHints() {
    const Language l = m_state.LanguageFlag;
    SBCorpo->setToolTip(Pick(l, {u"Mostra o Corpo da mensagem", u"Show Body message"}));
    SBCabec->setToolTip(Pick(l, {u"Mostra o Cabeçalho da mensagem", u"Show Header message"}));
    SBFavo->setToolTip(Pick(l, {u"Adiciona aos Favoritos", u"Add to Favorites"}));
    SBlistanegra->setToolTip(Pick(l, {u"Adiciona na Lista Negra", u"Add to Black List"}));
    ENegra->setToolTip(Pick(
        l, {u"Digite neste quadro o endereço de correio", u"Type the e-mail address in this box"}));
    SBDominio->setToolTip(Pick(l, {u"Mostra a quem pertence o Domínio", u"Show Whois (domain)"}));
    SBAssunto->setToolTip(Pick(l, {u"Adiciona o Assunto ao filtro", u"Add Subject to filter"}));
    SBinclui->setToolTip(Pick(l, {u"Incluir nova conta", u"Add new account"}));
    SBAltera->setToolTip(Pick(l, {u"Altera conta selecionada", u"Change selected account"}));
    SBExclui->setToolTip(Pick(l, {u"Exclui conta selecionada", u"Delete selected account"}));
    SBDeleta->setToolTip(
        Pick(l, {u"Envia mensagens aos emitentes selecionados", u"Send message to selected"}));
}
