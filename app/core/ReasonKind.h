// The kinds of reason the rules give for a message. A reason row keeps its kind as a number
// (`ReasonRow::Kind`), so a kind keeps its value for good; `RenderReason` writes each one.
#pragma once

enum class ReasonKind : int {
    None = 0,               // a row without a kind (written by older code): left as it is
    SizeWarning = 1,        // no arguments
    FavouriteSender = 2,    // sender
    FavouriteSubject = 3,   // upper-cased subject
    ReplyToDomain = 4,      // Reply-To domain, sender domain
    RecipientDomain = 5,    // account domain, recipient domain
    VirusAttachment = 6,    // the rule's content as stored
    VirusSubject = 7,       // the rule's content as stored
    MyList = 8,             // sender
    NationalList = 9,       // sender
    SenderIsRecipient = 10, // no arguments
    BlankSenderAndRecipient = 11,
    BlankSender = 12,
    BlankSubject = 13,
    UserRule = 14,            // field index, condition index, content, field word, condition word
    ProbableSpammer = 15,     // no arguments
    AttachmentNotSaved = 16,  // the attachment's name
    StructureTooComplex = 17, // no arguments
    Count                     // one past the last kind; a new kind goes just before it
};
