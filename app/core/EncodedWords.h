// Encoded words (RFC 2047) in header values: subjects and attachment file names. Each word is
// decoded to its bytes first and the bytes of adjacent words in one charset are joined before
// they are converted, so a character split across two words, or a base64 word that ends in "="
// padding, comes out whole.
#pragma once

#include <QByteArrayView>
#include <QString>

// Turns the bytes of one charset (as a word names it, e.g. "iso-8859-1") into text.
using CharsetDecoder = QString (*)(QByteArrayView charset, QByteArrayView bytes);
// Text outside encoded words (8-bit bytes of no declared charset) into text.
using PlainTextDecoder = QString (*)(QByteArrayView bytes);

// Decodes the encoded words of an unfolded header value. Blanks between two encoded words are
// dropped; everything else is kept. A word that cannot be read (unknown encoding, empty
// charset, a blank inside) stays as it is.
QString DecodeEncodedWords(QByteArrayView value, CharsetDecoder decodeCharset,
                           PlainTextDecoder decodePlain);
