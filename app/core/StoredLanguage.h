// The language the user chose last, as kept in "Conf/Idioma.txt": "1" on the first line is
// English, anything else (or no file) Portuguese. Start-up reads it before the main window has
// set its own language, to speak to the user in theirs from the first message on.
#pragma once

inline constexpr char16_t kStoredLanguageFile[] = u"Conf\\Idioma.txt";

// 1 English, 0 Portuguese.
int ReadStoredLanguageFlag();
