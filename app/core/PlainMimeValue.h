// Content-Type and Content-Disposition values of the plain shape most mail uses, read without
// the MIME library's field objects (making and freeing them cost more than the rest of a short
// part's reading). Any other shape (comments, escapes, extended or repeated parameters, 8-bit
// or encoded text) is refused, and the caller asks the library.
#pragma once

#include <QByteArrayView>
#include <QVarLengthArray>
#include <utility>

struct PlainMimeValue {
    QByteArrayView type;    // "text" or "attachment", as written
    QByteArrayView subtype; // "plain" for a media type; empty for a disposition
    QVarLengthArray<std::pair<QByteArrayView, QByteArrayView>, 4> params;

    // A parameter's value (its name in any letter case); null when it is absent.
    QByteArrayView param(QByteArrayView name) const;
};

// `raw` is the field's value as received (after the colon, folding and line end kept): a type,
// for a media type "/subtype", then "; name=value" parameters, each value a token or a quoted
// string without escapes or line breaks, no parameter named twice or in the extended "name*"
// form. False for any other value.
bool ParsePlainMimeValue(QByteArrayView raw, bool mediaType, PlainMimeValue& out);
