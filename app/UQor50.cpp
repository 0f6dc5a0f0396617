// The main window's life: creation with its data files, the first show, the pages of the side
// bar, the toolbar's windows, the running state and the close that saves everything.
#include "UQor50.h"
#include "Language.h"

#include "Accounts.h"
#include "AppPaths.h"
#include "Clock.h"
#include "ColumnWidthStore.h"
#include "DataFileSet.h"
#include "ExtStringGrid.h"
#include "FilterRules.h"
#include "ImageList.h"
#include "Led.h"
#include "MailCheck.h"
#include "PictureLabel.h"
#include "Prompter.h"
#include "RowViews.h"
#include "UApres.h"
#include "UConfig.h"
#include "UEstati.h"
#include "UHelp.h"
#include "Usobre.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QMovie>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

#include <stdexcept>
#include <unistd.h>

TFmain::TFmain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Fmain"));
    try {
        FormCreate();
    } catch (...) {
        // No destructor runs for a window that failed to be made.
        m_check.reset();
        m_classifier.reset();
        detachGrids();
        throw;
    }
}

TFmain::~TFmain() {
    // The check stops (and its worker ends) while the window and its state are whole.
    m_check.reset();
    m_classifier.reset();
    detachGrids();
}

void TFmain::detachGrids() {
    // The grids view the state's data and images, which die before the widgets do.
    for (TExtStringGrid* grid : {Adv, AdvApagadas, AdvContas, AdvFiltros}) {
        if (grid) {
            // The column widths go to the store now, while the state's grid is still whole.
            ColumnWidthStore::Save(grid->Data(), grid->objectName());
            grid->AttachData(nullptr);
            grid->SetGridImages(nullptr);
        }
    }
    m_state.setImages(nullptr);
    if (m_gridWatch) {
        m_state.Adv.RemoveListener(m_gridWatch.get());
        m_state.AdvApagadas.RemoveListener(m_gridWatch.get());
    }
}

// --- start-up ----------------------------------------------------------------------------------

void TFmain::FormCreate() {
    m_appDir = AppPaths::AppDir();
    buildGridImages();
    buildWindow();

    // The domain table: a missing or unreadable file leaves the country lists empty.
    LoadDomainTable(m_state);
    DDHLed1->setToolTip(QStringLiteral("POP3"));

    const QString attachs = AppPaths::AttachsDir();
    if (!QDir().mkpath(attachs) || !QFileInfo(attachs).isDir())
        throw std::runtime_error(
            QStringLiteral("Impossível criar diretório Attachs").toStdString());

    loadActivityImages(Language::Portuguese);
    showPageHeader(PicInbox);
    m_state.LanguageFlag = Language::Portuguese;

    QString error;
    if (!LoadAccountsAtStart(m_state, &error))
        reportLoadProblem(error);
    error.clear();
    if (!LoadFilters(m_state, QString(), &error))
        reportLoadProblem(error);
    error.clear();
    if (!LoadFilterLog(m_state, &error))
        reportLoadProblem(error);

    // The lists: a missing file is an empty list; one that cannot be read is reported.
    error.clear();
    if (!LoadMyList(m_state, &error))
        reportLoadProblem(error);
    error.clear();
    if (!LoadNationalList(m_state, &error))
        reportLoadProblem(error);
    showBlackList();
    error.clear();
    if (!LoadFavourites(m_state, &error))
        reportLoadProblem(error);
    LBFavoritos->clear();
    LBFavoritos->addItems(m_state.Favourites.items());

    // The options window reads its stored switches when it is made; the rules use them from
    // the start, and follow every change the user makes there.
    Fconfig = new TFconfig([this] { return m_state.LanguageFlag; }, this);
    connect(Fconfig, &TFconfig::switchesChanged, this, &TFmain::applySwitches);
    applySwitches(Fconfig->switches());
    FApres = new TFApres(this);

    wireMailCheck();
    setRunning(false);
    setPage(PageInbox);
}

void TFmain::reportLoadProblem(const QString& what) {
    if (!what.isEmpty())
        CurrentPrompter().warning(QStringLiteral("Qor"), what);
}

void TFmain::applySwitches(const SystemSwitches& s) {
    m_state.Switches = s;
}

void TFmain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        FormShow();
    }
}

void TFmain::FormShow() {
    applySwitches(Fconfig->switches());

    // A missing or unreadable language file, or one whose first line is not 1, is Portuguese.
    if (ReadStoredLanguage() == Language::English)
        English1Click();
    else
        Portugus1Click();
}

// --- shut-down -----------------------------------------------------------------------------------

void TFmain::closeEvent(QCloseEvent* event) {
    if (m_running) {
        // A running check or deletion is cancelled first; the window closes when it has ended.
        m_closeAfterRun = true;
        if (!m_state.CancelRequested)
            BcancelClick();
        event->ignore();
        return;
    }
    FormClose();
    Fconfig->hide();
    FApres->hideWait();
    event->accept();
}

void TFmain::FormClose() {
    if (m_closed)
        return;
    m_closed = true;
    removeOwnTempFiles();
    const SaveOutcome accounts = SaveAccounts(m_state);
    if (!accounts.ok)
        CurrentPrompter().warning(QStringLiteral("Qor"), accounts.message);
    SaveLanguage();
    const SaveOutcome log = LogMessagesAtExit(m_state);
    if (!log.ok)
        CurrentPrompter().warning(QStringLiteral("Qor"), log.message);
}

void TFmain::commitData() {
    if (m_closed)
        return;
    SaveAccounts(m_state);
    SaveLanguage();
    FilterLog log = m_state.Log;
    AddExitRecords(log, m_state.Adv, m_state.AdvApagadas, Clock::Now());
    log.SaveFilterLog(AppPaths::DataPath(kFilterLogFile));
}

QStringList TFmain::ListFiles(const QString& folder, const QString& mask) {
    const QDir dir(folder);
    QStringList names;
    const QStringList found = dir.entryList(
        {mask}, QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive, QDir::NoSort);
    for (const QString& name : found)
        if (!name.startsWith(u'.'))
            names.append(name);
    return names;
}

int TFmain::removeOwnTempFiles() {
    const QString folder = QDir::tempPath();
    if (!QFileInfo(folder).isDir())
        return 0;
    int removed = 0;
    for (const QString& name : ListFiles(folder, QString::fromUtf16(kOwnTempFileMask))) {
        const QFileInfo info(folder + u'/' + name);
        // Only plain files of this user: a link or someone else's file is left alone.
        if (info.isSymLink() || !info.isFile() || info.ownerId() != uint(getuid()))
            continue;
        if (QFile::remove(info.filePath()))
            ++removed;
    }
    return removed;
}

// --- pictures ------------------------------------------------------------------------------------

QString TFmain::pictureFileName(int picture, Language language) {
    static constexpr TextPair kNames[PictureCount] = {
        {u"conectando.gif", u"connecting.gif"},
        {u"lendomens.gif", u"readingbody.gif"},
        {u"excluindo.gif", u"deletingmessages.gif"},
        {u"lendocabecalho.gif", u"readingheader.gif"},
        {u"FCaixadeEntrada.gif", u"Finbox.gif"},
        {u"Fcontasdocorreio.gif", u"Fmailaccounting.gif"},
        {u"FFiltros.gif", u"FFilters.gif"},
        {u"FMensagensapagadas.gif", u"Fdeletedmessages.gif"},
        {u"FListaNegra.gif", u"FBlacklist.gif"},
        {u"Fvirus.gif", u"Fvirus.gif"},
        {u"Favoritos.gif", u"FFavorite.gif"},
    };
    if (picture < 1 || picture > PictureCount)
        return {};
    return Pick(language, kNames[picture - 1]);
}

int TFmain::loadActivityImages(Language language) {
    // A picture is a few kilobytes; a larger file is not one of ours.
    constexpr qint64 kPictureLimit = qint64(4) << 20;
    for (int picture = 1; picture <= PictureCount; ++picture) {
        QFile file(AppPaths::ImagesDir() + pictureFileName(picture, language));
        if (!file.open(QIODevice::ReadOnly) || file.size() > kPictureLimit)
            return picture - 1;
        QByteArray bytes = file.readAll();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "gif");
        if (!reader.canRead())
            return picture - 1;
        m_pictures[size_t(picture - 1)] = std::move(bytes);
    }
    // The pictures on show follow the new set.
    if (m_activityShown)
        playPicture(Rx, m_activityShown);
    if (m_headerShown)
        playPicture(Rx2, m_headerShown);
    return PictureCount;
}

const QByteArray& TFmain::activityImage(int picture) const {
    static const QByteArray none;
    if (picture < 1 || picture > PictureCount)
        return none;
    return m_pictures[size_t(picture - 1)];
}

void TFmain::playPicture(PictureLabel* label, int picture) {
    if (QMovie* old = label->movie()) {
        label->clear();
        delete old;
    }
    const QByteArray& bytes = activityImage(picture);
    if (bytes.isEmpty())
        return;
    auto* movie = new QMovie(label);
    auto* buffer = new QBuffer(movie);
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    movie->setDevice(buffer);
    movie->setFormat("gif");
    label->setMovie(movie);
    label->fitMovie();
    movie->start();
}

void TFmain::ShowActivity(int picture) {
    // The same picture again (a virus in every message) keeps its running animation.
    if (picture == m_activityShown && Rx->isVisible() && Rx->movie())
        return;
    m_activityShown = picture;
    playPicture(Rx, picture);
    Rx->show();
}

void TFmain::hideActivity() {
    m_activityShown = 0;
    if (QMovie* movie = Rx->movie())
        movie->stop();
    Rx->hide();
}

void TFmain::showPageHeader(int picture) {
    m_headerShown = picture;
    playPicture(Rx2, picture);
}

// --- status bar ----------------------------------------------------------------------------------

void TFmain::setStatusText(int panel, const QString& text) {
    if (panel >= 0 && panel < int(StatusPanels.size()))
        StatusPanels[size_t(panel)]->setText(text);
}

void TFmain::showStatusNote(std::function<QString(Language language)> note) {
    m_check->showStatus(0, std::move(note));
}

QString TFmain::statusText(int panel) const {
    if (panel >= 0 && panel < int(StatusPanels.size()))
        return StatusPanels[size_t(panel)]->text();
    return {};
}

// --- pages ---------------------------------------------------------------------------------------

QString TFmain::pageCaption(Page page, Language language) {
    switch (page) {
    case PageInbox:
        return Pick(language, u"Caixa de Entrada", u"Inbox");
    case PageDeleted:
        return Pick(language, u"Mens. Excluídas", u"Deleted messages");
    case PageFilters:
        return Pick(language, u"Filtros", u"Filters");
    case PageAccounts:
        return Pick(language, u"Contas do correio", u"Mail accounting");
    case PageBlackList:
        return Pick(language, u"Lista Negra", u"Black List");
    case PageFavourites:
        return Pick(language, u"Favoritos", u"Favorites");
    case PageChart:
        return Pick(language, u"Gráficos", u"Chart");
    case PageCount:
        break;
    }
    return {};
}

void TFmain::Outlook1ItemClick(const QString& caption) {
    int found = -1;
    for (int page = 0; page < PageCount && found < 0; ++page)
        if (caption == pageCaption(Page(page), Language::Portuguese) ||
            caption == pageCaption(Page(page), Language::English))
            found = page;
    if (found < 0)
        return;
    if (found != PageChart) {
        setPage(Page(found));
        return;
    }
    // The chart is a window of its own, opened only when there is something to draw.
    {
        const QSignalBlocker block(Outlook1);
        Outlook1->setCurrentRow(m_page);
    }
    if (m_state.Log.isEmpty()) {
        CurrentPrompter().information(
            QStringLiteral("Qor"),
            Pick(m_state.LanguageFlag, u"Arquivo de estatística vazio", u"Chart file empty"));
        return;
    }
    openStatistics();
    ShowMessageButtons(false);
    PlaceAccountButtons(false);
    SBDeleta->hide();
}

void TFmain::setPage(Page page) {
    static constexpr int kHeaders[PageCount] = {
        PicInbox, PicDeleted, PicFilters, PicAccounts, PicBlackList, PicFavourites, 0};
    m_page = page;
    Pages->setCurrentIndex(page);
    {
        const QSignalBlocker block(Outlook1);
        Outlook1->setCurrentRow(page);
    }
    if (kHeaders[page])
        showPageHeader(kHeaders[page]);
    if (page == PageAccounts && m_state.AdvContas.RowCount() > 1) {
        AdvContas->SelectCell(qMax(0, AdvContas->Col()), 1);
        // The row shown selected is the one the account buttons act on.
        if (!hasSelectedAccount())
            m_state.CurrentAccountRow = 1;
        updateAccountActions();
    }
    updateSpeedButtons();
}

void TFmain::ShowMessageButtons(bool show) {
    for (QToolButton* button : {SBCorpo, SBCabec, SBFavo, SBlistanegra, SBDominio, SBAssunto})
        button->setVisible(show);
    Adv->viewport()->update();
}

void TFmain::PlaceAccountButtons(bool show) {
    // The account buttons stand where the message buttons stand on the inbox page.
    for (QToolButton* button : {SBinclui, SBAltera, SBExclui})
        button->setVisible(show);
}

void TFmain::updateSpeedButtons() {
    const auto holdsMessages = [](const ExtGridData& grid) {
        return grid.RowCount() > 1 && MessageRowView(grid, 1).holdsMessage();
    };
    ShowMessageButtons(m_page == PageInbox && holdsMessages(m_state.Adv));
    PlaceAccountButtons(m_page == PageAccounts);
    // The send window needs a deleted message to write to its sender.
    const bool deletedHoldsMessages = holdsMessages(m_state.AdvApagadas);
    SBDeleta->setVisible(m_page == PageDeleted && deletedHoldsMessages);
    SBDeleta->setEnabled(deletedHoldsMessages);
    Enviarmensagensaosselecionados1->setEnabled(deletedHoldsMessages);
}

// --- toolbar -------------------------------------------------------------------------------------

void TFmain::ToolButton10Click() {
    Fconfig->showInFront();
}

void TFmain::ToolButton12Click() {
    TFSobre::showAbout(m_state.LanguageFlag, this);
}

void TFmain::Sobre1Click() {
    TFSobre::showAbout(m_state.LanguageFlag, this);
}

void TFmain::Conteudo1Click() {
    // The help page of what the user is looking at.
    static const char* const kTopics[PageCount] = {
        HelpTopic::Inbox,     HelpTopic::Inbox,     HelpTopic::Filters,   HelpTopic::Accounts,
        HelpTopic::BlackList, HelpTopic::BlackList, HelpTopic::Statistics};
    TFHelp::showTopic(QString::fromLatin1(kTopics[m_page]), m_state.LanguageFlag, this);
}

void TFmain::BpegarClick() {
    if (m_running)
        return;
    Q_EMIT getMessagesRequested();
}

void TFmain::BcancelClick() {
    m_state.CancelRequested = true;
    Q_EMIT cancelRequested();
}

void TFmain::BexcluiClick() {
    if (m_running || m_state.MarkedCount <= 0)
        return;
    Q_EMIT deleteMarkedRequested();
}

// --- running state -------------------------------------------------------------------------------

void TFmain::setRunning(bool running) {
    m_running = running;
    Bpegar->setEnabled(!running);
    Bcancel->setEnabled(running);
    updateAccountActions();
    updateDeleteButton();
    if (!running && m_closeAfterRun) {
        m_closeAfterRun = false;
        QTimer::singleShot(0, this, [this] { close(); });
    }
}

void TFmain::updateDeleteButton() {
    Bexclui->setEnabled(!m_running && m_state.MarkedCount > 0);
}

// --- the statistics window -----------------------------------------------------------------------

void TFmain::openStatistics() {
    TFEstati window(*this, this);
    CurrentPrompter().exec(window);
}
