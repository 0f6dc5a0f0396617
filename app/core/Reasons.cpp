#include "Reasons.h"
#include "Language.h"
#include "RuleWords.h"

#include "Cp1252.h"

#include <array>

namespace {

QString Arg(const QStringList& args, qsizetype i) {
    return i < args.size() ? args.at(i) : QString();
}

constexpr TextPair kSystem{u"Sistema", u"System"};
constexpr TextPair kFavourites{u"Favoritos", u"Favorites"};
constexpr TextPair kBlackList{u"Lista Negra", u"Black List"};

} // namespace

RenderedReason RenderReason(ReasonKind kind, const QStringList& args, Language language) {
    const Language l = language;
    switch (kind) {
    case ReasonKind::SizeWarning:
        return {Pick(l, u"Tamanho da mensagem > 100 Kb", u"Size of message > 100 Kb"),
                Pick(l, u"Tamanho", u"Size")};
    case ReasonKind::FavouriteSender:
        return {QStringLiteral("Email: ") + Arg(args, 0), Pick(l, kFavourites)};
    case ReasonKind::FavouriteSubject:
        return {Pick(l, u"Assunto: ", u"Subject: ") + Arg(args, 0), Pick(l, kFavourites)};
    case ReasonKind::ReplyToDomain:
        // One pass over the text: a domain holding "%2" is not read as a place of the other.
        return {Pick(l, u"Domínio do Responder-para: %1 difere do emitente: %2",
                     u"Replay-To domain: %1 not equal to FROM: %2")
                    .arg(Arg(args, 0), Arg(args, 1)),
                Pick(l, kSystem)};
    case ReasonKind::RecipientDomain:
        return {Pick(l, u"Domínio: %1 difere do destinatário(TO: %2)",
                     u"Domain: %1 not equal to TO: %2")
                    .arg(Arg(args, 0), Arg(args, 1)),
                Pick(l, u"Domínio", u"System")};
    case ReasonKind::VirusAttachment:
        return {Pick(l, u"Provável Vírus: Anexo= ", u"Probable Virus: Attach= ") + Arg(args, 0),
                Pick(l, u"Anexo Vírus", u"Virus attach")};
    case ReasonKind::VirusSubject:
        return {Pick(l, u"Provável Vírus: Assunto= ", u"Probable Virus: Subject= ") + Arg(args, 0),
                Pick(l, u"Assunto Vírus", u"Virus subject")};
    case ReasonKind::MyList:
        return {Pick(l, u"Minha Lista: ", u"My List: ") + Arg(args, 0), Pick(l, kBlackList)};
    case ReasonKind::NationalList:
        return {Pick(l, u"Lista nacional: ", u"National List: ") + Arg(args, 0),
                Pick(l, kBlackList)};
    case ReasonKind::SenderIsRecipient:
        return {Pick(l, u"Emitente igual ao destinatário", u"Fields FROM: equal to TO:"),
                Pick(l, kSystem)};
    case ReasonKind::BlankSenderAndRecipient:
        return {Pick(l, u"Emitente e destinatário em branco", u"Blank fields FROM: and TO:"),
                Pick(l, kSystem)};
    case ReasonKind::BlankSender:
        return {Pick(l, u"Emitente em branco", u"Blank field FROM:"), Pick(l, kSystem)};
    case ReasonKind::BlankSubject:
        return {Pick(l, u"Assunto em branco", u"Blank field Subject"), Pick(l, kSystem)};
    case ReasonKind::UserRule: {
        // The words come from the tables when the rule's indices are known, else as stored. A
        // body rule keeps the field word it was written with through every language switch, so
        // its reason shows that word too.
        const int field = Arg(args, 0).toInt();
        const int condition = Arg(args, 1).toInt();
        QString fieldWord = field == FilterRule::FieldBody && !Arg(args, 3).isEmpty()
                                ? Arg(args, 3)
                                : FilterFieldWord(field, l);
        QString conditionWord = FilterConditionWord(field, condition, l);
        if (fieldWord.isEmpty())
            fieldWord = Arg(args, 3);
        if (conditionWord.isEmpty())
            conditionWord = Arg(args, 4);
        return {conditionWord + QLatin1Char(' ') + Arg(args, 2), fieldWord};
    }
    case ReasonKind::ProbableSpammer:
        return {Pick(l, u"Provável spammer", u"Probable spammer"), Pick(l, kSystem)};
    case ReasonKind::AttachmentNotSaved:
        return {Pick(l, u"Anexo não gravado: ", u"Attachment not saved: ") + Arg(args, 0),
                FilterFieldWord(FilterRule::FieldAttachment, l)};
    case ReasonKind::StructureTooComplex:
        return {Pick(l, u"Estrutura da mensagem complexa demais para ler por inteiro",
                     u"Message structure too complex to read whole"),
                Pick(l, kSystem)};
    case ReasonKind::None:
    case ReasonKind::Count:
        break;
    }
    return {};
}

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
                         const RenderedReason& r, const QStringList& args) {
    QByteArray bytes;
    bytes.reserve(256);
    std::array<qsizetype, ReasonRow::Count + 1> ends{};
    const auto number = [&bytes](int value) { AppendNumber(value, bytes); };
    int col = 0;
    const auto next = [&] { ends[++col] = bytes.size(); };
    number(index); // MessageIndex
    next();
    if (!AppendCp1252(r.text, bytes)) // Text
        return false;
    next();
    if (!AppendCp1252(r.filter, bytes)) // Filter
        return false;
    next();
    number(ReasonImage(kind)); // Image
    next();
    next();            // Spare
    number(int(kind)); // Kind
    next();
    for (int i = 0; i < ReasonRow::kMaxArgs; ++i) {
        if (i < args.size() && !AppendCp1252(args.at(i), bytes))
            return false;
        next();
    }
    std::array<QByteArrayView, ReasonRow::Count> texts;
    for (int c = 0; c < ReasonRow::Count; ++c)
        texts[size_t(c)] =
            QByteArrayView(bytes).sliced(ends[size_t(c)], ends[size_t(c) + 1] - ends[size_t(c)]);
    grid.SetRowCellsCp1252(row, 0, texts);
    return true;
}

} // namespace

void AddReason(MainState& state, int index, ReasonKind kind, const QStringList& args) {
    ExtGridData& grid = state.AdvMotivos;
    const int row = grid.RowCount() - 1;
    const RenderedReason r = RenderReason(kind, args, state.LanguageFlag);
    if (SetReasonRowAsBytes(grid, row, index, kind, r, args)) {
        grid.SetRowCount(row + 2);
        return;
    }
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
    while (!args.isEmpty() && args.back().isEmpty())
        args.removeLast();
    return args;
}

void RenderReasonGrid(ExtGridData& reasons, Language language) {
    reasons.BeginUpdate();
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
