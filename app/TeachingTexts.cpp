#include "TeachingTexts.h"

#include "Language.h"

#include <algorithm>

namespace TeachingTexts {

namespace {

// Enough to recognise an address or a subject; a status bar never grows past it.
constexpr qsizetype kQuotedLength = 80;

} // namespace

QString quoted(const QString& text) {
    QString line;
    line.reserve(std::min(text.size(), kQuotedLength + 1));
    bool blank = false;
    for (const QChar c : text) {
        if (c.isSpace() || c.category() == QChar::Other_Control ||
            c.category() == QChar::Other_Format) {
            blank = !line.isEmpty();
            continue;
        }
        if (blank)
            line += u' ';
        blank = false;
        line += c;
        if (line.size() > kQuotedLength) {
            line.truncate(kQuotedLength);
            return line + u'…';
        }
    }
    return line;
}

QString myList(Language l, const QString& address, bool added) {
    return added ? pick(l, u"Adicionado à minha Lista Negra: ", u"Added to my Black List: ") +
                       quoted(address)
                 : quoted(address) +
                       pick(l, u" já está na minha Lista Negra.", u" is already on my Black List.");
}

QString favourites(Language l, const QString& address, bool added) {
    return added ? pick(l, u"Adicionado aos Favoritos: ", u"Added to Favorites: ") + quoted(address)
                 : quoted(address) +
                       pick(l, u" já está nos Favoritos.", u" is already among the Favorites.");
}

QString subjectRule(Language l, const QString& subject, bool added) {
    return added ? pick(l, u"Assunto adicionado aos Filtros: ", u"Subject added to the Filters: ") +
                       quoted(subject)
                 : pick(l, u"O assunto já está nos Filtros: ",
                        u"The subject is already in the Filters: ") +
                       quoted(subject);
}

} // namespace TeachingTexts
