#include "MimeStructure.h"

#include <cstring>

namespace {

bool containsWordIgnoringCase(QByteArrayView line, QByteArrayView lowerWord) {
    const qsizetype n = lowerWord.size();
    for (qsizetype i = 0; i + n <= line.size(); ++i) {
        if ((line[i] | 0x20) != lowerWord[0])
            continue;
        qsizetype k = 1;
        while (k < n && (line[i + k] | 0x20) == lowerWord[k])
            ++k;
        if (k == n)
            return true;
    }
    return false;
}

bool isEmptyLine(QByteArrayView line) {
    return line == "\n" || line == "\r\n" || line.isEmpty();
}

} // namespace

MimeStructureLimit LimitMimeStructure(QByteArrayView entity, qsizetype maxParts,
                                      qsizetype maxContainers) {
    qsizetype delimiters = 0;
    qsizetype containers = 0;
    // A header block starts the entity, follows every "--" line (which may be a boundary) and
    // follows the header of a message/* part (whose body is a message).
    bool inHeader = true;
    bool blockNamesContainer = false;
    bool blockNamesMessage = false;
    qsizetype blockStart = 0;
    const char* const data = entity.data();
    for (qsizetype pos = 0; pos < entity.size();) {
        const void* lf = std::memchr(data + pos, '\n', size_t(entity.size() - pos));
        const qsizetype next = lf ? static_cast<const char*>(lf) - data + 1 : entity.size();
        const QByteArrayView line = entity.sliced(pos, next - pos);
        if (line.startsWith("--")) {
            if (++delimiters > maxParts)
                return {pos, true};
            inHeader = true;
            blockNamesContainer = blockNamesMessage = false;
            blockStart = pos;
        } else if (inHeader) {
            if (isEmptyLine(line)) {
                inHeader = blockNamesMessage;
                blockNamesContainer = blockNamesMessage = false;
                blockStart = next;
            } else {
                const bool message = containsWordIgnoringCase(line, "message");
                if (!blockNamesContainer &&
                    (message || containsWordIgnoringCase(line, "multipart"))) {
                    blockNamesContainer = true;
                    if (++containers > maxContainers)
                        return {blockStart, true};
                }
                blockNamesMessage = blockNamesMessage || message;
            }
        }
        pos = next;
    }
    return {entity.size(), false};
}
