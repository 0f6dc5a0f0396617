// Text from bytes in a declared charset when some of them make no character of it: every
// bad sequence becomes one U+FFFD and the bytes around it are converted as usual, so a
// subject with one broken pair still reads in its own script.
#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// `charset` is a name the C library's converters know ("ISO-8859-1", "CP1258"); nothing when
// they cannot convert from it.
std::optional<QString> ConvertReplacingBadSequences(const char* charset, QByteArrayView bytes);
