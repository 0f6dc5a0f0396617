/*
 * Sets up and resets the main state's grids. The constructor gives each grid its columns, a title
 * row and one data row, fixed rows and columns, "T"/"F" check values and hidden columns. It then
 * points all seven grids at the core's own image list and seeds both text lists with their entry
 * 0. resetForCheck brings only the inbox, reasons, attachments, texts and counters back to that
 * starting shape. The deleted-messages, account, work and filter grids are left as they are.
 */
#include "MainState.h"
#include "StoredWords.h"

// --- MainState -------------------------------------------------------------------------------

MainState::MainState() {
    setUpMessageGrid(Adv);
    setUpMessageGrid(AdvApagadas);
    setUpReasonGrid();
    setUpAttachmentGrid();
    setUpAccountGrid(AdvContas);
    setUpAccountGrid(AdvB);
    setUpFilterGrid();
    setImages(nullptr);
    // Entry 0 is the empty-text word, so the first message's header lands at index 1.
    HeaderTexts = {QString::fromUtf16(StoredWord::EmptyTextEntry)};
    BodyTexts = {QString::fromUtf16(StoredWord::EmptyTextEntry)};
}

MainState::~MainState() {
    // The grids outlive nothing, but keep them from pointing at a dead image list meanwhile.
    for (ExtGridData* grid :
         {&Adv, &AdvApagadas, &AdvMotivos, &AdvAnexos, &AdvContas, &AdvB, &AdvFiltros})
        grid->SetGridImages(nullptr);
}

void MainState::useTrueFalseChecks(ExtGridData& grid) {
    grid.SetCheckTrue(QString::fromUtf16(StoredWord::Ticked));
    grid.SetCheckFalse(QString::fromUtf16(StoredWord::Cleared));
}

void MainState::resetGrid(ExtGridData& grid) {
    // Row 0 is the title row; shrinking to two rows can leave old data in row 1, so that row is
    // cleared as well.
    grid.SetRowCount(2);
    grid.ClearRowRange(1, 1);
}

void MainState::setImages(GridImageSource* images) {
    // A null argument falls back to the core's own list, so while the object lives no grid is left
    // without images.
    GridImageSource* use = images ? images : &m_coreImages;
    for (ExtGridData* grid :
         {&Adv, &AdvApagadas, &AdvMotivos, &AdvAnexos, &AdvContas, &AdvB, &AdvFiltros})
        grid->SetGridImages(use);
}

void MainState::setUpMessageGrid(ExtGridData& grid) {
    grid.SetEnableGraphics(true);
    useTrueFalseChecks(grid);
    grid.SetColCount(MessageRow::Count);
    grid.SetRowCount(2);
    grid.SetFixedRows(1);
    grid.SetFixedCols(0);
    // The connection password and the bookkeeping columns are never shown.
    for (int col :
         {int(MessageRow::Password), int(MessageRow::MarkNote), int(MessageRow::DeletedNote),
          int(MessageRow::AttachmentNote), int(MessageRow::FavouriteNote),
          int(MessageRow::WholeRead), int(MessageRow::Uidl), int(MessageRow::ByteSize),
          int(MessageRow::HeaderDigest), int(MessageRow::MessageId)})
        grid.HideColumn(col);
    // The password is a password cell: exports, the clipboard and printing leave it out.
    grid.OnIsPasswordCell = [](int col, int, bool& isPassword) {
        // Other columns leave the flag as the caller passed it.
        if (col == MessageRow::Password)
            isPassword = true;
    };
}

void MainState::setUpAccountGrid(ExtGridData& grid) {
    grid.SetEnableGraphics(true);
    useTrueFalseChecks(grid);
    grid.SetColCount(AccountRow::Count);
    grid.SetRowCount(2);
    grid.SetFixedRows(1);
    grid.SetFixedCols(0);
    grid.HideColumns(AccountRow::Scrambled, AccountRow::MessageCount);
}

void MainState::setUpFilterGrid() {
    AdvFiltros.SetEnableGraphics(true);
    useTrueFalseChecks(AdvFiltros);
    AdvFiltros.SetColCount(FilterRule::Count);
    AdvFiltros.SetRowCount(2);
    AdvFiltros.SetFixedRows(1);
    // The one fixed column is FilterRule::Number, the row number shown beside each rule.
    AdvFiltros.SetFixedCols(1);
    AdvFiltros.HideColumns(FilterRule::FieldIndex, FilterRule::ConditionIndex);
}

void MainState::setUpReasonGrid() {
    AdvMotivos.SetEnableGraphics(true);
    useTrueFalseChecks(AdvMotivos);
    AdvMotivos.SetColCount(ReasonRow::Count);
    AdvMotivos.SetRowCount(2);
    AdvMotivos.SetFixedRows(1);
    AdvMotivos.SetFixedCols(0);
    AdvMotivos.HideColumns(ReasonRow::Kind, ReasonRow::Count - 1);
}

void MainState::setUpAttachmentGrid() {
    AdvAnexos.SetEnableGraphics(true);
    useTrueFalseChecks(AdvAnexos);
    AdvAnexos.SetColCount(kAttachmentColumns);
    AdvAnexos.SetRowCount(2);
    AdvAnexos.SetFixedRows(1);
    AdvAnexos.SetFixedCols(0);
}

void MainState::resetForCheck() {
    // A message with more attachments can widen the grid past kAttachmentColumns. Setting the
    // count again after the clear brings every check back to 100 columns, with the title row and
    // one empty row.
    AdvAnexos.Clear();
    AdvAnexos.SetColCount(kAttachmentColumns);
    AdvAnexos.SetRowCount(2);
    HeaderTexts = {QString::fromUtf16(StoredWord::EmptyTextEntry)};
    BodyTexts = {QString::fromUtf16(StoredWord::EmptyTextEntry)};
    // Each counter restarts at zero, so the totals of one check never carry into the next.
    VirusFound = false;
    resetGrid(AdvMotivos);
    resetGrid(Adv);
    ConnectionFailed = false;
    CancelRequested = false;
    DeletedCount = 0;
    KbDeleted = 0;
    KbRead = 0;
    MarkedCount = 0;
}
