// Text from bytes in a declared charset when some of them make no character of it: every
// bad sequence becomes one U+FFFD and the bytes around it are converted as usual, so a
// subject with one broken pair still reads in its own script.
#pragma once

#include <QByteArrayView>
#include <QString>

#include <iconv.h>

// Converts with an open converter to UTF-8 (whose shift state is reset first).
QString ConvertReplacingBadSequences(iconv_t toUtf8, QByteArrayView bytes);
