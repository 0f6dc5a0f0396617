/*
 * Builds the benchmark's mail the same way at every run: each message index seeds its own
 * generator, which picks a size target, a sender (black-listed, a spam sender or an address made
 * from a name), a subject, relay and optional headers, and one of three body shapes. Text or
 * base64 filler then brings the message to its target size. BenchBlackList and BenchMessage both
 * build addresses through BlackListEntry, so a black-listed sender in a message is always in the
 * list of the same size. AddBenchUserRules appends twenty fixed rules to the state's rule grid;
 * they aim at the spam subjects, senders, headers, attachments and bait phrases the generator
 * plants.
 */
#include "BenchMailbox.h"

#include "MainState.h"
#include "RuleWords.h"
#include "StoredWords.h"

#include <QDateTime>
#include <QLocale>
#include <random>
#include <vector>

namespace {

// Every message has its own generator, seeded by its index, so message i is the same in every
// mailbox and at every run.
class Rng {
public:
    // The seed is multiplied and offset in 64-bit arithmetic, wrapping, so neighbouring indices
    // start the engine far apart.
    explicit Rng(quint64 seed) : m_engine(seed * 0x9E3779B97F4A7C15ULL + 0x5EED) {}
    // n must be positive; the result lies in 0 to n-1.
    int below(int n) { return int(m_engine() % quint64(n)); }
    bool chance(int percent) { return below(100) < percent; }
    // N is deduced from the array, so every entry can be picked.
    template <std::size_t N> const char* pick(const char* const (&items)[N]) {
        return items[below(int(N))];
    }

private:
    std::mt19937_64 m_engine;
};

const char* const kFirstNames[] = {"Ana",      "Bruno", "Carla",  "Daniel", "Eduarda", "Felipe",
                                   "Gabriela", "Hugo",  "Isabel", "João",   "Karina",  "Lucas",
                                   "Marina",   "Nuno",  "Olga",   "Paulo",  "Renata",  "Sérgio"};
const char* const kLastNames[] = {"Silva", "Santos",   "Oliveira", "Souza", "Pereira", "Lima",
                                  "Costa", "Ferreira", "Almeida",  "Rocha", "Martins", "Gomes"};
const char* const kDomains[] = {"correio.example.com.br",   "empresa.example.com",
                                "universidade.example.edu", "provedor.example.net",
                                "loja.example.com.br",      "banco.example.com",
                                "familia.example.org",      "trabalho.example.com"};
const char* const kSubjects[] = {"Reunião de segunda-feira",
                                 "Relatório mensal",
                                 "Fotos da viagem",
                                 "Re: orçamento do projeto",
                                 "Fwd: convite",
                                 "Confirmação do pedido",
                                 "Agenda da semana",
                                 "Re: Re: dúvida sobre a fatura",
                                 "Minutes of the meeting",
                                 "Your order has shipped"};
// Subjects that the user rules or the virus subject rule catch.
const char* const kSpamSubjects[] = {"VIAGRA barato", "Ganhe dinheiro em casa", "PROMO de verão",
                                     "Imperdível!!!", "Tudo GRATIS para você",  "ILOVEYOU"};
const char* const kSpamSenders[] = {"newsletter@lojas.example.com", "marketing@ofertas.example.com",
                                    "vendas@bulkmailer.example",    "info@promo-max.example.com",
                                    "contato@compre.biz.example",   "news@offers.example.org"};
const char* const kMailers[] = {"Microsoft Outlook Express 6.00.2900.2180",
                                "Mozilla Thunderbird 115.3.1", "Apple Mail (2.3731)",
                                "Evolution 3.46.4", "Roundcube Webmail/1.6.2"};
const char* const kWords[] = {"o",         "projeto", "reunião",  "semana",   "para",   "com",
                              "relatório", "cliente", "proposta", "prazo",    "equipe", "de",
                              "the",       "report",  "please",   "attached", "review", "and",
                              "obrigado",  "abraços", "segue",    "anexo",    "dados",  "valor"};
// Phrases that the body rules catch, put into some messages.
const char* const kBodyBait[] = {"Clique aqui para receber", "unsubscribe here",
                                 "informe seu cartão de crédito"};
const char* const kAttachments[] = {"relatorio.pdf", "fotos.zip",       "planilha.xls",
                                    "contrato.doc",  "boleto-2024.pdf", "cartao.scr"};

const QByteArray kCrLf = "\r\n";

QByteArray Text(const char* s) {
    return QByteArray(s);
}

// Text lines of words, exactly `size` bytes with their CR LF.
QByteArray TextLines(Rng& rng, qint64 size) {
    QByteArray out;
    out.reserve(size);
    // A line is at most 72 characters plus CR LF, so keeping 80 bytes free means no line ever
    // overshoots `size`.
    while (size - out.size() >= 80) {
        const int width = 40 + rng.below(33);
        QByteArray line;
        while (line.size() < width) {
            if (!line.isEmpty())
                line += ' ';
            line += rng.pick(kWords);
        }
        // Words are added until the line reaches its width and then cut to it, so the last word
        // may be cut mid-way.
        out += line.left(width) + kCrLf;
    }
    // The remainder, under 80 bytes, becomes a line of 'x' when at least 2 bytes are left, or one
    // 'x' put before the last CR LF when exactly 1 is left. Example: size 100 with a first line of
    // 52 bytes leaves 48, so 46 'x' and CR LF follow.
    const qint64 left = size - out.size();
    if (left >= 2)
        out += QByteArray(left - 2, 'x') + kCrLf;
    else if (left == 1)
        out.insert(out.size() - 2, 'x');
    return out;
}

// Base64 lines of 76 characters, exactly `size` bytes with their CR LF.
QByteArray Base64Lines(Rng& rng, qint64 size) {
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    QByteArray out;
    out.reserve(size);
    // A full line takes 78 bytes; the extra 6 leave at least 4 characters for the last line
    // whenever the loop has run.
    while (size - out.size() >= 78 + 6) {
        for (int i = 0; i < 76; ++i)
            out += alphabet[rng.below(64)];
        out += kCrLf;
    }
    // A last line of whole quanta, padded with "=", CR LF last.
    qint64 left = size - out.size() - 2;
    // Reached only when `size` is below 2.
    if (left < 0) {
        out.chop(-left);
        return out;
    }
    QByteArray last;
    for (qint64 i = 0; i < left; ++i)
        last += alphabet[rng.below(64)];
    // Putting "=" on the last character keeps the length, so the total stays exactly `size`.
    // Example: size 100 gives one 78-byte line, then 20 characters ending in "=", then CR LF.
    if (last.size() >= 4)
        last.replace(last.size() - 1, 1, "=");
    return out + last + kCrLf;
}

// Each index is 97 seconds after the one before, from a fixed base, so dates rise with the index
// and match at every run; the C locale keeps day and month names the same whatever the system
// locale.
QByteArray DateOf(int index) {
    const QDateTime when =
        QDateTime::fromSecsSinceEpoch(1'715'000'000LL + qint64(index) * 97, Qt::UTC);
    return QLocale::c().toString(when, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss")).toLatin1() +
           " +0000";
}

// Each call draws a host digit from 1 to 9, three address parts from 0 to 249 and an id, all from
// the message's generator.
QByteArray Relay(Rng& rng, const QByteArray& domain, const QByteArray& date) {
    return "Received: from mx" + QByteArray::number(rng.below(9) + 1) + "." + domain + " (mx." +
           domain + " [10." + QByteArray::number(rng.below(250)) + "." +
           QByteArray::number(rng.below(250)) + "." + QByteArray::number(rng.below(250)) +
           "])\r\n\tby mail.example.net (Postfix) with ESMTPS id " +
           QByteArray::number(quint64(rng.below(1 << 30)) * 977, 16).toUpper() +
           "\r\n\tfor <user@example.net>; " + date + kCrLf;
}

QString BlackListEntry(int i) {
    return QStringLiteral("spam%1@bulk%2.example.com").arg(i).arg(i % 211);
}

} // namespace

// Entry i is BlackListEntry(i) for i from 0 to count - 1.
QStringList BenchBlackList(int count) {
    QStringList list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list << BlackListEntry(i);
    return list;
}

QByteArray BenchMessage(int index, int blackListSize) {
    // Every draw advances this generator, so adding, removing or reordering a draw anywhere below
    // changes all later choices and thus the bytes of every message.
    Rng rng{quint64(index)};
    // 70% of targets fall between 1,500 and 50,000 bytes, within kWholeReadLimit; the rest fall
    // between 50,001 and 250,000.
    const qint64 target =
        rng.chance(70) ? 1'500 + rng.below(48'501) : kWholeReadLimit + 1 + rng.below(200'000);

    QByteArray name = Text(rng.pick(kFirstNames)) + ' ' + rng.pick(kLastNames);
    QByteArray address;
    // 0 to 9 takes a black-list address when the list is not empty, 10 to 15 (or 0 to 15 with an
    // empty list) a spam sender, the rest a personal address. Example: index 3 with 10,000 entries
    // gives entry 23,757 % 10,000 = 3,757; the product is taken in 64 bits.
    const int kind = rng.below(100);
    if (kind < 10 && blackListSize > 0)
        address = BlackListEntry(int((qint64(index) * 7919) % blackListSize)).toLatin1();
    else if (kind < 16)
        address = rng.pick(kSpamSenders);
    else
        address = name.toLower().replace(' ', '.') + '@' + rng.pick(kDomains);
    // Every branch above yields an address with '@', so this is the text after it.
    const QByteArray domain = address.mid(address.indexOf('@') + 1);
    const QByteArray date = DateOf(index);

    // Only ordinary subjects carry " #index"; spam subjects stay bare so the subject rules match
    // them.
    QByteArray subject = rng.chance(8)
                             ? Text(rng.pick(kSpamSubjects))
                             : Text(rng.pick(kSubjects)) + " #" + QByteArray::number(index);
    // The encoded form wraps the subject's bytes in base64.
    if (rng.chance(30)) // non-ASCII subjects arrive encoded
        subject = "=?UTF-8?B?" + subject.toBase64() + "?=";

    QByteArray head;
    head += "Return-Path: <" + address + ">\r\n";
    // The hop count, 1 to 3, is drawn once before the loop.
    for (int i = 0, hops = 1 + rng.below(3); i < hops; ++i)
        head += Relay(rng, domain, date);
    head += "Delivered-To: user@example.net\r\n";
    head += "From: \"" + name + "\" <" + address + ">\r\n";
    if (rng.chance(20))
        head += "Reply-To: <respostas@" + Text(rng.pick(kDomains)) + ">\r\n";
    head += "To: \"Usuário\" <user@example.net>\r\n";
    if (rng.chance(25))
        head += "Cc: equipe@" + Text(rng.pick(kDomains)) + "\r\n";
    head += "Subject: " + subject + kCrLf;
    head += "Date: " + date + kCrLf;
    head += "Message-ID: <" + QByteArray::number(index) + "." +
            QByteArray::number(rng.below(1'000'000)) + "@" + domain + ">\r\n";
    head += "MIME-Version: 1.0\r\n";
    if (rng.chance(50))
        head += "X-Mailer: " + Text(rng.pick(kMailers)) + kCrLf;
    if (rng.chance(15))
        head += "List-Unsubscribe: <mailto:leave@" + domain + ">\r\nPrecedence: bulk\r\n";
    if (rng.chance(3))
        head += "X-Spam-Flag: YES\r\n";

    // 6% of messages carry one bait phrase on its own line, which the body rules catch.
    const QByteArray bait = rng.chance(6) ? Text(rng.pick(kBodyBait)) + kCrLf : QByteArray();
    const QByteArray boundary = "----=_Part_" + QByteArray::number(index) + "_qor";
    QByteArray prefix, suffix;
    bool padWithBase64 = false;
    // 55% plain text, 25% HTML plus a text part, 20% text plus a base64 attachment; the filler
    // always goes in the last part, before the closing boundary.
    const int shape = rng.below(100);
    if (shape < 55) {
        prefix = head +
                 "Content-Type: text/plain; charset=UTF-8\r\n"
                 "Content-Transfer-Encoding: 8bit\r\n\r\n" +
                 bait;
    } else if (shape < 80) {
        QByteArray html = "<html><body><p>Segue o texto.</p>" + bait + "</body></html>\r\n";
        prefix = head + "Content-Type: multipart/alternative; boundary=\"" + boundary +
                 "\"\r\n\r\n--" + boundary + "\r\nContent-Type: text/html; charset=UTF-8\r\n\r\n" +
                 html + "--" + boundary + "\r\nContent-Type: text/plain; charset=UTF-8\r\n\r\n";
        suffix = "--" + boundary + "--\r\n";
    } else {
        prefix =
            head + "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n--" +
            boundary +
            "\r\nContent-Type: text/plain; charset=UTF-8\r\n\r\nSegue o arquivo em anexo.\r\n" +
            bait + "--" + boundary +
            "\r\nContent-Type: application/octet-stream\r\n"
            "Content-Transfer-Encoding: base64\r\n"
            "Content-Disposition: attachment; filename=\"" +
            rng.pick(kAttachments) + "\"\r\n\r\n";
        suffix = "--" + boundary + "--\r\n";
        padWithBase64 = true;
    }
    // The floor of 8 keeps the filler non-empty; when headers and parts exceed the target, the
    // message comes out longer than the target.
    const qint64 fill = std::max<qint64>(target - prefix.size() - suffix.size(), 8);
    // Filler draws continue from the same generator, so the filler is also fixed per index.
    return prefix + (padWithBase64 ? Base64Lines(rng, fill) : TextLines(rng, fill)) + suffix;
}

// Each rule stores its field and condition as numbers and shows them as words in the state's
// language.
void AddBenchUserRules(MainState& state) {
    using R = FilterRule;
    struct Rule {
        int field;
        int condition;
        const char* content;
    };
    static const Rule rules[] = {
        {R::FieldSubject, R::ContainsAnyCase, "viagra"},
        {R::FieldSubject, R::ContainsAnyCase, "ganhe dinheiro"},
        {R::FieldSubject, R::StartsWith, "PROMO"},
        {R::FieldSubject, R::EndsWith, "!!!"},
        {R::FieldSubject, R::ContainsExactCase, "GRATIS"},
        {R::FieldSubject, R::Virus, "ILOVEYOU"},
        {R::FieldSender, R::ContainsAnyCase, "newsletter"},
        {R::FieldSender, R::StartsWith, "marketing@"},
        {R::FieldSender, R::EndsWith, "@bulkmailer.example"},
        {R::FieldSenderDomain, R::ContainsAnyCase, "promo-"},
        {R::FieldSenderDomain, R::EndsWith, ".biz.example"},
        {R::FieldSenderDomain, R::StartsWith, "offers."},
        {R::FieldHeader, R::ContainsExactCase, "X-Spam-Flag: YES"},
        {R::FieldHeader, R::ContainsAnyCase, "Precedence: bulk"},
        {R::FieldAttachment, R::EndsWith, ".scr"},
        {R::FieldAttachment, R::ContainsAnyCase, "boleto"},
        {R::FieldAttachment, R::Virus, "cartao.scr"},
        {R::FieldBody, R::ContainsAnyCase, "clique aqui"},
        {R::FieldBody, R::ContainsAnyCase, "unsubscribe here"},
        {R::FieldBody, R::ContainsExactCase, "cartão de crédito"},
    };
    ExtGridData& grid = state.AdvFiltros;
    for (const Rule& rule : rules) {
        // A last row whose field index cell is empty is filled in place; otherwise the grid grows
        // by one row, which is filled.
        int row = grid.RowCount() - 1;
        if (!grid.CellIsEmpty(R::FieldIndex, row))
            grid.SetRowCount(++row + 1);
        // The Number column holds the row's own index.
        grid.SetCells(R::Number, row, QString::number(row));
        grid.SetCells(R::FieldWord, row, FilterFieldWord(rule.field, state.LanguageFlag));
        grid.SetCells(R::ConditionWord, row,
                      FilterConditionWord(rule.field, rule.condition, state.LanguageFlag));
        grid.SetCells(R::Content, row, QString::fromUtf8(rule.content));
        grid.SetCells(R::Active, row, QString::fromUtf16(StoredWord::Ticked));
        grid.AddCheckBox(R::Active, row, false, true);
        grid.SetCellAsInteger(R::FieldIndex, row, rule.field);
        grid.SetCellAsInteger(R::ConditionIndex, row, rule.condition);
    }
}
