#include "UserRules.h"

#include "MailText.h"
#include "MainState.h"

#include <algorithm>
#include <utility>

AsciiSet AsciiSet::of(QStringView text) {
    AsciiSet set;
    if (text.size() < 256) {
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u < 64)
                set.low |= quint64(1) << u;
            else if (u < 128)
                set.high |= quint64(1) << (u - 64);
        }
        return set;
    }
    // A long text (a header, a body) marks one flag per ASCII character, folded into the two
    // words at the end: no variable shifts and no chain through a single word per character.
    bool seen[129] = {}; // the last one for every other character
    for (const QChar c : text)
        seen[std::min<char16_t>(c.unicode(), 128)] = true;
    for (int u = 0; u < 64; ++u) {
        set.low |= quint64(seen[u]) << u;
        set.high |= quint64(seen[u + 64]) << u;
    }
    return set;
}

namespace {

constexpr qsizetype kPairFilterMinLength = 256;
constexpr size_t kPairKeys = size_t(1) << 14;

// ASCII pairs exactly; a character past ASCII counts as DEL, so the text and the contents map
// it alike and a pair can only be taken for present, never for missing.
quint32 PairKey(QChar a, QChar b) {
    return quint32(std::min<char16_t>(a.unicode(), 127)) << 7 |
           quint32(std::min<char16_t>(b.unicode(), 127));
}

} // namespace

PairFilter::PairFilter(QStringView upper) {
    if (upper.size() < kPairFilterMinLength)
        return;
    // One plain store per character: no read-modify-write chain through shared words.
    m_seen.assign(kPairKeys, 0);
    for (qsizetype i = 0; i + 1 < upper.size(); ++i)
        m_seen[PairKey(upper[i], upper[i + 1])] = 1;
}

bool PairFilter::mayContain(QStringView upperNeedle) const {
    if (m_seen.empty())
        return true;
    for (qsizetype i = 0; i + 1 < upperNeedle.size(); ++i)
        if (!m_seen[PairKey(upperNeedle[i], upperNeedle[i + 1])])
            return false;
    return true;
}

RuleText::RuleText(QString text) : m_text(std::move(text)) {}

const QString& RuleText::upper() {
    if (!m_upper)
        m_upper.emplace(UpperAscii(m_text));
    return *m_upper;
}

bool RuleText::matches(const UserRule& rule) {
    if (rule.condition < FilterRule::ContainsAnyCase || rule.condition > FilterRule::EndsWith)
        return false;
    const bool contains = rule.condition <= FilterRule::ContainsExactCase;
    // The text's characters and pair table let most rules pass it by without a search (a
    // search costs more than the table, even for a few rules on a long body): made for the
    // first rule that would search.
    if (contains && !m_pairs) {
        m_chars = AsciiSet::of(m_text);
        m_upperChars = m_chars.upperCased();
        m_pairs.emplace(upper());
    }
    if (m_pairs) {
        const bool exact = rule.condition == FilterRule::ContainsExactCase;
        if (!(exact ? m_chars : m_upperChars).covers(rule.contentChars))
            return false;
        if (contains && !m_pairs->mayContain(rule.upperContent))
            return false;
    }
    switch (rule.condition) {
    case FilterRule::ContainsAnyCase:
        return ContainsText(UpperCased{upper()}, UpperCased{rule.upperContent});
    case FilterRule::ContainsExactCase:
        return ContainsExact(m_text, rule.content);
    case FilterRule::StartsWith:
        return StartsWithText(m_text, UpperCased{rule.upperContent});
    default:
        return EndsWithText(m_text, UpperCased{rule.upperContent});
    }
}

std::vector<int> MatchingUserRules(const UserRuleSet& rules, int field, const QString& text) {
    std::vector<int> hits;
    std::optional<RuleText> value;
    for (size_t i = 0; i < rules.size(); ++i) {
        if (rules[i].field != field)
            continue;
        if (!value)
            value.emplace(text);
        if (value->matches(rules[i]))
            hits.push_back(int(i));
    }
    return hits;
}
