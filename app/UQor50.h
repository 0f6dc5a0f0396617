// The main window of Qor. It owns every record of the running program (MainState: the grids of
// messages, reasons, accounts and rules, the lists, the shared fields and counters), shows them
// on the pages of its side bar, and loads and saves the data files at start and at close. The
// other windows are handed what they read and change when this window opens them.
//
// The check and the deletion run elsewhere: the window only asks for them through its signals
// (getMessagesRequested, deleteMarkedRequested, cancelRequested) and is told through
// setRunning() while one runs, so that it can disable what must wait and, when the user closes
// the window meanwhile, cancel first and close when the run has ended.
#pragma once

#include "Language.h"
#include "MainState.h"

#include <QByteArray>
#include <QList>
#include <QMainWindow>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class BlackListModel;
class QToolBar;
class QToolButton;
class Classifier;
class MailCheck;
class ProgressDisplay;
class TExtStringGrid;
class TFApres;
class TFconfig;
class ImageList;
class Led;
class PictureLabel;
struct SystemSwitches;

// Qor's own temporary files: the only ones that the close of the main window removes from the
// temporary folder. Whatever Qor writes there is named by this pattern.
inline constexpr char16_t kOwnTempFilePrefix[] = u"qor-ind";
inline constexpr char16_t kOwnTempFileMask[] = u"qor-ind*.tmp";

// The language file under AppDir: "1" English, anything else Portuguese.
inline constexpr char16_t kLanguageFile[] = u"Conf\\Idioma.txt";

class TFmain : public QMainWindow {
    Q_OBJECT
public:
    // The side bar's items, in their order.
    enum Page : int {
        PageInbox = 0,
        PageDeleted,
        PageFilters,
        PageAccounts,
        PageBlackList,
        PageFavourites,
        PageChart,
        PageCount
    };
    // Activity and page-header pictures, numbered 1 to 11.
    enum Picture : int {
        PicConnecting = 1,
        PicReadingBody = 2,
        PicDeleting = 3,
        PicReadingHeaders = 4,
        PicInbox = 5,
        PicAccounts = 6,
        PicFilters = 7,
        PicDeleted = 8,
        PicBlackList = 9,
        PicVirus = 10,
        PicFavourites = 11,
        PictureCount = 11
    };

    // Prepares the window and loads the data files under AppDir (`FormCreate`). Throws
    // std::runtime_error "Impossível criar diretório Attachs" when that folder cannot be made.
    explicit TFmain(QWidget* parent = nullptr);
    ~TFmain() override;

    // Every record of the running program.
    MainState& state() { return m_state; }
    const MainState& state() const { return m_state; }
    // The program folder with its trailing "/" (set at creation).
    const QString& AppDir() const { return m_appDir; }
    Language LanguageFlag() const { return m_state.LanguageFlag; }
    // Saves what the close saves (the accounts, the language, and the log with a record of each
    // message the grids hold) without closing: a session manager asks for it before it may end
    // the session. The log in memory takes no such record; the close adds them once.
    void commitData();

    // --- pictures ---------------------------------------------------------------------------
    // The file of a picture in a language: "conectando.gif" / "connecting.gif" and so on.
    static QString pictureFileName(int picture, Language language);
    // Loads the pictures of a language from AppDir + "imagens/", in order; the first that
    // cannot be read stops the loading, and it and the ones after it keep what they held.
    // Returns how many were loaded.
    int loadActivityImages(Language language);
    // The bytes of a picture as loaded (empty when it never loaded).
    const QByteArray& activityImage(int picture) const;
    // The activity animation `Rx`: shows a picture (connecting, reading, deleting, virus), or
    // hides itself.
    void ShowActivity(int picture);
    void hideActivity();
    // The page-header picture `Rx2`.
    void showPageHeader(int picture);
    int pageHeaderShown() const { return m_headerShown; }

    // --- status bar: panel 0 the action, 1 the messages read, 2 the kilobytes read ----------
    void setStatusText(int panel, const QString& text);
    QString statusText(int panel) const;
    // Panel 0 says what the user just taught Qor, in the language of the moment, until the
    // next check or deletion writes it.
    void showStatusNote(std::function<QString(Language language)> note);

    // --- pages --------------------------------------------------------------------------------
    // `Outlook1ItemClick`: a side-bar caption in either language selects its page; the chart
    // item opens the statistics (or says the log is empty); any other text does nothing.
    void Outlook1ItemClick(const QString& caption);
    Page currentPage() const { return m_page; }
    // The caption of a side-bar item in a language.
    static QString pageCaption(Page page, Language language);
    // The size of every picture of the side bar.
    static constexpr QSize kSideBarIconSize{32, 32};
    void ShowMessageButtons(bool show);
    void PlaceAccountButtons(bool show);

    // --- language -----------------------------------------------------------------------------
    void English1Click();
    void Portugus1Click();
    // Every text of the window in the language of LanguageFlag; shows the inbox page.
    void ApplyLanguage();
    // The language-dependent words kept in the rule and account grids.
    void ApplyGridTexts();
    // Writes the language line to "Conf/Idioma.txt"; false when it could not be written.
    bool SaveLanguage();
    // The hidden memo `Midioma`: its first line holds the language, "1" or "0".
    QStringList Midioma{QStringLiteral("1")};

    // --- inbox ticks --------------------------------------------------------------------------
    // `AdvCheckBoxClick`: MarkedCount follows a tick (+1) or a clear (-1); the delete button is
    // enabled exactly while MarkedCount > 0. The rules and the deletion call it too.
    void AdvCheckBoxClick(int col, int row, bool state);
    // Mark all and unmark all of the inbox menu.
    void Marcartodasasmensagens1Click();
    void desmarcartodasasmensagens1Click();
    // Enables or disables `Bexclui` by MarkedCount and the running state.
    void updateDeleteButton();

    // --- runs ---------------------------------------------------------------------------------
    // Told by the check and deletion flow when a run starts and ends: "Ler mensagens", the
    // deletion, the account edits and sorting wait meanwhile; a close asked for during the run
    // happens when it ends.
    void setRunning(bool running);
    bool running() const { return m_running; }

    // The check and deletion flow and the classifier it runs (made with the window).
    MailCheck& check() { return *m_check; }
    Classifier& rules() { return *m_classifier; }

    // --- helpers ------------------------------------------------------------------------------
    // `ListFiles`: names (without folder) of the files in `folder` matching `mask`, skipping
    // every name that begins with ".".
    static QStringList ListFiles(const QString& folder, const QString& mask);
    // Links in the grids: only web pages (http, https) and e-mail addresses (mailto) ever
    // open, in the user's programs; anything else (files, programs, other schemes) is ignored.
    static bool isOpenableLink(const QString& link);
    static bool openLink(const QString& link, Language language);
    // Removes Qor's own temporary files (kOwnTempFileMask) from the temporary folder; the
    // files of other programs stay. Returns how many were removed.
    static int removeOwnTempFiles();

    // --- components -----------------------------------------------------------------------------
    TFconfig* Fconfig = nullptr; // the options window, created with the main window
    TFApres* FApres = nullptr;   // the wait window, created with the main window

    QToolBar* ToolBar1 = nullptr;
    QAction* ToolButton1 = nullptr;  // English
    QAction* ToolButton2 = nullptr;  // Portuguese
    QAction* Bpegar = nullptr;       // "&Ler mensagens"
    QAction* Bcancel = nullptr;      // "&Cancelar"
    QAction* Bexclui = nullptr;      // "&Excluir mensagens marcadas"
    QAction* ToolButton10 = nullptr; // options
    QAction* ToolButton12 = nullptr; // about

    QMenu* MenuArquivo = nullptr;
    QMenu* MenuIdioma = nullptr;
    QMenu* MenuAjuda = nullptr;
    QAction* Sair1 = nullptr;
    QAction* English1 = nullptr;
    QAction* Portugus1 = nullptr;
    QAction* Conteudo1 = nullptr;
    QAction* Sobre1 = nullptr;

    QListWidget* Outlook1 = nullptr;
    QStackedWidget* Pages = nullptr;
    PictureLabel* Rx = nullptr;  // activity animation
    PictureLabel* Rx2 = nullptr; // page header picture
    QProgressBar* PB = nullptr;
    Led* DDHLed1 = nullptr;
    std::array<QLabel*, 3> StatusPanels{};

    // Grids, each viewing its grid of the state.
    TExtStringGrid* Adv = nullptr;
    TExtStringGrid* AdvApagadas = nullptr;
    TExtStringGrid* AdvContas = nullptr;
    TExtStringGrid* AdvFiltros = nullptr;

    // Speed buttons above the pages.
    QToolButton* SBCorpo = nullptr;
    QToolButton* SBCabec = nullptr;
    QToolButton* SBFavo = nullptr;
    QToolButton* SBlistanegra = nullptr;
    QToolButton* SBDominio = nullptr;
    QToolButton* SBAssunto = nullptr;
    QToolButton* SBinclui = nullptr;
    QToolButton* SBAltera = nullptr;
    QToolButton* SBExclui = nullptr;
    QToolButton* SBDeleta = nullptr;

    // Rules page.
    QWidget* Panel2 = nullptr;
    QPushButton* BFiltros = nullptr;
    QLabel* LAtualiza = nullptr;
    QPushButton* Batualiza = nullptr;

    // Black-list page.
    QWidget* Panel5 = nullptr;
    QGroupBox* GBFiltrar = nullptr;
    QCheckBox* CBMinha = nullptr;
    QCheckBox* CBNacional = nullptr;
    QGroupBox* GBMostrar = nullptr;
    QRadioButton* RBMinha = nullptr;
    QRadioButton* RBNacional = nullptr;
    QWidget* Panel10 = nullptr;
    QPushButton* BMinha = nullptr;
    QPushButton* BNacional = nullptr;
    QPushButton* BLNAdicionar = nullptr;
    QPushButton* BLNExcluir = nullptr;
    QLineEdit* ENegra = nullptr;
    // The shown black list: the general one can hold hundreds of thousands of lines, so the
    // view reads them from a model instead of holding one item each.
    QListView* LBNegra = nullptr;
    BlackListModel* LBNegraModel = nullptr;

    // Favourites page.
    QWidget* Panel4 = nullptr;
    QGroupBox* GBFavEmail = nullptr;
    QLineEdit* EFavEmail = nullptr;
    QPushButton* BFavIncluiEmail = nullptr;
    QPushButton* BFavExcluiEmail = nullptr;
    QGroupBox* GBFavAssunto = nullptr;
    QLineEdit* EFavAssunto = nullptr;
    QPushButton* BFavIncluiAssunto = nullptr;
    QPushButton* BFavExcluiAssunto = nullptr;
    QGroupBox* GBAviso = nullptr;
    QLabel* LAviso = nullptr;
    QListWidget* LBFavoritos = nullptr;

    // Context menus of the inbox, the accounts and the deleted messages.
    QMenu* PopupMenu1 = nullptr;
    QAction* N5 = nullptr; // reason of the mark
    QAction* Vercorpodamensagem1 = nullptr;
    QAction* Mostrarocabealhodamensagem1 = nullptr;
    QAction* Adicionaraosmeusfavoritos1 = nullptr;
    QAction* Adicionaroassuntoaofiltro1 = nullptr;
    QAction* Adicionarnaminhalistanegra1 = nullptr;
    QAction* desmarcartodasasmensagens1 = nullptr;
    QAction* Marcartodasasmensagens1 = nullptr;
    QAction* Dequemodomnio1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QAction* Alterarcontaselecionada1 = nullptr;
    QAction* Incluirnovaconta1 = nullptr;
    QAction* Alterarsenha1 = nullptr;
    QAction* Excluircontaselecionada1 = nullptr;
    QMenu* PopupMenu3 = nullptr;
    QAction* Enviarmensagensaosselecionados1 = nullptr;
    QAction* Aquempertenceodomnio1 = nullptr;

    // The images of the grids (numbers of GridImage).
    ImageList* ImageList4() const { return m_images.get(); }
    // The AdvApagadas row last right-clicked (-1 outside the cells).
    int DeletedGridRow = -1;

Q_SIGNALS:
    // "Ler mensagens", "Excluir mensagens marcadas" and "Cancelar" (CancelRequested is already
    // set): the check and deletion flow carries them out.
    void getMessagesRequested();
    void deleteMarkedRequested();
    void cancelRequested();
    // The account speed buttons and the account menu.
    void addAccountRequested();
    void alterAccountRequested();
    void changePasswordRequested();
    void deleteAccountRequested();
    // The language changed (LanguageFlag already holds it).
    void languageChanged(Language language);

public Q_SLOTS:
    void ToolButton10Click(); // options window
    void ToolButton12Click(); // about box
    void Sobre1Click();       // about box
    void Conteudo1Click();    // help pages
    void BpegarClick();
    void BcancelClick();
    // The account grid's own handlers.
    void AdvContasClickCell(int row, int col);
    void AdvContasCheckBoxClick(int col, int row, bool state);
    void Excluircontaselecionada1Click();
    void saveAccountsReporting();
    void BexcluiClick();

    // The inbox menus, the list pages and the list exchange: each edits a list or opens a
    // window of its own.
    void BatualizaClick();
    void BFiltrosClick();
    void Mostrarocabealhodamensagem1Click();
    void Vercorpodamensagem1Click();
    void Adicionaraosmeusfavoritos1Click();
    void Adicionaroassuntoaofiltro1Click();
    void Adicionarnaminhalistanegra1Click();
    void Dequemodomnio1Click();
    void Aquempertenceodomnio1Click();
    void Enviarmensagensaosselecionados1Click();
    void BMinhaClick();
    void BNacionalClick();
    void BLNAdicionarClick();
    void BLNExcluirClick();
    void LBNegraDblClick();
    void BincFavClick();
    void BIncAssuntoClick();
    void BexcfavClick();
    void BExcAssuntoClick();
    void LBFavoritosDblClick();
    // The rule grid: a click on a rule opens the wizard; its activity box is saved at once.
    void AdvFiltrosClickCell(int row, int col);
    void AdvFiltrosCheckBoxClick(int col, int row, bool state);
    void openStatistics();
    // The black list chosen by RBMinha / RBNacional, shown in LBNegra (again, after a change
    // made by another window).
    void showBlackList();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Building (UQor50Build.cpp).
    void buildWindow();
    void buildActions();
    void buildMenus();
    void buildToolBar();
    void buildStatusBar();
    QWidget* buildHeader();
    void buildSideBar();
    void buildPages();
    QWidget* buildFiltersPage();
    QWidget* buildBlackListPage();
    QWidget* buildFavouritesPage();
    void buildContextMenus();
    TExtStringGrid* makeGrid(ExtGridData& data, const QString& name);
    void wireGridEvents();
    void buildGridImages();
    void detachGrids();
    // Every text of the window in the language of LanguageFlag (no file, no pictures).
    void setWindowTexts();

    // The filter wizard on FilterRow, for a new rule or for the one selected (UQor50Lists.cpp).
    void openFilterWizard(bool forNewRule);

    // Availability (UQor50Availability.cpp).
    void updateLanguageActions();
    bool hasSelectedAccount() const;
    void updateAccountActions();
    // Tells the user when a list or the rule file could not be saved.
    void reportSave(const struct SaveOutcome& outcome);
    // Whether an inbox row holds a message (not the title row, nor the empty row a check
    // leaves at the end): only such a row may become CurrentMessageRow.
    bool isMessageRow(int row) const;
    // CurrentMessageRow when it holds a live message of the inbox, else 0.
    int currentMessage() const;
    // The list buttons that act on an edit's text are enabled while it holds some.
    void updateListButtons();
    // "Adicionar" of the black-list page and "Incluir" of the favourite sender: whether the
    // entry was added (false also when the edit is empty).
    bool addTypedBlackListEntry();
    bool addTypedFavouriteSender();
    // Opens the body viewer on an inbox row whose body is at hand (UQor50Views.cpp).
    void showBody(int row);

    // Start-up steps (UQor50.cpp).
    void FormCreate();
    void FormShow();
    void reportLoadProblem(const QString& what);
    void applySwitches(const SystemSwitches& switches);
    // Shut-down steps; run once.
    void FormClose();

    // Language (UQor50Language.cpp).
    void setColumnTitles();
    void setPageTexts();
    void setMenuTexts();
    void setHints();

    // Grid events (UQor50Grids.cpp).
    void AdvRightClick(const QPoint& viewportPoint);
    void AdvDoubleClick(const QPoint& viewportPoint);
    void AdvApagadasRightClick(const QPoint& viewportPoint);
    void AdvContasRightClick(const QPoint& viewportPoint);
    int gridRowAt(TExtStringGrid* grid, const QPoint& viewportPoint) const;
    void updateSpeedButtons();
    void PopupMenu1Popup();
    // The domain-owner window for the message of a grid row (nothing for an empty row).
    void openDomainOwner(const ExtGridData& grid, int row);

    // The check flow and the account form (UQor50Check.cpp).
    void wireMailCheck();
    void alterAccount();

    void playPicture(PictureLabel* label, int picture);
    void setPage(Page page);

    MainState m_state;
    std::unique_ptr<ImageList> m_images;
    QString m_appDir;
    std::array<QByteArray, PictureCount> m_pictures;
    int m_activityShown = 0;
    int m_headerShown = 0;
    Page m_page = PageInbox;
    bool m_shownOnce = false;
    bool m_closed = false;
    bool m_running = false;
    bool m_closeAfterRun = false;
    bool m_inboxMenuEnabled = true;
    class GridWatch;
    std::unique_ptr<ExtGridData::Listener> m_gridWatch;
    // Declared after the state: the check ends (and waits for its worker) before the state goes.
    std::unique_ptr<Classifier> m_classifier;
    std::unique_ptr<MailCheck> m_check;
    // The progress bar and the counter panels, shown at a steady pace while a run works.
    ProgressDisplay* m_progress = nullptr;
};
