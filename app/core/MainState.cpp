#include "MainState.h"

// --- IndexedTextList -------------------------------------------------------------------------

namespace {

// FNV-1a over the case-folded code points: texts that compare equal without regard to case
// hash alike.
size_t FoldedHash(QStringView text) {
    quint64 h = 1469598103934665603ull;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (c < 0x80) {
            if (c >= 'A' && c <= 'Z')
                c += 'a' - 'A';
        } else {
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
            c = QChar::toCaseFolded(c);
        }
        h = (h ^ c) * 1099511628211ull;
    }
    return size_t(h ^ (h >> 29));
}

} // namespace

void IndexedTextList::assign(const QStringList& items) {
    m_items = items;
    rebuild();
}

void IndexedTextList::append(const QString& item) {
    m_items.append(item);
    if (size_t(m_items.size()) * 2 > m_slots.size())
        rebuild();
    else
        insertSlot(m_items.size() - 1);
}

void IndexedTextList::removeAt(qsizetype i) {
    if (i < 0 || i >= m_items.size())
        return;
    m_items.removeAt(i);
    rebuild(); // positions after i moved; the user removes one entry at a time
}

void IndexedTextList::clear() {
    m_items.clear();
    m_slots.clear();
}

void IndexedTextList::rebuild() {
    size_t capacity = 16;
    while (capacity < size_t(m_items.size()) * 2 + 2)
        capacity *= 2;
    m_slots.assign(capacity, 0);
    for (qsizetype i = 0; i < m_items.size(); ++i)
        insertSlot(i);
}

void IndexedTextList::insertSlot(qsizetype index) {
    const QString& item = m_items.at(index);
    if (item.isEmpty())
        return;
    const size_t mask = m_slots.size() - 1;
    for (size_t s = FoldedHash(item) & mask;; s = (s + 1) & mask) {
        if (m_slots[s] == 0) {
            m_slots[s] = quint32(index + 1);
            return;
        }
        // An equal entry already there keeps its place: look-ups give the first one.
        if (QStringView(m_items.at(m_slots[s] - 1)).compare(item, Qt::CaseInsensitive) == 0)
            return;
    }
}

qsizetype IndexedTextList::indexOf(QStringView text) const {
    if (text.isEmpty() || m_slots.empty())
        return -1;
    const size_t mask = m_slots.size() - 1;
    for (size_t s = FoldedHash(text) & mask; m_slots[s] != 0; s = (s + 1) & mask) {
        const qsizetype index = qsizetype(m_slots[s]) - 1;
        if (QStringView(m_items.at(index)).compare(text, Qt::CaseInsensitive) == 0)
            return index;
    }
    return -1;
}

// --- MainState -------------------------------------------------------------------------------

MainState::MainState() {
    SetUpMessageGrid(Adv);
    SetUpMessageGrid(AdvApagadas);
    SetUpReasonGrid();
    SetUpAttachmentGrid();
    SetUpAccountGrid(AdvContas);
    SetUpAccountGrid(AdvB);
    SetUpFilterGrid();
    SetImages(nullptr);
    HeaderTexts = {QString::fromUtf16(kEmptyTextEntry)};
    BodyTexts = {QString::fromUtf16(kEmptyTextEntry)};
}

MainState::~MainState() {
    // The grids outlive nothing, but keep them from pointing at a dead image list meanwhile.
    for (TExtGridData* grid :
         {&Adv, &AdvApagadas, &AdvMotivos, &AdvAnexos, &AdvContas, &AdvB, &AdvFiltros})
        grid->SetGridImages(nullptr);
}

void MainState::UseTrueFalseChecks(TExtGridData& grid) {
    grid.SetCheckTrue(QStringLiteral("T"));
    grid.SetCheckFalse(QStringLiteral("F"));
}

void MainState::ResetGrid(TExtGridData& grid) {
    grid.SetRowCount(2);
    grid.ClearRowRange(1, 1);
}

void MainState::SetImages(TGridImages* images) {
    TGridImages* use = images ? images : &m_coreImages;
    for (TExtGridData* grid :
         {&Adv, &AdvApagadas, &AdvMotivos, &AdvAnexos, &AdvContas, &AdvB, &AdvFiltros})
        grid->SetGridImages(use);
}

void MainState::SetUpMessageGrid(TExtGridData& grid) {
    grid.SetEnableGraphics(true);
    UseTrueFalseChecks(grid);
    grid.SetColCount(MessageRow::Count);
    grid.SetRowCount(2);
    grid.SetFixedRows(1);
    grid.SetFixedCols(0);
    // The connection password and the bookkeeping columns are never shown.
    for (int col :
         {int(MessageRow::Password), int(MessageRow::MarkNote), int(MessageRow::DeletedNote),
          int(MessageRow::AttachmentNote), int(MessageRow::FavouriteNote),
          int(MessageRow::WholeRead), int(MessageRow::Uidl)})
        grid.HideColumn(col);
}

void MainState::SetUpAccountGrid(TExtGridData& grid) {
    grid.SetEnableGraphics(true);
    UseTrueFalseChecks(grid);
    grid.SetColCount(AccountRow::Count);
    grid.SetRowCount(2);
    grid.SetFixedRows(1);
    grid.SetFixedCols(0);
    grid.HideColumns(AccountRow::Scrambled, AccountRow::MessageCount);
}

void MainState::SetUpFilterGrid() {
    AdvFiltros.SetEnableGraphics(true);
    UseTrueFalseChecks(AdvFiltros);
    AdvFiltros.SetColCount(FilterRule::Count);
    AdvFiltros.SetRowCount(2);
    AdvFiltros.SetFixedRows(1);
    AdvFiltros.SetFixedCols(1);
    AdvFiltros.HideColumns(FilterRule::FieldIndex, FilterRule::ConditionIndex);
}

void MainState::SetUpReasonGrid() {
    AdvMotivos.SetEnableGraphics(true);
    UseTrueFalseChecks(AdvMotivos);
    AdvMotivos.SetColCount(ReasonRow::Count);
    AdvMotivos.SetRowCount(2);
    AdvMotivos.SetFixedRows(1);
    AdvMotivos.SetFixedCols(0);
    AdvMotivos.HideColumns(ReasonRow::Kind, ReasonRow::Count - 1);
}

void MainState::SetUpAttachmentGrid() {
    AdvAnexos.SetEnableGraphics(true);
    UseTrueFalseChecks(AdvAnexos);
    AdvAnexos.SetColCount(kAttachmentColumns);
    AdvAnexos.SetRowCount(2);
    AdvAnexos.SetFixedRows(1);
    AdvAnexos.SetFixedCols(0);
}

void MainState::ResetForCheck() {
    AdvAnexos.Clear();
    AdvAnexos.SetColCount(kAttachmentColumns);
    AdvAnexos.SetRowCount(2);
    HeaderTexts = {QString::fromUtf16(kEmptyTextEntry)};
    BodyTexts = {QString::fromUtf16(kEmptyTextEntry)};
    VirusFound = false;
    ResetGrid(AdvMotivos);
    ResetGrid(Adv);
    ConnectionFailed = false;
    CancelRequested = false;
    DeletedCount = 0;
    KbDeleted = 0;
    KbRead = 0;
    MarkedCount = 0;
}
