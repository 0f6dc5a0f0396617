#include "Reasons.h"
#include "Language.h"

#include "Cp1252.h"

#include <array>

namespace {

struct Pair {
    const char16_t* pt;
    const char16_t* en;
};

QString pick(const Pair& p, Language language) {
    return ::pick(language, p.pt, p.en);
}

QString arg(const QStringList& args, qsizetype i) {
    return i < args.size() ? args.at(i) : QString();
}

constexpr Pair kSystem{u"Sistema", u"System"};
constexpr Pair kFavourites{u"Favoritos", u"Favorites"};
constexpr Pair kBlackList{u"Lista Negra", u"Black List"};

constexpr std::array<Pair, 6> kFieldWords{{
    {u"Assunto", u"Subject"},
    {u"Emitente", u"Sender"},
    {u"Emitente-domínio", u"Sender-domain"},
    {u"Cabeçalho", u"Header"},
    {u"Anexo", u"Attach"},
    {u"Corpo", u"Body"},
}};

constexpr Pair kContains{u"Igual a", u"Contains"};
constexpr Pair kEquals{u"Exatamente igual", u"Equals (exact match)"};
constexpr Pair kStarts{u"Começa com", u"Starts with"};
constexpr Pair kEnds{u"Termina com", u"Ends with"};
constexpr Pair kBlank{u"Em branco", u"Blank or empty"};
constexpr Pair kAllUpper{u"Todas maiúsculas", u"All uppercase"};

} // namespace

QString FilterFieldWord(int fieldIndex, Language language) {
    if (fieldIndex < 0 || fieldIndex >= int(kFieldWords.size()))
        return {};
    return pick(kFieldWords[size_t(fieldIndex)], language);
}

QString FilterConditionWord(int fieldIndex, int conditionIndex, Language language) {
    static const std::array<Pair, 4> common{kContains, kEquals, kStarts, kEnds};
    if (fieldIndex < 0 || fieldIndex > 5 || conditionIndex < 0)
        return {};
    if (fieldIndex == 5)
        return conditionIndex < 2 ? pick(common[size_t(conditionIndex)], language) : QString();
    if (conditionIndex < 4)
        return pick(common[size_t(conditionIndex)], language);
    switch (fieldIndex) {
    case 0: {
        static const std::array<Pair, 3> more{
            kBlank, Pair{u"Frase de Vírus igual a", u"Virus header equal to"}, kAllUpper};
        return conditionIndex < 7 ? pick(more[size_t(conditionIndex - 4)], language) : QString();
    }
    case 1:
    case 2: {
        static const std::array<Pair, 4> more{
            kBlank, Pair{u"Todo numérico", u"All number"},
            Pair{u"Primeiro é número", u"First is a number"},
            Pair{u"Mais da metade numérico", u"at least half numeric"}};
        return conditionIndex < 8 ? pick(more[size_t(conditionIndex - 4)], language) : QString();
    }
    case 4: {
        static const std::array<Pair, 2> more{
            kAllUpper, Pair{u"Arquivo com Vírus igual a", u"File name with Virus equal to"}};
        return conditionIndex < 6 ? pick(more[size_t(conditionIndex - 4)], language) : QString();
    }
    default:
        return {};
    }
}

RenderedReason RenderReason(ReasonKind kind, const QStringList& args, Language lang) {
    const bool en = lang == Language::English;
    switch (kind) {
    case ReasonKind::SizeWarning:
        return {en ? QStringLiteral("Size of message > 100 Kb")
                   : QStringLiteral("Tamanho da mensagem > 100 Kb"),
                en ? QStringLiteral("Size") : QStringLiteral("Tamanho")};
    case ReasonKind::FavouriteSender:
        return {QStringLiteral("Email: ") + arg(args, 0), pick(kFavourites, lang)};
    case ReasonKind::FavouriteSubject:
        return {(en ? QStringLiteral("Subject: ") : QStringLiteral("Assunto: ")) + arg(args, 0),
                pick(kFavourites, lang)};
    case ReasonKind::ReplyToDomain:
        return {en ? QStringLiteral("Replay-To domain: ") + arg(args, 0) +
                         QStringLiteral(" not equal to FROM: ") + arg(args, 1)
                   : QStringLiteral("Domínio do Responder-para: ") + arg(args, 0) +
                         QStringLiteral(" difere do emitente: ") + arg(args, 1),
                pick(kSystem, lang)};
    case ReasonKind::RecipientDomain:
        return {en ? QStringLiteral("Domain: ") + arg(args, 0) +
                         QStringLiteral(" not equal to TO: ") + arg(args, 1)
                   : QStringLiteral("Domínio: ") + arg(args, 0) +
                         QStringLiteral(" difere do destinatário(TO: ") + arg(args, 1) +
                         QStringLiteral(")"),
                en ? QStringLiteral("System") : QStringLiteral("Domínio")};
    case ReasonKind::VirusAttachment:
        return {(en ? QStringLiteral("Probable Virus: Attach= ")
                    : QStringLiteral("Provável Vírus: Anexo= ")) +
                    arg(args, 0),
                en ? QStringLiteral("Virus attach") : QStringLiteral("Anexo Vírus")};
    case ReasonKind::VirusSubject:
        return {(en ? QStringLiteral("Probable Virus: Subject= ")
                    : QStringLiteral("Provável Vírus: Assunto= ")) +
                    arg(args, 0),
                en ? QStringLiteral("Virus subject") : QStringLiteral("Assunto Vírus")};
    case ReasonKind::MyList:
        return {(en ? QStringLiteral("My List: ") : QStringLiteral("Minha Lista: ")) + arg(args, 0),
                pick(kBlackList, lang)};
    case ReasonKind::NationalList:
        return {(en ? QStringLiteral("National List: ") : QStringLiteral("Lista nacional: ")) +
                    arg(args, 0),
                pick(kBlackList, lang)};
    case ReasonKind::SenderIsRecipient:
        return {en ? QStringLiteral("Fields FROM: equal to TO:")
                   : QStringLiteral("Emitente igual ao destinatário"),
                pick(kSystem, lang)};
    case ReasonKind::BlankSenderAndRecipient:
        return {en ? QStringLiteral("Blank fields FROM: and TO:")
                   : QStringLiteral("Emitente e destinatário em branco"),
                pick(kSystem, lang)};
    case ReasonKind::BlankSender:
        return {en ? QStringLiteral("Blank field FROM:") : QStringLiteral("Emitente em branco"),
                pick(kSystem, lang)};
    case ReasonKind::BlankSubject:
        return {en ? QStringLiteral("Blank field Subject") : QStringLiteral("Assunto em branco"),
                pick(kSystem, lang)};
    case ReasonKind::UserRule: {
        // The words come from the tables when the rule's indices are known, else as stored.
        const int field = arg(args, 0).toInt();
        const int condition = arg(args, 1).toInt();
        QString fieldWord = FilterFieldWord(field, lang);
        QString conditionWord = FilterConditionWord(field, condition, lang);
        if (fieldWord.isEmpty())
            fieldWord = arg(args, 3);
        if (conditionWord.isEmpty())
            conditionWord = arg(args, 4);
        return {conditionWord + QLatin1Char(' ') + arg(args, 2), fieldWord};
    }
    case ReasonKind::ProbableSpammer:
        return {en ? QStringLiteral("Probable spammer") : QStringLiteral("Provável spammer"),
                pick(kSystem, lang)};
    case ReasonKind::AttachmentNotSaved:
        return {(en ? QStringLiteral("Attachment not saved: ")
                    : QStringLiteral("Anexo não gravado: ")) +
                    arg(args, 0),
                pick(kFieldWords[4], lang)};
    case ReasonKind::StructureTooComplex:
        return {en ? QStringLiteral("Message structure too complex to read whole")
                   : QStringLiteral("Estrutura da mensagem complexa demais para ler por inteiro"),
                pick(kSystem, lang)};
    case ReasonKind::None:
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
        const char byte = Cp1252::fromUnicode(c.unicode());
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
bool SetReasonRowAsBytes(TExtGridData& grid, int row, int index, ReasonKind kind,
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
    for (int i = 0; i < ReasonRow::MaxArgs; ++i) {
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
    TExtGridData& grid = state.AdvMotivos;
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
    for (int i = 0; i < ReasonRow::MaxArgs; ++i)
        grid.SetCells(ReasonRow::FirstArg + i, row, arg(args, i));
    grid.SetRowCount(row + 2);
}

ReasonKind ReasonKindAt(const TExtGridData& reasons, int row) {
    if (reasons.CellIsEmpty(ReasonRow::Kind, row))
        return ReasonKind::None;
    const int k = reasons.CellAsInteger(ReasonRow::Kind, row);
    return (k >= 1 && k <= int(ReasonKind::StructureTooComplex)) ? ReasonKind(k) : ReasonKind::None;
}

QStringList ReasonArgsAt(const TExtGridData& reasons, int row) {
    QStringList args;
    for (int i = 0; i < ReasonRow::MaxArgs; ++i)
        args.append(reasons.Cells(ReasonRow::FirstArg + i, row));
    while (!args.isEmpty() && args.back().isEmpty())
        args.removeLast();
    return args;
}

void RenderReasonGrid(TExtGridData& reasons, Language language) {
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
