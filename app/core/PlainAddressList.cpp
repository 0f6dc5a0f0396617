#include "PlainAddressList.h"

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// "local@domain": a local part of letters, digits and ._+- (no dot first, last or doubled) and
// a domain of two or more labels of letters, digits and inner hyphens, none an "xn--" label.
bool IsPlainAddress(QByteArrayView address) {
    const qsizetype at = address.indexOf('@');
    if (at <= 0 || address.lastIndexOf('@') != at)
        return false;
    const QByteArrayView local = address.first(at);
    if (local.front() == '.' || local.back() == '.' || local.contains(".."))
        return false;
    for (const char c : local)
        if (!IsLetterOrDigit(c) && c != '.' && c != '_' && c != '+' && c != '-')
            return false;
    const QByteArrayView domain = address.sliced(at + 1);
    int labels = 0;
    for (qsizetype start = 0; start <= domain.size();) {
        qsizetype end = domain.indexOf('.', start);
        if (end < 0)
            end = domain.size();
        const QByteArrayView label = domain.sliced(start, end - start);
        if (label.isEmpty() || label.front() == '-' || label.back() == '-' ||
            label.startsWith("xn--") || label.startsWith("XN--") || label.startsWith("Xn--") ||
            label.startsWith("xN--"))
            return false;
        for (const char c : label)
            if (!IsLetterOrDigit(c) && c != '-')
                return false;
        ++labels;
        start = end + 1;
    }
    return labels >= 2;
}

// A display name of plain words (letters, digits, blanks, . and -) or one quoted string of
// printable ASCII without escapes.
bool IsPlainName(QByteArrayView name) {
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
        for (const char c : name.sliced(1, name.size() - 2))
            if (c < ' ' || c >= 0x7f || c == '"' || c == '\\')
                return false;
        return true;
    }
    for (const char c : name)
        if (!IsLetterOrDigit(c) && c != ' ' && c != '.' && c != '-')
            return false;
    return true;
}

QByteArrayView Trimmed(QByteArrayView text) {
    while (!text.isEmpty() && IsBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && IsBlank(text.back()))
        text.chop(1);
    return text;
}

} // namespace

bool ReadPlainAddressList(QByteArrayView value, QVarLengthArray<QByteArrayView, 8>& addresses) {
    // Folded line ends count as blanks; anything the shapes below cannot hold is refused here.
    for (const char c : value)
        if ((uchar(c) < ' ' && !IsBlank(c)) || uchar(c) >= 0x7f || c == '(' || c == ';' ||
            c == ':' || c == '\\')
            return false;
    if (value.contains("=?"))
        return false;
    const qsizetype before = addresses.size();
    const auto refuse = [&] {
        addresses.resize(before);
        return false;
    };
    if (Trimmed(value).isEmpty())
        return false;
    for (qsizetype start = 0; start <= value.size();) {
        // A comma inside a quoted name is no separator: such names are refused below.
        qsizetype end = value.indexOf(',', start);
        if (end < 0)
            end = value.size();
        const QByteArrayView mailbox = Trimmed(value.sliced(start, end - start));
        start = end + 1;
        if (mailbox.isEmpty())
            return refuse();
        const qsizetype open = mailbox.indexOf('<');
        if (open < 0) {
            if (!IsPlainAddress(mailbox))
                return refuse();
            addresses.append(mailbox);
            continue;
        }
        if (mailbox.back() != '>' || mailbox.indexOf('<', open + 1) >= 0 ||
            mailbox.indexOf('>') != mailbox.size() - 1)
            return refuse();
        const QByteArrayView name = Trimmed(mailbox.first(open));
        const QByteArrayView address = mailbox.sliced(open + 1, mailbox.size() - open - 2);
        if (name.count('"') % 2 != 0 || !IsPlainName(name) || !IsPlainAddress(address))
            return refuse();
        addresses.append(address);
    }
    return true;
}
