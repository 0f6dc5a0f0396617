// The user rules as a check runs them: the active rows of the rule grid read once into a set
// that is never changed afterwards, so the reading threads of a check can test a message's
// header and body against the same set the window's thread holds.
#pragma once

#include <QString>
#include <QStringView>

#include <memory>
#include <optional>
#include <vector>

// Which ASCII characters a text holds: a text cannot contain a content holding a character that
// the text lacks, which rules most user rules out on a short field without searching it.
struct AsciiSet {
    quint64 low = 0, high = 0;
    static AsciiSet of(QStringView text);
    // The set of the same text with a to z upper-cased (as UpperAscii does).
    AsciiSet upperCased() const {
        constexpr quint64 lowerLetters = ((quint64(1) << 26) - 1) << ('a' - 64);
        return {low, (high & ~lowerLetters) | ((high & lowerLetters) >> ('a' - 'A'))};
    }
    bool covers(const AsciiSet& part) const {
        return (part.low & ~low) == 0 && (part.high & ~high) == 0;
    }
};

// One active rule of the rule grid.
struct UserRule {
    int row = 0;
    int field = -1;
    int condition = -1;
    QString content;
    QString upperContent;
    AsciiSet contentChars; // of the content as the rule's test compares it
};
using UserRuleSet = std::vector<UserRule>;

// The character pairs of a long upper-cased text as a table: a content holding a pair the text
// lacks cannot occur in it, so most of the many rules on a header or body skip their search.
class PairFilter {
public:
    explicit PairFilter(QStringView upper);
    bool mayContain(QStringView upperNeedle) const;

private:
    std::vector<quint8> m_seen; // by pair key; empty for a short text (no filtering)
};

// A text the rules are tested on, with what lets most rules pass it by without a search: its
// characters, and its upper-cased form and pairs once rules need them.
class RuleText {
public:
    explicit RuleText(QString text);
    // Whether `rule` (a contains, starts-with or ends-with rule) holds for this text.
    bool matches(const UserRule& rule);

private:
    const QString& upper();

    QString m_text;
    AsciiSet m_chars, m_upperChars;
    std::optional<QString> m_upper;
    std::optional<PairFilter> m_pairs; // with the characters, made for the first search
};

// The positions in `rules` of the rules on `field` that hold for `text`, in ascending order.
std::vector<int> MatchingUserRules(const UserRuleSet& rules, int field, const QString& text);

// The user rules that a message's header and body meet, found on a reading thread of a check
// with the rule set the window held when it asked; the window uses them only while it still
// holds that same set.
struct MessageRuleHits {
    std::shared_ptr<const UserRuleSet> rules;
    std::vector<int> header, body;
    // The rules of the subject and sender fields, with the texts they were tried on: the window
    // uses them only when its row shows those very texts (the sender can come from elsewhere).
    QString subjectText, senderText;
    std::vector<int> subject, sender, senderDomain;
};
