/*
 * Turns a rule's field index, and a condition index within that field, into the words shown in
 * either language. Each field's conditions are a list of positions in the shared condition table,
 * so ConditionsOf is the one lookup behind both FilterConditionWord and RuleConditionWords.
 */
#include "RuleWords.h"

namespace {

// Positions in kRuleConditionWords.
enum Word : unsigned char {
    Contains,
    Equals,
    StartsWith,
    EndsWith,
    Blank,
    AllNumber,
    FirstIsNumber,
    HalfNumeric,
    VirusPhrase,
    AllUppercase,
    SenderNotReplyTo,
    SenderIsTo,
    VirusFile,
};
// Ties the enum to the thirteen table entries, so adding a word to one without the other fails to
// compile.
static_assert(VirusFile + 1 == kRuleConditionWords.size());

// The conditions each field offers, by condition index: the same index is a different test for
// different fields.
constexpr Word kSubjectConditions[] = {Contains, Equals,      StartsWith,  EndsWith,
                                       Blank,    VirusPhrase, AllUppercase};
// Sender and sender-domain share this list, so the same condition index gives the same word for
// both.
constexpr Word kSenderConditions[] = {Contains, Equals,    StartsWith,    EndsWith,
                                      Blank,    AllNumber, FirstIsNumber, HalfNumeric};
constexpr Word kHeaderConditions[] = {Contains, Equals, StartsWith, EndsWith};
constexpr Word kAttachmentConditions[] = {Contains, Equals,       StartsWith,
                                          EndsWith, AllUppercase, VirusFile};
constexpr Word kBodyConditions[] = {Contains, Equals};

// An unknown field gives an empty span, which makes both callers return empty.
std::span<const Word> ConditionsOf(int field) {
    switch (field) {
    case FilterRule::FieldSubject:
        return kSubjectConditions;
    case FilterRule::FieldSender:
    case FilterRule::FieldSenderDomain:
        return kSenderConditions;
    case FilterRule::FieldHeader:
        return kHeaderConditions;
    case FilterRule::FieldAttachment:
        return kAttachmentConditions;
    case FilterRule::FieldBody:
        return kBodyConditions;
    default:
        return {};
    }
}

} // namespace

QString FilterFieldWord(int fieldIndex, Language language) {
    if (fieldIndex < 0 || fieldIndex >= kRuleFieldCount)
        return {};
    return Pick(language, kRuleFieldWords[size_t(fieldIndex)]);
}

QString FilterConditionWord(int fieldIndex, int conditionIndex, Language language) {
    const std::span<const Word> conditions = ConditionsOf(fieldIndex);
    // Example: the body field offers two conditions, so condition index 2 fails this bound and
    // gives an empty word.
    if (conditionIndex < 0 || size_t(conditionIndex) >= conditions.size())
        return {};
    return Pick(language, kRuleConditionWords[conditions[size_t(conditionIndex)]]);
}

QStringList RuleFieldWords(Language language) {
    QStringList words;
    for (const TextPair& word : kRuleFieldWords)
        words.append(Pick(language, word));
    return words;
}

QStringList RuleConditionWords(int field, Language language) {
    QStringList words;
    for (const Word condition : ConditionsOf(field))
        words.append(Pick(language, kRuleConditionWords[condition]));
    return words;
}
