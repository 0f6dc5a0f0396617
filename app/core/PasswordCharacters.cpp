#include "PasswordCharacters.h"

#include "Language.h"

#include "Cp1252.h"

bool CanStorePassword(QStringView password) {
    for (QChar c : password)
        if (c != u'?' && Cp1252::fromUnicode(c.unicode()) == '?')
            return false;
    return true;
}

QString UserIdCannotBeStored(int languageFlag) {
    return pick(languageFlag,
                "A identificação da conta contém caracteres que não podem ser guardados (letras "
                "cirílicas, gregas, asiáticas ou símbolos especiais). Use somente letras do "
                "alfabeto latino, algarismos e sinais comuns.",
                "The user ID holds characters that cannot be stored (Cyrillic, Greek or Asian "
                "letters or special symbols). Use only Latin letters, digits and common signs.");
}

QString PasswordCannotBeStored(int languageFlag) {
    return pick(languageFlag,
                "A senha contém caracteres que não podem ser guardados (letras cirílicas, "
                "gregas, asiáticas ou símbolos especiais). Use somente letras do alfabeto latino, "
                "algarismos e sinais comuns.",
                "The password holds characters that cannot be stored (Cyrillic, Greek or Asian "
                "letters or special symbols). Use only Latin letters, digits and common signs.");
}

QString PasswordCannotBeStoredButUsed(int languageFlag) {
    return PasswordCannotBeStored(languageFlag) + u' ' +
           pick(languageFlag,
                "Para usá-la somente nesta leitura, desmarque \"Guardar a senha desta conta\".",
                "To use it for this check only, clear \"Save this password\".");
}
