// What a check needs of a read message beyond the message itself, made on a reading thread so
// that the window's thread only classifies: the texts the inbox keeps, already in the form it
// keeps them, the header fields it shows, which text parts are HTML, and the user rules that
// header and body meet.
#pragma once

#include "CompactTextList.h"
#include "MailText.h"
#include "MessageAdapter.h"
#include "UserRules.h"

#include <memory>
#include <vector>

struct MessageReadAhead {
    CompactText header; // the message's header text
    // The body the inbox ends with: the body text (or the header-only note), replaced by each
    // text part in turn as the attachments are saved.
    CompactText body;
    HeaderFields headerFields;   // the fields of `header`
    std::vector<bool> htmlParts; // per part of the message: a text part holding an HTML tag
    MessageRuleHits ruleHits;    // for ruleHits.rules; none when no rules were given
};

// Callable on any thread. `wholeRead` is false when only the header was fetched.
MessageReadAhead ReadAhead(const MailMessage& message, bool wholeRead,
                           std::shared_ptr<const UserRuleSet> rules);
