// The words Qor writes into grid cells and list files and later compares: each is defined here
// once, and every reader and writer uses these names. They are data, not display texts: stored
// files and the rows of a running check rely on them, so they never change with the language.
#pragma once

#include <iterator>

namespace StoredWord {

// Check-box cells of every application grid.
inline constexpr char16_t Ticked[] = u"T";
inline constexpr char16_t Cleared[] = u"F";

// Notes of an inbox row (MessageRow).
inline constexpr char16_t WholeRead[] = u"Lida";            // the whole message was read
inline constexpr char16_t Deleted[] = u"Excluída";          // deleted on the server
inline constexpr char16_t Attachment[] = u"Anexo";          // attachments were found
inline constexpr char16_t Favourite[] = u"Favorito";        // the sender or subject is a favourite
inline constexpr char16_t HeaderOnlyBody[] = u"&&&&NO&&&&"; // body text of a header-only read
inline constexpr char16_t EmptyTextEntry[] = u"Vazio";      // entry 0 of the body and header texts

// Mark notes of an inbox row (MessageRow::MarkNote): what marked the message, where a virus rule
// writes the upper-cased subject or attachment name instead.
inline constexpr char16_t MarkedByRule[] = u"Tem valor";
inline constexpr char16_t MarkedByDomain[] = u"Dominio";
inline constexpr char16_t MarkedByMyList[] = u"Minha Lista";
inline constexpr char16_t MarkedByNationalList[] = u"Lista Nacional";

// Account rows (AccountRow).
inline constexpr char16_t WebMailYes[] = u"Y";
inline constexpr char16_t WebMailNo[] = u"N";
inline constexpr char16_t StoredPassword[] = u"**********"; // the password is kept scrambled
inline constexpr char16_t MergedMark[] = u"*"; // the row was merged with the file at start

// Favourites file entries: a sender or a subject. Readers tell an entry by its first character
// alone and take its text after the prefix's length.
inline constexpr char16_t FavouriteSenderPrefix[] = u"E= ";
inline constexpr char16_t FavouriteSubjectPrefix[] = u"A= ";
inline constexpr char16_t FavouriteSenderMark = FavouriteSenderPrefix[0];
inline constexpr char16_t FavouriteSubjectMark = FavouriteSubjectPrefix[0];
inline constexpr int FavouritePrefixLength = int(std::size(FavouriteSubjectPrefix)) - 1;
static_assert(std::size(FavouriteSenderPrefix) == std::size(FavouriteSubjectPrefix));

} // namespace StoredWord
