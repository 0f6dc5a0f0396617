// Address fields of the plain shape most mail uses ("a@b.c", "Name <a@b.c>", "\"Name\" <a@b.c>",
// separated by commas), read without the MIME library's address objects, which cost more than
// the rest of a short header's reading. Any other shape (comments, groups, escapes, 8-bit or
// encoded text, international domains) is refused, and the caller asks the library.
#pragma once

#include <QByteArrayView>
#include <QVarLengthArray>

// Appends the address of each mailbox of `value` (a field's value as received, folding kept);
// false, with `addresses` as it was, for a value of any other shape or an empty one.
bool ReadPlainAddressList(QByteArrayView value, QVarLengthArray<QByteArrayView, 8>& addresses);
