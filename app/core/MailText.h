// The text routines the classification rules rely on: address and domain extraction, the
// spammer test, the four text tests of the user rules and the reading of the header fields.
// Upper-casing here changes the letters a to z only, as the rules always compared.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

QString UpperAscii(QStringView text);

// `ExtractDomain`: empty without "@"; else the text after the first "@" up to, not including,
// the first ">" or double quote or the end.
QString ExtractDomain(QStringView text);

// `ExtractAddress`: empty without "@"; else the bare address around the first "@": back to a
// blank, "<", a double quote, a list's separator ("," ";" ":") or the start, and on to a blank,
// ">", a double quote, "," or ";" or the end (a tab or a line end counts as a blank).
QString ExtractAddress(QStringView text);

// `LooksLikeSpammerAddress`: the part before the first "@" holds two or more decimal digits;
// false without "@" or when it is the first character.
bool LooksLikeSpammerAddress(QStringView address);

// The one search that favourites, virus rules and user rules share: true when `needle` is not
// empty and occurs in `haystack` (an empty text is never found).
bool ContainsNonEmpty(QStringView haystack, QStringView needle);

// Whether the text holds "<HTML>" with a to z in any letter case (what marks a text part as an
// HTML body), found without upper-casing the text.
bool HoldsHtmlTag(QStringView text);

// The four tests of the user rules, each on (value, content); an empty content never matches.
bool ContainsText(QStringView value, QStringView content);  // any letter case
bool ContainsExact(QStringView value, QStringView content); // letter case counts
bool StartsWithText(QStringView value, QStringView content);
bool EndsWithText(QStringView value, QStringView content); // true only when found at the end

// A text that UpperAscii has upper-cased already. The rules upper-case each content once, and a
// long header or body once for all the rules on it, and hand the tests these.
struct UpperCased {
    QStringView text;
};
bool ContainsText(UpperCased value, UpperCased content);
// These compare only as much of the value as the content is long, without upper-casing it.
bool StartsWithText(QStringView value, UpperCased content);
bool EndsWithText(QStringView value, UpperCased content);

// The header fields that `ParseHeader` takes into a message row. A tag counts only at the start
// of a header line (so "In-Reply-To:" is not "Reply-To:"); the first such line wins, its folded
// continuation lines included. A field whose tag is missing is left unset.
struct HeaderFields {
    std::optional<QString> xMailer;     // as read
    std::optional<QString> returnPath;  // bare address
    std::optional<QString> replyTo;     // bare address
    std::optional<QString> deliveredTo; // bare address
    std::optional<QString> from;        // bare address
};

HeaderFields ParseHeaderFields(QStringView headerText);

// The value of the first header line whose name is `name` (letter case ignored), unfolded;
// nothing when there is no such line.
std::optional<QString> HeaderValue(QStringView headerText, QStringView name);

// The recipient-domain rule: the upper-cased domains of a recipient list (addresses separated
// by blanks), and whether none of them equals the account's domain.
QStringList RecipientDomains(QStringView recipients);
struct RecipientDomainCheck {
    bool differs = false;
    QString firstRecipientDomain; // upper-cased; named in the rule's reason
};
RecipientDomainCheck CheckRecipientDomain(QStringView recipients, QStringView accountAddress);

// A file name without the bidirectional controls (U+202A to U+202E, U+2066 to U+2069), which
// can make "fatura\u202Etxt.exe" show as "faturaexe.txt".
QString WithoutBidiControls(QStringView name);

// The virus attachment rule: the file name equals, letter case ignored, one whole entry of the
// rule's content (entries separated by ";", "," or blanks). An empty name never matches.
bool IsVirusFileName(QStringView ruleContent, QStringView name);

// An attachment's file name from a stranger reduced to one safe base name: no folder part, no
// "..", no control characters (bidirectional ones included), at most kMaxAttachmentNameBytes bytes
// of UTF-8 (the extension kept when short), "Anexo" when nothing is left.
inline constexpr qsizetype kMaxAttachmentNameBytes = 120;
QString SafeAttachmentName(QStringView name);
