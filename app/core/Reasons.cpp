/*
 * Turns a reason kind and its stored arguments into the bilingual text and rule family shown in
 * the reasons grid, and writes reason rows. WithReasonPieces is the single table of texts.
 * RenderReason joins its pieces into strings, while AddReason hands them to SetReasonRowAsBytes,
 * which encodes them straight into the row's Windows-1252 bytes and falls back to RenderReason
 * when a character has no byte. Rows keep their kind and arguments, so RenderReasonGrid can write
 * each known row's text again in another language.
 */
#include "Reasons.h"
#include "Language.h"
#include "RuleWords.h"

#include "Cp1252.h"

#include <array>
#include <initializer_list>

namespace {

// A missing argument reads as an empty string.
QString Arg(const QStringList& args, qsizetype i) {
    return i < args.size() ? args.at(i) : QString();
}

constexpr TextPair kSystem{u"Sistema", u"System"};
constexpr TextPair kFavourites{u"Favoritos", u"Favorites"};
constexpr TextPair kBlackList{u"Lista Negra", u"Black List"};

// The literal of a language, not copied.
QStringView In(Language language, const TextPair& text) {
    return QStringView(Pick<const char16_t*>(language, text.portuguese, text.english));
}

// Calls `use` with the reason's text as the pieces it is joined from (literals, arguments, rule
// words) and with its rule family, so that AddReason writes the pieces into the grid's bytes
// without joining them first. Returns what `use` returns.
template <typename Use>
auto WithReasonPieces(ReasonKind kind, const QStringList& args, Language l, Use&& use) {
    // The same rule as Arg, but giving a view into args instead of a QString.
    const auto arg = [&args](qsizetype i) {
        return i < args.size() ? QStringView(args.at(i)) : QStringView();
    };
    const auto pieces = [&use](std::initializer_list<QStringView> text, QStringView filter) {
        return use(text, filter);
    };
    switch (kind) {
    case ReasonKind::SizeWarning:
        return pieces({In(l, {u"Tamanho da mensagem > 100 Kb", u"Size of message > 100 Kb"})},
                      In(l, {u"Tamanho", u"Size"}));
    case ReasonKind::FavouriteSender:
        return pieces({u"Email: ", arg(0)}, In(l, kFavourites));
    case ReasonKind::FavouriteSubject:
        return pieces({In(l, {u"Assunto: ", u"Subject: "}), arg(0)}, In(l, kFavourites));
    case ReasonKind::ReplyToDomain:
        // The arguments go in as they are: a domain holding "%2" is not read as a place of the
        // other.
        return pieces({In(l, {u"Domínio do Responder-para: ", u"Replay-To domain: "}), arg(0),
                       In(l, {u" difere do emitente: ", u" not equal to FROM: "}), arg(1)},
                      In(l, kSystem));
    case ReasonKind::RecipientDomain:
        return pieces({In(l, {u"Domínio: ", u"Domain: "}), arg(0),
                       In(l, {u" difere do destinatário(TO: ", u" not equal to TO: "}), arg(1),
                       In(l, {u")", u""})},
                      In(l, {u"Domínio", u"System"}));
    case ReasonKind::VirusAttachment:
        return pieces({In(l, {u"Provável Vírus: Anexo= ", u"Probable Virus: Attach= "}), arg(0)},
                      In(l, {u"Anexo Vírus", u"Virus attach"}));
    case ReasonKind::VirusSubject:
        return pieces({In(l, {u"Provável Vírus: Assunto= ", u"Probable Virus: Subject= "}), arg(0)},
                      In(l, {u"Assunto Vírus", u"Virus subject"}));
    case ReasonKind::MyList:
        return pieces({In(l, {u"Minha Lista: ", u"My List: "}), arg(0)}, In(l, kBlackList));
    case ReasonKind::NationalList:
        return pieces({In(l, {u"Lista nacional: ", u"National List: "}), arg(0)},
                      In(l, kBlackList));
    case ReasonKind::SenderIsRecipient:
        return pieces({In(l, {u"Emitente igual ao destinatário", u"Fields FROM: equal to TO:"})},
                      In(l, kSystem));
    case ReasonKind::BlankSenderAndRecipient:
        return pieces(
            {In(l, {u"Emitente e destinatário em branco", u"Blank fields FROM: and TO:"})},
            In(l, kSystem));
    case ReasonKind::BlankSender:
        return pieces({In(l, {u"Emitente em branco", u"Blank field FROM:"})}, In(l, kSystem));
    case ReasonKind::BlankSubject:
        return pieces({In(l, {u"Assunto em branco", u"Blank field Subject"})}, In(l, kSystem));
    case ReasonKind::UserRule: {
        // The words come from the tables when the rule's indices are known, else as stored. A
        // body rule keeps the field word it was written with through every language switch, so
        // its reason shows that word too.
        const int field = arg(0).toInt();
        // toInt gives 0 for an argument that is not a number.
        const int condition = arg(1).toInt();
        // A body rule stored with a field word keeps that word in every language. Any other field
        // takes its word from the table, and the stored field word (arg 3) or condition word (arg
        // 4) is used only where the table gives none. The text is the condition word, a space and
        // the rule's content (arg 2).
        QString fieldWord = field == FilterRule::FieldBody && !arg(3).isEmpty()
                                ? arg(3).toString()
                                : FilterFieldWord(field, l);
        QString conditionWord = FilterConditionWord(field, condition, l);
        if (fieldWord.isEmpty())
            fieldWord = arg(3).toString();
        if (conditionWord.isEmpty())
            conditionWord = arg(4).toString();
        return pieces({conditionWord, u" ", arg(2)}, fieldWord);
    }
    case ReasonKind::ProbableSpammer:
        return pieces({In(l, {u"Provável spammer", u"Probable spammer"})}, In(l, kSystem));
    case ReasonKind::AttachmentNotSaved:
        return pieces({In(l, {u"Anexo não gravado: ", u"Attachment not saved: "}), arg(0)},
                      FilterFieldWord(FilterRule::FieldAttachment, l));
    case ReasonKind::StructureTooComplex:
        return pieces({In(l, {u"Estrutura da mensagem complexa demais para ler por inteiro",
                              u"Message structure too complex to read whole"})},
                      In(l, kSystem));
    case ReasonKind::None:
    case ReasonKind::Count:
        break;
    }
    // None, Count and any number outside the enum reach here and get no pieces, which RenderReason
    // turns into an empty reason.
    return pieces({}, {});
}

} // namespace

RenderedReason RenderReason(ReasonKind kind, const QStringList& args, Language language) {
    return WithReasonPieces(kind, args, language,
                            [](std::initializer_list<QStringView> text, QStringView filter) {
                                RenderedReason r;
                                if (text.size() == 0)
                                    return r; // no reason of a known kind
                                // Summing the pieces' lengths first lets the text be built with a
                                // single allocation.
                                qsizetype size = 0;
                                for (const QStringView piece : text)
                                    size += piece.size();
                                r.text.reserve(size);
                                for (const QStringView piece : text)
                                    r.text += piece;
                                r.filter = filter.toString();
                                return r;
                            });
}

// Kinds not listed here, None included, get ImageMarked.
int ReasonImage(ReasonKind kind) {
    switch (kind) {
    case ReasonKind::SizeWarning:
        return ImageSize;
    case ReasonKind::VirusAttachment:
    case ReasonKind::VirusSubject:
        return ImageVirus;
    case ReasonKind::AttachmentNotSaved:
        return ImageAttachments;
    default:
        return ImageMarked;
    }
}

namespace {

// Appends the Windows-1252 bytes of `text` to `out`; false when a character has none.
bool AppendCp1252(QStringView text, QByteArray& out) {
    // Resizes once and then writes one byte per UTF-16 unit through a pointer. On failure the
    // bytes already written stay in `out`; SetReasonRowAsBytes drops them with its local buffer.
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char* p = out.data() + start;
    for (const QChar c : text) {
        const char byte = Cp1252::FromUnicode(c.unicode());
        if (byte == '?' && c != u'?')
            return false;
        *p++ = byte;
    }
    return true;
}

void AppendNumber(int value, QByteArray& out) {
    char digits[12]; // "-2147483648"
    char* const end = digits + sizeof digits;
    char* p = end;
    // Widening to long long before negating keeps INT_MIN right: -2147483648 has no positive int,
    // but 2147483648 fits. Digits are written backwards from the end of the buffer, and the sign
    // goes in front.
    long long n = value;
    if (n < 0)
        n = -n;
    do {
        *--p = char('0' + n % 10);
        n /= 10;
    } while (n != 0);
    if (value < 0)
        *--p = '-';
    out.append(p, end - p);
}

// The reason's cells in one write to its new row, as the grid keeps them (Windows-1252 bytes);
// false, writing nothing, when a text has a character beyond that code page.
bool SetReasonRowAsBytes(ExtGridData& grid, int row, int index, ReasonKind kind,
                         std::initializer_list<QStringView> text, QStringView filter,
                         const QStringList& args) {
    QByteArray bytes;
    bytes.reserve(256);
    // Column c spans ends[c] to ends[c + 1] in the byte buffer. ends[0] stays 0 and each next()
    // closes the current column, so columns are filled from 0 in the order below, and Spare
    // becomes an empty slice.
    std::array<qsizetype, ReasonRow::Count + 1> ends{};
    const auto number = [&bytes](int value) { AppendNumber(value, bytes); };
    int col = 0;
    const auto next = [&] { ends[++col] = bytes.size(); };
    number(index); // MessageIndex
    next();
    // The pieces go one after another into the Text cell with no separator, as RenderReason joins
    // them.
    for (const QStringView piece : text) // Text
        if (!AppendCp1252(piece, bytes))
            return false;
    next();
    if (!AppendCp1252(filter, bytes)) // Filter
        return false;
    next();
    number(ReasonImage(kind)); // Image
    next();
    next();            // Spare
    number(int(kind)); // Kind
    next();
    // Every argument column is closed even when args is shorter, which leaves empty cells.
    // Arguments past kMaxArgs are not stored.
    for (int i = 0; i < ReasonRow::kMaxArgs; ++i) {
        if (i < args.size() && !AppendCp1252(args.at(i), bytes))
            return false;
        next();
    }
    std::array<QByteArrayView, ReasonRow::Count> texts;
    for (int c = 0; c < ReasonRow::Count; ++c)
        texts[size_t(c)] =
            QByteArrayView(bytes).sliced(ends[size_t(c)], ends[size_t(c) + 1] - ends[size_t(c)]);
    // Nothing reaches the grid until every text has encoded, so a false return leaves the row
    // untouched.
    grid.SetRowCellsCp1252(row, 0, texts);
    return true;
}

} // namespace

void AddReason(MainState& state, int index, ReasonKind kind, const QStringList& args) {
    ExtGridData& grid = state.AdvMotivos;
    // The grid's last row is the one filled. Growing the count to row + 2 afterwards leaves a new
    // last row for the next reason.
    const int row = grid.RowCount() - 1;
    // The reason's pieces go straight into the row's bytes; a text beyond Windows-1252 is
    // written as text instead.
    const bool written =
        WithReasonPieces(kind, args, state.LanguageFlag,
                         [&](std::initializer_list<QStringView> text, QStringView filter) {
                             return SetReasonRowAsBytes(grid, row, index, kind, text, filter, args);
                         });
    if (written) {
        grid.SetRowCount(row + 2);
        return;
    }
    // The fallback fills the same columns one cell at a time and leaves Spare alone.
    const RenderedReason r = RenderReason(kind, args, state.LanguageFlag);
    grid.SetCellAsInteger(ReasonRow::MessageIndex, row, index);
    grid.SetCells(ReasonRow::Text, row, r.text);
    grid.SetCells(ReasonRow::Filter, row, r.filter);
    grid.SetCellAsInteger(ReasonRow::Image, row, ReasonImage(kind));
    grid.SetCellAsInteger(ReasonRow::Kind, row, int(kind));
    for (int i = 0; i < ReasonRow::kMaxArgs; ++i)
        grid.SetCells(ReasonRow::FirstArg + i, row, Arg(args, i));
    grid.SetRowCount(row + 2);
}

ReasonKind ReasonKindAt(const ExtGridData& reasons, int row) {
    // An empty Kind cell reads as None, and so do zero, Count and any other number out of range:
    // 17 gives StructureTooComplex and 18 gives None.
    if (reasons.CellIsEmpty(ReasonRow::Kind, row))
        return ReasonKind::None;
    const int k = reasons.CellAsInteger(ReasonRow::Kind, row);
    return (k > int(ReasonKind::None) && k < int(ReasonKind::Count)) ? ReasonKind(k)
                                                                     : ReasonKind::None;
}

QStringList ReasonArgsAt(const ExtGridData& reasons, int row) {
    QStringList args;
    for (int i = 0; i < ReasonRow::kMaxArgs; ++i)
        args.append(reasons.Cells(ReasonRow::FirstArg + i, row));
    // Trailing empty arguments are dropped, so a row with only its first argument set gives a list
    // of one. RenderReason's arg reads the missing ones as empty.
    while (!args.isEmpty() && args.back().isEmpty())
        args.removeLast();
    return args;
}

void RenderReasonGrid(ExtGridData& reasons, Language language) {
    reasons.BeginUpdate();
    // Starts after the fixed header rows. Rows of kind None keep their text as stored, and the
    // empty last row left by AddReason has an empty Kind cell, so it is skipped too.
    for (int row = reasons.FixedRows(); row < reasons.RowCount(); ++row) {
        const ReasonKind kind = ReasonKindAt(reasons, row);
        if (kind == ReasonKind::None)
            continue;
        const RenderedReason r = RenderReason(kind, ReasonArgsAt(reasons, row), language);
        reasons.SetCells(ReasonRow::Text, row, r.text);
        reasons.SetCells(ReasonRow::Filter, row, r.filter);
    }
    reasons.EndUpdate();
}
