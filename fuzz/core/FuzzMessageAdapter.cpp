// Arbitrary bytes as a received message: parsing and the text routines of the rules must neither
// crash nor hang, and what they give must respect their bounds.
#include "MailText.h"
#include "MessageAdapter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView raw(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const MailMessage m = MailMessage::parse(raw);
    if (m.rawHeader().size() > MailMessage::kMaxHeaderBytes || m.rawHeader().size() > raw.size() ||
        m.parts().size() > MailMessage::kMaxParts ||
        m.bodyText().size() > MailMessage::kMaxBodyText)
        std::abort();
    // The bytes as one header value full of encoded words.
    (void)DecodeHeaderText(raw.first(std::min<qsizetype>(raw.size(), 4096)));
    qsizetype total = m.headerText().size() + m.subject().size() + m.senderAddress().size() +
                      m.toAddresses().size() + m.bodyText().size();
    for (const MessagePart& p : m.parts()) {
        total += p.fileName.size() + p.text.size() + p.content.size();
        const QString safe = SafeAttachmentName(p.fileName);
        if (safe.isEmpty() || safe.contains(u'/') || safe == u".." ||
            safe.contains(QChar(0x202E)) || safe.toUtf8().size() > kMaxAttachmentNameBytes)
            std::abort();
    }
    const HeaderFields fields = ParseHeaderFields(m.headerText());
    (void)LooksLikeSpammerAddress(fields.from.value_or(m.senderAddress()));
    (void)CheckRecipientDomain(m.toAddresses(), fields.deliveredTo.value_or(QString()));
    (void)EndsWithText(m.subject(), u"x");
    (void)total;
    (void)m.date().isValid();
    return 0;
}
