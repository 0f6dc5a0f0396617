// The main window's controls: menus, toolbar, status bar, side bar, the pages and their grids.
// Texts are set by language (UQor50Language.cpp), so the controls are made without them here.
#include "UQor50.h"

#include "AppPaths.h"
#include "BlackListModel.h"
#include "ColumnWidthStore.h"
#include "ExtStringGrid.h"
#include "FilterRules.h"
#include "ImageList.h"
#include "Led.h"
#include "PictureLabel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Sets the object name from Latin-1 text and hands back the same pointer, so a control can be
// made, named and stored in one expression. The style sheet of the side bar selects by this name
// ("QListWidget#Outlook1"), so a renamed object loses that look.
template <typename T> T* Named(T* object, const char* name) {
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

// Makes a flat header button with a standard style icon drawn at 24 by 24. It reads the style
// through `parent`, so the parent must not be null.
QToolButton* SpeedButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon) {
    auto* button = Named(new QToolButton(parent), name);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setAutoRaise(true);
    button->setIconSize({24, 24});
    // Each speed button starts hidden and takes no room until other code shows it; the header
    // layout holds all ten from the start.
    button->hide();
    return button;
}

// A style has some of its icons in small sizes only, and some not square: each side-bar
// picture is drawn centred on a canvas of the side bar's one size, so that the items look alike.
QIcon SideBarIcon(QStyle* style, QStyle::StandardPixmap which) {
    // Every side-bar item uses this one size, so all icons come out alike whatever sizes the style
    // offers.
    const QSize size = TFmain::kSideBarIconSize;
    const QPixmap source = style->standardIcon(which).pixmap(size);
    // Fits the picture into the canvas at its own proportions. For example, a 16 by 16 source
    // becomes 32 by 32, and a 24 by 16 source becomes 32 by 21.
    const QSize scaled = source.deviceIndependentSize().toSize().scaled(size, Qt::KeepAspectRatio);
    QPixmap canvas(size);
    // The canvas starts transparent, so the margins left around a picture that is not square show
    // the side bar's own background.
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    // Small style pictures are enlarged here, so smooth scaling keeps them from looking blocky.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Centres the picture. For the 32 by 21 case the top edge is (32 - 21) / 2 = 5 and the left
    // edge is 0.
    painter.drawPixmap(
        QRect(QPoint((size.width() - scaled.width()) / 2, (size.height() - scaled.height()) / 2),
              scaled),
        source);
    // Painting must end before the canvas is turned into an icon, so the icon holds the finished
    // drawing.
    painter.end();
    return QIcon(canvas);
}

} // namespace

// The order of these steps matters. The actions come before the menus and the toolbar that hold
// them, the side bar and the pages come before they are added to the layout, and the texts come
// last, once every control they name exists.
void TFmain::buildWindow() {
    // The starting size of the window, before the user resizes it.
    resize(980, 640);
    setWindowTitle(QStringLiteral("Qor 5.0"));
    buildActions();
    buildMenus();
    buildToolBar();
    buildStatusBar();

    // The central area has the side bar on the left and, on the right, the header stacked above
    // the pages, which takes all extra room.
    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);
    buildSideBar();
    layout->addWidget(Outlook1);

    auto* right = new QVBoxLayout;
    right->setSpacing(2);
    // buildHeader makes Rx, Rx2 and the ten speed buttons, so it must run before anything that
    // shows or hides them.
    right->addWidget(buildHeader());
    // buildPages hands m_images to the state and to each grid, so the grids get whatever image
    // list m_images holds at this moment.
    buildPages();
    right->addWidget(Pages, 1);
    layout->addLayout(right, 1);
    setCentralWidget(central);

    buildContextMenus();
    // wireGridEvents works on the four grids that buildPages has just made, so it must come after
    // it.
    wireGridEvents();
    // Sets the list buttons for the edits, which all start empty.
    updateListButtons();
    // Runs last because it writes the text of every control built above; until then they have
    // none.
    setWindowTexts();
}

// The toolbar and the menus add these same QAction objects. Enabling or disabling one action, such
// as Bexclui, therefore changes it in both places at once.
void TFmain::buildActions() {
    QStyle* st = style();
    ToolButton1 = Named(new QAction(this), "ToolButton1");
    ToolButton2 = Named(new QAction(this), "ToolButton2");
    // Texts are left empty here; only the icons are set.
    Bpegar = Named(new QAction(st->standardIcon(QStyle::SP_ArrowDown), QString(), this), "Bpegar");
    Bcancel =
        Named(new QAction(st->standardIcon(QStyle::SP_BrowserStop), QString(), this), "Bcancel");
    Bexclui =
        Named(new QAction(st->standardIcon(QStyle::SP_TrashIcon), QString(), this), "Bexclui");
    ToolButton10 =
        Named(new QAction(st->standardIcon(QStyle::SP_FileDialogDetailedView), QString(), this),
              "ToolButton10");
    ToolButton12 =
        Named(new QAction(st->standardIcon(QStyle::SP_MessageBoxQuestion), QString(), this),
              "ToolButton12");

    Sair1 = Named(new QAction(this), "Sair1");
    English1 = Named(new QAction(this), "English1");
    Portugus1 = Named(new QAction(this), "Portugus1");
    Conteudo1 = Named(new QAction(this), "Conteudo1");
    Sobre1 = Named(new QAction(this), "Sobre1");
    // Gives the help pages the platform's standard help key.
    Conteudo1->setShortcut(QKeySequence::HelpContents);

    // Each language has a toolbar button and a menu item that run the same handler.
    // updateLanguageActions disables the pair for the language already in use.
    connect(ToolButton1, &QAction::triggered, this, &TFmain::English1Click);
    connect(English1, &QAction::triggered, this, &TFmain::English1Click);
    connect(ToolButton2, &QAction::triggered, this, &TFmain::Portugus1Click);
    connect(Portugus1, &QAction::triggered, this, &TFmain::Portugus1Click);
    connect(Bpegar, &QAction::triggered, this, &TFmain::BpegarClick);
    connect(Bcancel, &QAction::triggered, this, &TFmain::BcancelClick);
    connect(Bexclui, &QAction::triggered, this, &TFmain::BexcluiClick);
    connect(ToolButton10, &QAction::triggered, this, &TFmain::ToolButton10Click);
    connect(ToolButton12, &QAction::triggered, this, &TFmain::ToolButton12Click);
    connect(Sobre1, &QAction::triggered, this, &TFmain::Sobre1Click);
    connect(Conteudo1, &QAction::triggered, this, &TFmain::Conteudo1Click);
    // Exit goes through QWidget::close, so it takes the same path as the window's close box,
    // through closeEvent, including the wait for a run in progress.
    connect(Sair1, &QAction::triggered, this, &QWidget::close);
}

void TFmain::buildMenus() {
    // The three menu titles are set by language later; addMenu returns the menu, which is named
    // here.
    MenuArquivo = Named(menuBar()->addMenu(QString()), "MenuArquivo");
    MenuArquivo->addAction(Bpegar);
    MenuArquivo->addAction(Bexclui);
    MenuArquivo->addSeparator();
    MenuArquivo->addAction(ToolButton10);
    MenuArquivo->addSeparator();
    MenuArquivo->addAction(Sair1);
    MenuIdioma = Named(menuBar()->addMenu(QString()), "MenuIdioma");
    // In the language menu, Portuguese comes before English.
    MenuIdioma->addAction(Portugus1);
    MenuIdioma->addAction(English1);
    MenuAjuda = Named(menuBar()->addMenu(QString()), "MenuAjuda");
    MenuAjuda->addAction(Conteudo1);
    MenuAjuda->addSeparator();
    MenuAjuda->addAction(Sobre1);
}

void TFmain::buildToolBar() {
    // The toolbar is fixed in place and shows each action's text beside its icon.
    ToolBar1 = Named(addToolBar(QString()), "ToolBar1");
    ToolBar1->setMovable(false);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar1->addAction(Bpegar);
    ToolBar1->addAction(Bcancel);
    ToolBar1->addAction(Bexclui);
    ToolBar1->addSeparator();
    ToolBar1->addAction(ToolButton10);
    ToolBar1->addAction(ToolButton12);
    ToolBar1->addSeparator();
    ToolBar1->addAction(ToolButton1);
    ToolBar1->addAction(ToolButton2);
}

void TFmain::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(true);
    // The names and minimum widths of the three panels, in panel order. A width of 0 leaves panel
    // 0 with no minimum, because it stretches instead.
    static const char* const kNames[] = {"StatusPanel0", "StatusPanel1", "StatusPanel2"};
    static constexpr int kWidths[] = {0, 110, 110};
    for (size_t i = 0; i < StatusPanels.size(); ++i) {
        StatusPanels[i] = Named(new QLabel(bar), kNames[i]);
        // Status texts can hold an account's or a server's words: never read them as markup.
        StatusPanels[i]->setTextFormat(Qt::PlainText);
        StatusPanels[i]->setFrameShape(QFrame::StyledPanel);
        StatusPanels[i]->setFrameShadow(QFrame::Sunken);
        if (kWidths[i])
            StatusPanels[i]->setMinimumWidth(kWidths[i]);
    }
    // Panel 0 takes all the width left over. Panels 1 and 2, the progress bar and the LED are
    // permanent widgets on the right, so a temporary status-bar message never covers them.
    bar->addWidget(StatusPanels[0], 1);
    bar->addPermanentWidget(StatusPanels[1]);
    bar->addPermanentWidget(StatusPanels[2]);
    PB = Named(new QProgressBar(bar), "PB");
    PB->setMaximumWidth(160);
    // With a range of 0 to 100, the value reads as a percentage. No text is drawn on the bar.
    PB->setRange(0, 100);
    PB->setValue(0);
    PB->setTextVisible(false);
    bar->addPermanentWidget(PB);
    DDHLed1 = Named(new Led(bar), "DDHLed1");
    bar->addPermanentWidget(DDHLed1);
}

QWidget* TFmain::buildHeader() {
    auto* header = Named(new QWidget(this), "PanelHeader");
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // The pictures give way to the speed buttons in a narrow window.
    Rx2 = Named(new PictureLabel({320, 40}, 160, header), "Rx2");
    row->addWidget(Rx2);

    SBCorpo = SpeedButton(header, "SBCorpo", QStyle::SP_FileIcon);
    SBCabec = SpeedButton(header, "SBCabec", QStyle::SP_FileDialogInfoView);
    SBFavo = SpeedButton(header, "SBFavo", QStyle::SP_DialogYesButton);
    SBlistanegra = SpeedButton(header, "SBlistanegra", QStyle::SP_MessageBoxCritical);
    SBDominio = SpeedButton(header, "SBDominio", QStyle::SP_DriveNetIcon);
    SBAssunto = SpeedButton(header, "SBAssunto", QStyle::SP_FileDialogContentsView);
    SBinclui = SpeedButton(header, "SBinclui", QStyle::SP_FileDialogNewFolder);
    SBAltera = SpeedButton(header, "SBAltera", QStyle::SP_FileDialogDetailedView);
    SBExclui = SpeedButton(header, "SBExclui", QStyle::SP_DialogDiscardButton);
    SBDeleta = SpeedButton(header, "SBDeleta", QStyle::SP_ArrowForward);
    // The account buttons take the places of the first message buttons (the layout shows one
    // group at a time); SBDeleta stands where SBCorpo does.
    for (QToolButton* button : {SBDeleta, SBCorpo, SBCabec, SBFavo, SBinclui, SBAltera, SBExclui,
                                SBlistanegra, SBDominio, SBAssunto})
        row->addWidget(button);
    // The stretch pushes the activity animation Rx to the right end of the header.
    row->addStretch(1);

    Rx = Named(new PictureLabel({210, 40}, 105, header), "Rx");
    // Rx stays hidden until ShowActivity shows it; hideActivity hides it again.
    Rx->hide();
    row->addWidget(Rx);

    // Each message speed button runs the same slot as its item in the inbox context menu, so both
    // behave alike.
    connect(SBCorpo, &QToolButton::clicked, this, &TFmain::Vercorpodamensagem1Click);
    connect(SBCabec, &QToolButton::clicked, this, &TFmain::Mostrarocabealhodamensagem1Click);
    connect(SBFavo, &QToolButton::clicked, this, &TFmain::Adicionaraosmeusfavoritos1Click);
    connect(SBlistanegra, &QToolButton::clicked, this, &TFmain::Adicionarnaminhalistanegra1Click);
    connect(SBDominio, &QToolButton::clicked, this, &TFmain::Dequemodomnio1Click);
    connect(SBAssunto, &QToolButton::clicked, this, &TFmain::Adicionaroassuntoaofiltro1Click);
    // The account buttons are connected signal to signal: they only emit the window's requests,
    // and the work is done by whatever is connected to those signals.
    connect(SBinclui, &QToolButton::clicked, this, &TFmain::addAccountRequested);
    connect(SBAltera, &QToolButton::clicked, this, &TFmain::alterAccountRequested);
    connect(SBExclui, &QToolButton::clicked, this, &TFmain::deleteAccountRequested);
    // SBDeleta runs the same handler as the first item of the deleted-messages menu PopupMenu3.
    connect(SBDeleta, &QToolButton::clicked, this, &TFmain::Enviarmensagensaosselecionados1Click);
    return header;
}

void TFmain::buildSideBar() {
    Outlook1 = Named(new QListWidget(this), "Outlook1");
    // An icon list that runs top to bottom, does not wrap and cannot be rearranged by dragging, so
    // the items keep their page order.
    Outlook1->setViewMode(QListView::IconMode);
    Outlook1->setFlow(QListView::TopToBottom);
    Outlook1->setMovement(QListView::Static);
    Outlook1->setWrapping(false);
    Outlook1->setIconSize(kSideBarIconSize);
    // Each item is as wide as the longest caption of either language, so no caption is cut.
    int widest = 0;
    for (int page = 0; page < PageCount; ++page)
        for (const Language language : {Language::Portuguese, Language::English})
            widest =
                qMax(widest,
                     Outlook1->fontMetrics().horizontalAdvance(pageCaption(Page(page), language)));
    // For example, a widest caption of 120 pixels gives items 132 wide; a widest caption of 90
    // gives 102, which is raised to the floor of 112.
    const int itemWidth = qMax(112, widest + 12);
    Outlook1->setGridSize({itemWidth, 64});
    // The list is fixed to the item width plus the spacing and both frame edges, so it neither
    // scrolls sideways nor takes room from the pages.
    Outlook1->setFixedWidth(itemWidth + 8 + 2 * Outlook1->frameWidth());
    Outlook1->setSpacing(2);
    Outlook1->setStyleSheet(
        QStringLiteral("QListWidget#Outlook1 { background: #5f7fa8; color: white; }"));
    // One icon per side-bar item, in the order of Page, PageChart included, so the item at each
    // row matches its Page value.
    static constexpr QStyle::StandardPixmap kIcons[PageCount] = {QStyle::SP_DirOpenIcon,
                                                                 QStyle::SP_TrashIcon,
                                                                 QStyle::SP_FileDialogContentsView,
                                                                 QStyle::SP_ComputerIcon,
                                                                 QStyle::SP_MessageBoxCritical,
                                                                 QStyle::SP_DialogYesButton,
                                                                 QStyle::SP_FileDialogDetailedView};
    for (QStyle::StandardPixmap icon : kIcons)
        new QListWidgetItem(SideBarIcon(style(), icon), QString(), Outlook1);
    // The page is chosen by the item's shown caption, not by its row, so the captions the language
    // step writes must match pageCaption for Outlook1ItemClick to find them.
    connect(Outlook1, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { Outlook1ItemClick(item->text()); });
}

// Every grid is first made as a child of Pages. It shows the state's ExtGridData passed in and
// shares the window's image list.
TExtStringGrid* TFmain::makeGrid(ExtGridData& data, const QString& name) {
    auto* grid = new TExtStringGrid(Pages);
    grid->setObjectName(name);
    grid->AttachData(&data);
    grid->SetGridImages(m_images.get());
    // Adds column resizing and the editing option to whatever options the grid already has.
    grid->SetOptions(grid->Options() | TExtStringGrid::goColSizing | TExtStringGrid::goEditing);
    // Mail, log and account texts come from outside: they are shown as plain text.
    data.EnableHTML = false;
    // Only the check boxes change by a click; nothing is typed into these grids.
    data.SetEditing(true);
    // The first column is a normal one when there is no fixed column: start the view on it.
    grid->SetLeftCol(data.FixedCols());
    // Selects the first cell that is neither fixed row nor fixed column, but only when such a row
    // exists. With one fixed row and one fixed column, a RowCount of 1 selects nothing, while a
    // RowCount of 3 selects cell (1, 1).
    if (data.RowCount() > data.FixedRows())
        grid->SelectCell(data.FixedCols(), data.FixedRows());
    return grid;
}

void TFmain::buildPages() {
    Pages = Named(new QStackedWidget(this), "Pages");
    // The grids of the state get the same image list as the views below.
    m_state.setImages(m_images.get());
    // These three grids are never made into views by makeGrid, so HTML is switched off for them
    // here instead.
    m_state.AdvMotivos.EnableHTML = false;
    m_state.AdvAnexos.EnableHTML = false;
    m_state.AdvB.EnableHTML = false;

    // The user's column widths are kept between runs with the data folder, each grid in its own
    // section, so that another data folder of the same user keeps its own.
    ColumnWidthStore::SetRegistryFile(AppPaths::ConfDir() + QStringLiteral("Colunas.ini"));
    ColumnWidthStore::AdoptConfigFolderWidths(
        {QStringLiteral("Contas"), QStringLiteral("QorFiltro")});
    // The inbox, deleted and account grids share one key and section for their widths; the rule
    // grid keeps its own.
    for (ExtGridData* data : {&m_state.Adv, &m_state.AdvApagadas, &m_state.AdvContas}) {
        data->ColumnSize.Save = true;
        data->ColumnSize.Key = QStringLiteral("Contas");
        data->ColumnSize.Section = QStringLiteral("ColContas");
    }
    m_state.AdvFiltros.ColumnSize.Save = true;
    m_state.AdvFiltros.ColumnSize.Key = QStringLiteral("QorFiltro");
    m_state.AdvFiltros.ColumnSize.Section = QStringLiteral("Colunas");

    Adv = makeGrid(m_state.Adv, QStringLiteral("Adv"));
    AdvApagadas = makeGrid(m_state.AdvApagadas, QStringLiteral("AdvApagadas"));
    AdvContas = makeGrid(m_state.AdvContas, QStringLiteral("AdvContas"));
    AdvFiltros = makeGrid(m_state.AdvFiltros, QStringLiteral("AdvFiltros"));

    // Widths of the shown columns of the message grids: tick, three pictures, sender, subject,
    // size, date, recipients, account, number, user, server, line, e-mail, program.
    static constexpr int kMessageWidths[] = {52,  38,  42, 42, 190, 260, 50,  75,
                                             170, 110, 60, 90, 110, 40,  150, 200};
    // The loop stops at the shorter of the width table and the grid's column count. A grid with 10
    // columns takes only the first 10 widths, and a grid with more than 16 leaves the rest at
    // their current widths.
    for (TExtStringGrid* grid : {Adv, AdvApagadas})
        for (int c = 0; c < int(std::size(kMessageWidths)) && c < grid->Data().ColCount(); ++c)
            grid->Data().SetColWidths(c, kMessageWidths[c]);
    static constexpr int kAccountWidths[] = {50, 140, 130, 80, 140, 140, 180, 90, 70};
    for (int c = 0; c < int(std::size(kAccountWidths)) && c < m_state.AdvContas.ColCount(); ++c)
        m_state.AdvContas.SetColWidths(c, kAccountWidths[c]);
    // The designed rule widths are set before the stored ones are loaded, so a column with nothing
    // stored keeps its designed width.
    DesignFilterRuleWidths(m_state.AdvFiltros);
    // The stored widths replace the designed ones now, also for grids on pages the user may
    // never open in this run, since every grid writes its widths back when the window goes.
    for (TExtStringGrid* grid : {Adv, AdvApagadas, AdvContas, AdvFiltros})
        grid->LoadColumnWidths();
    // A stored rule width at the default was never the user's (see DesignFilterRuleWidths).
    DesignFilterRuleWidths(m_state.AdvFiltros);

    // The widgets are added in the order of Page, so each widget's index in Pages equals its Page
    // value. PageChart has no widget here.
    Pages->addWidget(Adv);                   // PageInbox
    Pages->addWidget(AdvApagadas);           // PageDeleted
    Pages->addWidget(buildFiltersPage());    // PageFilters
    Pages->addWidget(AdvContas);             // PageAccounts
    Pages->addWidget(buildBlackListPage());  // PageBlackList
    Pages->addWidget(buildFavouritesPage()); // PageFavourites
}

QWidget* TFmain::buildFiltersPage() {
    auto* page = Named(new QWidget(Pages), "PageFiltros");
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // AdvFiltros moves from Pages into this page, beside its button panel, instead of being a page
    // of its own.
    AdvFiltros->setParent(page);
    layout->addWidget(AdvFiltros, 1);

    Panel2 = Named(new QWidget(page), "Panel2");
    // The fixed width keeps the button column steady; LAtualiza wraps its text to fit inside it.
    Panel2->setFixedWidth(150);
    auto* side = new QVBoxLayout(Panel2);
    BFiltros = Named(new QPushButton(Panel2), "BFiltros");
    LAtualiza = Named(new QLabel(Panel2), "LAtualiza");
    LAtualiza->setWordWrap(true);
    Batualiza = Named(new QPushButton(Panel2), "Batualiza");
    side->addWidget(BFiltros);
    side->addSpacing(24);
    side->addWidget(LAtualiza);
    side->addWidget(Batualiza);
    side->addStretch(1);
    layout->addWidget(Panel2);
    connect(BFiltros, &QPushButton::clicked, this, &TFmain::BFiltrosClick);
    connect(Batualiza, &QPushButton::clicked, this, &TFmain::BatualizaClick);
    return page;
}

QWidget* TFmain::buildBlackListPage() {
    auto* page = Named(new QWidget(Pages), "PageListaNegra");
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);

    Panel5 = Named(new QWidget(page), "Panel5");
    auto* top = new QHBoxLayout(Panel5);
    GBFiltrar = Named(new QGroupBox(Panel5), "GBFiltrar");
    // Each group's choices stand one above the other, so the page needs no more width than
    // the longest of them.
    auto* filterBox = new QVBoxLayout(GBFiltrar);
    CBMinha = Named(new QCheckBox(GBFiltrar), "CBMinha");
    CBNacional = Named(new QCheckBox(GBFiltrar), "CBNacional");
    // The boxes start from the state. From then on each toggle writes back to it (see the
    // connections below), so the state always holds the boxes' values.
    CBMinha->setChecked(m_state.CBMinha);
    CBNacional->setChecked(m_state.CBNacional);
    filterBox->addWidget(CBMinha);
    filterBox->addWidget(CBNacional);
    GBMostrar = Named(new QGroupBox(Panel5), "GBMostrar");
    auto* showBox = new QVBoxLayout(GBMostrar);
    RBMinha = Named(new QRadioButton(GBMostrar), "RBMinha");
    RBNacional = Named(new QRadioButton(GBMostrar), "RBNacional");
    // My own list is chosen before the toggled handlers are connected, so building the page does
    // not load a list.
    RBMinha->setChecked(true);
    showBox->addWidget(RBMinha);
    showBox->addWidget(RBNacional);
    top->addWidget(GBFiltrar);
    top->addWidget(GBMostrar);
    top->addStretch(1);
    layout->addWidget(Panel5);

    auto* body = new QHBoxLayout;
    auto* listColumn = new QVBoxLayout;
    ENegra = Named(new QLineEdit(page), "ENegra");
    // An entry is at most 255 characters long.
    ENegra->setMaxLength(255);
    listColumn->addWidget(ENegra);
    LBNegra = Named(new QListView(page), "LBNegra");
    // The model is a child of the view and is destroyed with it.
    LBNegraModel = new BlackListModel(LBNegra);
    LBNegra->setModel(LBNegraModel);
    // With every row the same height, the view does not have to measure each line of a long list.
    LBNegra->setUniformItemSizes(true);
    // The list cannot be edited in place; entries change only through the buttons and the edit
    // above.
    LBNegra->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listColumn->addWidget(LBNegra, 1);
    body->addLayout(listColumn, 1);
    Panel10 = Named(new QWidget(page), "Panel10");
    // As wide as its longest button in the language of the moment.
    Panel10->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    auto* side = new QVBoxLayout(Panel10);
    BLNAdicionar = Named(new QPushButton(Panel10), "BLNAdicionar");
    BLNExcluir = Named(new QPushButton(Panel10), "BLNExcluir");
    BMinha = Named(new QPushButton(Panel10), "BMinha");
    BNacional = Named(new QPushButton(Panel10), "BNacional");
    for (QPushButton* button : {BLNAdicionar, BLNExcluir})
        side->addWidget(button);
    side->addSpacing(24);
    for (QPushButton* button : {BMinha, BNacional})
        side->addWidget(button);
    side->addStretch(1);
    body->addWidget(Panel10);
    layout->addLayout(body, 1);

    // The two radio buttons choose the list shown; the two boxes say which black lists the
    // classification uses.
    connect(RBMinha, &QRadioButton::toggled, this, [this](bool on) {
        // Switching between the two radio buttons also emits toggled(false) for the one being
        // cleared. Acting only on true loads the list once per switch instead of twice.
        if (on)
            showBlackList();
    });
    connect(RBNacional, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            showBlackList();
    });
    connect(LBNegra, &QListView::doubleClicked, this, &TFmain::LBNegraDblClick);
    // Pressing Enter in the edit acts like the Adicionar button.
    connect(ENegra, &QLineEdit::returnPressed, this, &TFmain::BLNAdicionarClick);
    // Every change of the edit's text updates the list buttons, so the text-dependent buttons
    // follow it at once.
    connect(ENegra, &QLineEdit::textChanged, this, &TFmain::updateListButtons);
    connect(CBMinha, &QCheckBox::toggled, this, [this](bool on) { m_state.CBMinha = on; });
    connect(CBNacional, &QCheckBox::toggled, this, [this](bool on) { m_state.CBNacional = on; });
    connect(BLNAdicionar, &QPushButton::clicked, this, &TFmain::BLNAdicionarClick);
    connect(BLNExcluir, &QPushButton::clicked, this, &TFmain::BLNExcluirClick);
    connect(BMinha, &QPushButton::clicked, this, &TFmain::BMinhaClick);
    connect(BNacional, &QPushButton::clicked, this, &TFmain::BNacionalClick);
    return page;
}

QWidget* TFmain::buildFavouritesPage() {
    auto* page = Named(new QWidget(Pages), "PageFavoritos");
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    LBFavoritos = Named(new QListWidget(page), "LBFavoritos");
    layout->addWidget(LBFavoritos, 1);

    Panel4 = Named(new QWidget(page), "Panel4");
    // The fixed width keeps the favourite edits and the notice at one size while the list takes
    // the rest of the page.
    Panel4->setFixedWidth(300);
    auto* side = new QVBoxLayout(Panel4);
    // Builds one group of an edit with an add and a remove button, and stores each control in the
    // member passed by reference.
    const auto group = [this](QGroupBox*& box, QLineEdit*& edit, QPushButton*& add,
                              QPushButton*& remove, const char* boxName, const char* editName,
                              const char* addName, const char* removeName) {
        box = Named(new QGroupBox(Panel4), boxName);
        auto* rows = new QVBoxLayout(box);
        edit = Named(new QLineEdit(box), editName);
        // Like the black-list edit, each favourite entry is at most 255 characters long.
        edit->setMaxLength(255);
        rows->addWidget(edit);
        auto* buttons = new QHBoxLayout;
        add = Named(new QPushButton(box), addName);
        remove = Named(new QPushButton(box), removeName);
        buttons->addWidget(add);
        buttons->addWidget(remove);
        rows->addLayout(buttons);
    };
    group(GBFavEmail, EFavEmail, BFavIncluiEmail, BFavExcluiEmail, "GBFavEmail", "EFavEmail",
          "BFavIncluiEmail", "BFavExcluiEmail");
    group(GBFavAssunto, EFavAssunto, BFavIncluiAssunto, BFavExcluiAssunto, "GBFavAssunto",
          "EFavAssunto", "BFavIncluiAssunto", "BFavExcluiAssunto");
    connect(BFavIncluiEmail, &QPushButton::clicked, this, &TFmain::BincFavClick);
    connect(BFavExcluiEmail, &QPushButton::clicked, this, &TFmain::BexcfavClick);
    connect(BFavIncluiAssunto, &QPushButton::clicked, this, &TFmain::BIncAssuntoClick);
    connect(BFavExcluiAssunto, &QPushButton::clicked, this, &TFmain::BExcAssuntoClick);
    connect(LBFavoritos, &QListWidget::itemDoubleClicked, this, &TFmain::LBFavoritosDblClick);
    // Typing in either edit updates the list buttons, like the black-list edit.
    connect(EFavEmail, &QLineEdit::textChanged, this, &TFmain::updateListButtons);
    connect(EFavAssunto, &QLineEdit::textChanged, this, &TFmain::updateListButtons);
    GBAviso = Named(new QGroupBox(Panel4), "GBAviso");
    auto* notice = new QVBoxLayout(GBAviso);
    // The notice wraps its text to the panel's fixed width.
    LAviso = Named(new QLabel(GBAviso), "LAviso");
    LAviso->setWordWrap(true);
    notice->addWidget(LAviso);
    side->addWidget(GBFavEmail);
    side->addWidget(GBFavAssunto);
    side->addWidget(GBAviso);
    side->addStretch(1);
    layout->addWidget(Panel4);
    return page;
}

void TFmain::buildContextMenus() {
    PopupMenu1 = Named(new QMenu(this), "PopupMenu1");
    // Adds an action to the menu with no text, which the language step sets later, and stores it
    // in the member passed by reference. The menu owns the action.
    const auto item = [](QMenu* menu, QAction*& action, const char* name) {
        action = Named(menu->addAction(QString()), name);
    };
    item(PopupMenu1, N5, "N5");
    PopupMenu1->addSeparator();
    item(PopupMenu1, Vercorpodamensagem1, "Vercorpodamensagem1");
    PopupMenu1->addSeparator();
    item(PopupMenu1, Mostrarocabealhodamensagem1, "Mostrarocabealhodamensagem1");
    PopupMenu1->addSeparator();
    item(PopupMenu1, Adicionaraosmeusfavoritos1, "Adicionaraosmeusfavoritos1");
    PopupMenu1->addSeparator();
    item(PopupMenu1, Adicionaroassuntoaofiltro1, "Adicionaroassuntoaofiltro1");
    PopupMenu1->addSeparator();
    item(PopupMenu1, Adicionarnaminhalistanegra1, "Adicionarnaminhalistanegra1");
    PopupMenu1->addSeparator();
    item(PopupMenu1, desmarcartodasasmensagens1, "desmarcartodasasmensagens1");
    item(PopupMenu1, Marcartodasasmensagens1, "Marcartodasasmensagens1");
    PopupMenu1->addSeparator();
    item(PopupMenu1, Dequemodomnio1, "Dequemodomnio1");
    // PopupMenu1Popup runs just before the inbox menu appears, so the items can be set up for the
    // row that was right-clicked.
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TFmain::PopupMenu1Popup);
    // Choosing the reason of the mark opens the same view as the message-header item.
    connect(N5, &QAction::triggered, this, &TFmain::Mostrarocabealhodamensagem1Click);
    connect(Vercorpodamensagem1, &QAction::triggered, this, &TFmain::Vercorpodamensagem1Click);
    connect(Mostrarocabealhodamensagem1, &QAction::triggered, this,
            &TFmain::Mostrarocabealhodamensagem1Click);
    connect(Adicionaraosmeusfavoritos1, &QAction::triggered, this,
            &TFmain::Adicionaraosmeusfavoritos1Click);
    connect(Adicionaroassuntoaofiltro1, &QAction::triggered, this,
            &TFmain::Adicionaroassuntoaofiltro1Click);
    connect(Adicionarnaminhalistanegra1, &QAction::triggered, this,
            &TFmain::Adicionarnaminhalistanegra1Click);
    connect(desmarcartodasasmensagens1, &QAction::triggered, this,
            &TFmain::desmarcartodasasmensagens1Click);
    connect(Marcartodasasmensagens1, &QAction::triggered, this,
            &TFmain::Marcartodasasmensagens1Click);
    connect(Dequemodomnio1, &QAction::triggered, this, &TFmain::Dequemodomnio1Click);

    PopupMenu2 = Named(new QMenu(this), "PopupMenu2");
    // The account menu emits the same signals as the account speed buttons. updateAccountActions
    // enables all but the add item only when an account row is selected and no run is under way.
    item(PopupMenu2, Alterarcontaselecionada1, "Alterarcontaselecionada1");
    item(PopupMenu2, Incluirnovaconta1, "Incluirnovaconta1");
    item(PopupMenu2, Alterarsenha1, "Alterarsenha1");
    item(PopupMenu2, Excluircontaselecionada1, "Excluircontaselecionada1");
    connect(Alterarcontaselecionada1, &QAction::triggered, this, &TFmain::alterAccountRequested);
    connect(Incluirnovaconta1, &QAction::triggered, this, &TFmain::addAccountRequested);
    connect(Alterarsenha1, &QAction::triggered, this, &TFmain::changePasswordRequested);
    connect(Excluircontaselecionada1, &QAction::triggered, this, &TFmain::deleteAccountRequested);

    PopupMenu3 = Named(new QMenu(this), "PopupMenu3");
    // The first item runs the same handler as the SBDeleta speed button.
    item(PopupMenu3, Enviarmensagensaosselecionados1, "Enviarmensagensaosselecionados1");
    PopupMenu3->addSeparator();
    item(PopupMenu3, Aquempertenceodomnio1, "Aquempertenceodomnio1");
    // Until a deleted message's row is right-clicked there is no domain to ask about.
    Aquempertenceodomnio1->setEnabled(false);
    connect(Enviarmensagensaosselecionados1, &QAction::triggered, this,
            &TFmain::Enviarmensagensaosselecionados1Click);
    connect(Aquempertenceodomnio1, &QAction::triggered, this, &TFmain::Aquempertenceodomnio1Click);
}
