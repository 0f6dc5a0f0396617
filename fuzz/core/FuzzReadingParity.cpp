// Arbitrary bytes as a received message, read both ways: the fast reading (its own reading of a
// plain header and its own split of a plainly shaped body) and the reading through the MIME
// library's message object and tree. The rules must see the same message either way: the same
// header fields, the same parts with the same types, names, texts and contents, the same body
// text. Any difference is a finding, and what differed is told before the run stops.
#include "FuzzCheck.h"
#include "MessageAdapter.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

QByteArray Shown(const QString& text) {
    return text.toUtf8().toPercentEncoding(" !\"#$&'()*+,-./:;<=>?@[]^_`{|}~");
}
QByteArray Shown(const QByteArray& bytes) {
    return bytes.toPercentEncoding(" !\"#$&'()*+,-./:;<=>?@[]^_`{|}~");
}
QByteArray Shown(qsizetype number) {
    return QByteArray::number(number);
}
QByteArray Shown(bool value) {
    return value ? "true" : "false";
}
QByteArray Shown(const QDateTime& date) {
    return date.toString(Qt::ISODate).toUtf8();
}

template <typename T> void Same(const char* what, qsizetype part, const T& fast, const T& tree) {
    if (fast == tree)
        return;
    std::fprintf(stderr, "readings differ in %s (part %lld):\n  fast: %s\n  tree: %s\n", what,
                 static_cast<long long>(part), Shown(fast).constData(), Shown(tree).constData());
    Fuzz::Check(false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView raw(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const MailMessage fast = MailMessage::parse(raw);
    const MailMessage tree = MailMessage::parseWithMessageObject(raw);
    Same("the sender", -1, fast.senderAddress(), tree.senderAddress());
    Same("the recipients", -1, fast.toAddresses(), tree.toAddresses());
    Same("the subject", -1, fast.subject(), tree.subject());
    Same("the date", -1, fast.date(), tree.date());
    Same("the date's offset", -1, qsizetype(fast.date().offsetFromUtc()),
         qsizetype(tree.date().offsetFromUtc()));
    Same("the header", -1, fast.rawHeader(), tree.rawHeader());
    Same("the body text", -1, fast.bodyText(), tree.bodyText());
    Same("the structure's completeness", -1, fast.partsTruncated(), tree.partsTruncated());
    Same("the part count", -1, fast.parts().size(), tree.parts().size());
    for (qsizetype i = 0; i < fast.parts().size(); ++i) {
        const MessagePart& a = fast.parts()[i];
        const MessagePart& b = tree.parts()[i];
        Same("the kind", i, qsizetype(a.kind), qsizetype(b.kind));
        Same("the type", i, a.contentType, b.contentType);
        Same("the file name", i, a.fileName, b.fileName);
        Same("the text", i, a.text, b.text);
        Same("the content", i, a.content, b.content);
        Same("the part's completeness", i, a.truncated, b.truncated);
    }
    return 0;
}
