// The words of a user rule: the field and condition words the rule grid shows (FilterRule
// columns 1 and 2) in both languages. The wizard offers them, a new rule and a rule's reason are
// written with them, and a language switch turns the words of every rule over by comparing the
// cells with these same texts; so each word is written here once, and nowhere else.
//
// The words are only shown: a rule is tested by its field and condition index (columns 5 and
// 6), and a rule file keeps whatever words its grid held when it was saved.
#pragma once

#include "Language.h"
#include "MainState.h"

#include <QString>
#include <QStringList>

#include <array>
#include <span>

inline constexpr int kRuleFieldCount = 6;

// Field words by field index (FilterRule::Field order).
inline constexpr std::array<TextPair, kRuleFieldCount> kRuleFieldWords{{
    {u"Assunto", u"Subject"},
    {u"Emitente", u"Sender"},
    {u"Emitente-domínio", u"Sender-domain"},
    {u"Cabeçalho", u"Header"},
    {u"Anexo", u"Attach"},
    {u"Corpo", u"Body"},
}};

// The field words a language switch turns over: every field's but the body's. The switch has
// always left "Corpo"/"Body" as it stands, so a body rule keeps the word of the language it was
// written in, on screen and in the rule file, and rule files hold it in either language; turning
// it over now would change how rules users already have are shown. Leaving it is safe: the word
// is only shown, a rule is tested by its field index, and a body rule's reason shows the word
// its rule holds.
inline constexpr std::span<const TextPair> kSwitchedRuleFieldWords =
    std::span<const TextPair>(kRuleFieldWords).first(FilterRule::FieldBody);
static_assert(FilterRule::FieldBody == kRuleFieldCount - 1, "the body field is the last");

// Every condition word a rule may hold, each once; a language switch turns all of them over. The
// conditions a field offers (RuleConditionWords) are drawn from here; "Emitente difere do
// "Responder-para"" and "Emitente igual ao "Para"" are offered by no field, but rule files may
// hold them.
inline constexpr std::array<TextPair, 13> kRuleConditionWords{{
    {u"Igual a", u"Contains"},
    {u"Exatamente igual", u"Equals (exact match)"},
    {u"Começa com", u"Starts with"},
    {u"Termina com", u"Ends with"},
    {u"Em branco", u"Blank or empty"},
    {u"Todo numérico", u"All number"},
    {u"Primeiro é número", u"First is a number"},
    {u"Mais da metade numérico", u"at least half numeric"},
    {u"Frase de Vírus igual a", u"Virus header equal to"},
    {u"Todas maiúsculas", u"All uppercase"},
    {u"Emitente difere do \"Responder-para\"", u"Sender not equal to \"Reply-to:\""},
    {u"Emitente igual ao \"Para\"", u"Sender equal to \"To:\""},
    {u"Arquivo com Vírus igual a", u"File name with Virus equal to"},
}};

// The word of a field index in a language; empty for an unknown index.
QString FilterFieldWord(int fieldIndex, Language language);
// The word of a condition index within the conditions its field offers; empty when the field
// offers no such condition.
QString FilterConditionWord(int fieldIndex, int conditionIndex, Language language);
// The six field words (FilterRule::Field order) in a language.
QStringList RuleFieldWords(Language language);
// The conditions the wizard offers for a field, in condition-index order; empty for an unknown
// field.
QStringList RuleConditionWords(int field, Language language);
