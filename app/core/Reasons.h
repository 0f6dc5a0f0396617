// The reasons the rules give for a message, kept as a kind and its arguments so that each can
// be written in either language at any time: the reason grid is rendered anew when the language
// changes, never translated word by word (a word inside an address or a subject stays as it is).
#pragma once

#include "Language.h"
#include "MainState.h"

#include <QString>
#include <QStringList>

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

struct RenderedReason {
    QString text;
    QString filter;
};

// The reason's text and rule family in a language.
RenderedReason RenderReason(ReasonKind kind, const QStringList& args, Language language);
// The image a reason of this kind shows in the reason grid.
int ReasonImage(ReasonKind kind);

// `AddReason`: fills the last row of AdvMotivos with the message index, the reason in the
// state's language, its family and image, keeps the kind and arguments in the hidden columns,
// and appends a new empty row.
void AddReason(MainState& state, int index, ReasonKind kind, const QStringList& args = {});
// Writes every reason of the grid anew in a language (rows without a kind are left alone).
void RenderReasonGrid(ExtGridData& reasons, Language language);
// The kind and arguments kept in a row of AdvMotivos.
ReasonKind ReasonKindAt(const ExtGridData& reasons, int row);
QStringList ReasonArgsAt(const ExtGridData& reasons, int row);
