/*
 * Checks a password against Windows-1252 and builds the Portuguese or English messages, chosen by
 * Pick, that are shown when a user ID or password is refused.
 */
#include "PasswordCharacters.h"

#include "Language.h"

#include "Cp1252.h"

bool CanStorePassword(QStringView password) {
    // FromUnicode answers '?' for a character without a byte, so a '?' counts as a failure only
    // when the character was not itself '?'. An empty password passes.
    for (QChar c : password)
        if (c != u'?' && Cp1252::FromUnicode(c.unicode()) == '?')
            return false;
    return true;
}

QString UserIdCannotBeStored(Language language) {
    return Pick(language,
                "A identificação da conta contém caracteres que não podem ser guardados (letras "
                "cirílicas, gregas, asiáticas ou símbolos especiais). Use somente letras do "
                "alfabeto latino, algarismos e sinais comuns.",
                "The user ID holds characters that cannot be stored (Cyrillic, Greek or Asian "
                "letters or special symbols). Use only Latin letters, digits and common signs.");
}

QString PasswordCannotBeStored(Language language) {
    return Pick(language,
                "A senha contém caracteres que não podem ser guardados (letras cirílicas, "
                "gregas, asiáticas ou símbolos especiais). Use somente letras do alfabeto latino, "
                "algarismos e sinais comuns.",
                "The password holds characters that cannot be stored (Cyrillic, Greek or Asian "
                "letters or special symbols). Use only Latin letters, digits and common signs.");
}

QString PasswordCannotBeStoredButUsed(Language language) {
    // The prompt's message is the stored-password message plus a hint, joined by one space.
    return PasswordCannotBeStored(language) + u' ' +
           Pick(language,
                "Para usá-la somente nesta leitura, desmarque \"Guardar a senha desta conta\".",
                "To use it for this check only, clear \"Save this password\".");
}
