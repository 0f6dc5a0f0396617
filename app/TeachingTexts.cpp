/*
 * Builds the status line shown after a sender or subject is taught. The Add… sentences and the
 * already-there sentences come in both languages, and every text taken from a message is passed
 * through Quoted first. Quoted walks the text once, collapsing blanks and cutting it at a fixed
 * length.
 */
#include "TeachingTexts.h"

#include "Language.h"

#include <algorithm>

namespace TeachingTexts {

namespace {

// Enough to recognise an address or a subject; a status bar never grows past it.
constexpr qsizetype kQuotedLength = 80;

} // namespace

QString Quoted(const QString& text) {
    QString line;
    // One more than the limit is enough, because the line is cut as soon as it grows past that.
    line.reserve(std::min(text.size(), kQuotedLength + 1));
    bool blank = false;
    for (const QChar c : text) {
        if (c.isSpace() || c.category() == QChar::Other_Control ||
            c.category() == QChar::Other_Format) {
            // A blank counts only after something has been kept, so leading blanks are dropped. A
            // blank at the end is also lost, because no character follows it to add it. For
            // example, "  a\n\t b " gives "a b".
            blank = !line.isEmpty();
            continue;
        }
        if (blank)
            line += u' ';
        blank = false;
        line += c;
        // When the 81st kept character arrives, the line is cut back to 80 and an ellipsis is
        // added, so a quoted line is never longer than 81 characters.
        if (line.size() > kQuotedLength) {
            line.truncate(kQuotedLength);
            return line + u'…';
        }
    }
    return line;
}

QString MyList(Language l, const QString& address, bool added) {
    return added ? Pick(l, u"Adicionado à minha Lista Negra: ", u"Added to my Black List: ") +
                       Quoted(address)
                 : Quoted(address) +
                       Pick(l, u" já está na minha Lista Negra.", u" is already on my Black List.");
}

QString Favourites(Language l, const QString& address, bool added) {
    return added ? Pick(l, u"Adicionado aos Favoritos: ", u"Added to Favorites: ") + Quoted(address)
                 : Quoted(address) +
                       Pick(l, u" já está nos Favoritos.", u" is already among the Favorites.");
}

QString SubjectRule(Language l, const QString& subject, bool added) {
    return added ? Pick(l, u"Assunto adicionado aos Filtros: ", u"Subject added to the Filters: ") +
                       Quoted(subject)
                 : Pick(l, u"O assunto já está nos Filtros: ",
                        u"The subject is already in the Filters: ") +
                       Quoted(subject);
}

QString NoSubject(Language l) {
    return Pick(l, u"A mensagem não tem assunto: nenhum filtro foi incluído.",
                u"The message has no subject: no filter was added.");
}

} // namespace TeachingTexts
