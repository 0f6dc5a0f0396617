/*
 * Parses Content-Type and Content-Disposition values with a small cursor class that reads names,
 * tokens and quoted strings. The results are views into the raw text, so the raw bytes must
 * outlive the PlainMimeValue filled from them.
 */
#include "PlainMimeValue.h"

namespace {

// CR and LF count as blanks, so folded lines are stepped over like spaces.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The characters of a type, subtype or parameter name read the same by every reading.
bool IsNameChar(char c) {
    // '*' is not among these characters, so an extended name such as "filename*" stops before the
    // '*' and then fails the '=' test.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '+' || c == '.' || c == '_';
}

// The characters of an unquoted value: printable ASCII but the special characters of MIME.
bool IsTokenChar(char c) {
    if (c <= ' ' || c >= 0x7f)
        return false;
    for (const char special : QByteArrayView("()<>@,;:\\\"/[]?="))
        if (c == special)
            return false;
    return true;
}

class Reader {
public:
    explicit Reader(QByteArrayView text) : m_text(text) {}
    void skipBlanks() {
        while (m_at < m_text.size() && IsBlank(m_text[m_at]))
            ++m_at;
    }
    bool atEnd() const { return m_at >= m_text.size(); }
    bool take(char c) {
        if (atEnd() || m_text[m_at] != c)
            return false;
        ++m_at;
        return true;
    }
    QByteArrayView name() { return run(IsNameChar); }
    QByteArrayView token() { return run(IsTokenChar); }
    // A quoted string without escapes or line breaks; null when there is none.
    QByteArrayView quoted() {
        // The cursor must sit on the opening quote, which the caller checks with peek. On failure
        // the cursor does not move and the view is null.
        const qsizetype start = m_at + 1;
        for (qsizetype i = start; i < m_text.size(); ++i) {
            const char c = m_text[i];
            if (c == '"') {
                m_at = i + 1;
                return m_text.sliced(start, i - start);
            }
            if (c == '\\' || c == '\r' || c == '\n' || uchar(c) < 0x20 || uchar(c) >= 0x7f) {
                // A tab is the only control character allowed inside the quotes.
                if (c != '\t')
                    return {};
            }
        }
        return {};
    }
    char peek() const { return atEnd() ? '\0' : m_text[m_at]; }

private:
    template <typename Test> QByteArrayView run(Test test) {
        const qsizetype start = m_at;
        while (m_at < m_text.size() && test(m_text[m_at]))
            ++m_at;
        return m_text.sliced(start, m_at - start);
    }
    QByteArrayView m_text;
    qsizetype m_at = 0;
};

} // namespace

QByteArrayView PlainMimeValue::param(QByteArrayView name) const {
    for (const auto& [key, value] : params)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

bool ParsePlainMimeValue(QByteArrayView raw, bool mediaType, PlainMimeValue& out) {
    // Cleared first, so no parameter of an earlier value remains.
    out = {};
    Reader in(raw);
    in.skipBlanks();
    out.type = in.name();
    if (out.type.isEmpty())
        return false;
    if (mediaType) {
        // No blanks are skipped around '/' or '=', so "text / plain" and "name = x" are refused.
        if (!in.take('/'))
            return false;
        out.subtype = in.name();
        if (out.subtype.isEmpty())
            return false;
    }
    for (;;) {
        in.skipBlanks();
        if (in.atEnd())
            return true;
        if (!in.take(';'))
            return false;
        in.skipBlanks();
        const QByteArrayView name = in.name();
        // A trailing ";" leaves an empty name and is refused.
        if (name.isEmpty() || !in.take('='))
            return false;
        const QByteArrayView value = in.peek() == '"' ? in.quoted() : in.token();
        // An empty value (name= or name="") is refused, and so is a name given twice in any letter
        // case, such as charset and CHARSET. For "text/plain; charset=us-ascii" followed by CRLF,
        // the result is text, plain and one parameter.
        if (value.isEmpty() || !out.param(name).isNull())
            return false;
        out.params.append({name, value});
    }
}
