/*
 * Turns a read message into what the window keeps of it: one HTML flag per part, the parsed header
 * fields, the user rules its header, body, subject, sender and sender domain match, and the header
 * and body as compacted text.
 */
#include "MessageReadAhead.h"

#include "MainState.h"
#include "StoredWords.h"

MessageReadAhead ReadAhead(const MailMessage& message, bool wholeRead,
                           std::shared_ptr<const UserRuleSet> rules) {
    MessageReadAhead ahead;
    const QString header = message.headerText();
    // When only the header was read, the body is a stored placeholder word rather than empty, so
    // body rules still see text.
    QString body = wholeRead ? message.bodyText() : QString::fromUtf16(StoredWord::HeaderOnlyBody);
    ahead.htmlParts.reserve(message.parts().size());
    for (const MessagePart& part : message.parts()) {
        // Each text part replaces the body, so the last one wins: with text parts A then B, B (cut
        // to kMaxBodyText) is matched and kept.
        if (part.kind != MessagePart::Kind::Attachment)
            body = BoundedBodyText(part.text);
        // One flag per part in order, so indices line up with parts(); attachments are always
        // false.
        ahead.htmlParts.push_back(part.kind == MessagePart::Kind::Text && HoldsHtmlTag(part.text));
    }
    ahead.headerFields = ParseHeaderFields(header);
    // Without a rule set, ruleHits keeps its defaults.
    if (rules) {
        ahead.ruleHits.rules = std::move(rules);
        ahead.ruleHits.header =
            MatchingUserRules(*ahead.ruleHits.rules, FilterRule::FieldHeader, header);
        ahead.ruleHits.body = MatchingUserRules(*ahead.ruleHits.rules, FilterRule::FieldBody, body);
        MessageRuleHits& hits = ahead.ruleHits;
        hits.subjectText = message.subject();
        hits.subject = MatchingUserRules(*hits.rules, FilterRule::FieldSubject, hits.subjectText);
        hits.senderText = ExtractAddress(message.senderAddress());
        // With no address found, the sender and domain hits are left at their defaults.
        if (!hits.senderText.isEmpty()) {
            hits.sender = MatchingUserRules(*hits.rules, FilterRule::FieldSender, hits.senderText);
            hits.senderDomain = MatchingUserRules(*hits.rules, FilterRule::FieldSenderDomain,
                                                  ExtractDomain(hits.senderText));
        }
    }
    ahead.header = CompactText(header);
    ahead.body = CompactText(body);
    return ahead;
}
