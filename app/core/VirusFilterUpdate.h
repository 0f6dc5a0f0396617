// The virus-filter update: the lines of "Attachs/listavirus.txt" ("A" and a separator, then a
// subject phrase; "X" and a separator, then a file name) become virus rules of the rule grid,
// each once, and the rule file is written back.
//
// The file comes over FTP, in clear text unless the server offers TLS, so anyone on the way can
// write it: what one update may add is bounded, and so is the rule grid it leaves (every rule
// costs every message of every check). An update past either bound changes nothing.
#pragma once

#include "Language.h"

#include <QString>
#include <QStringView>

class ExtGridData;

// The local copy of the update, under AppDir.
inline constexpr char16_t kVirusUpdateFile[] = u"attachs\\listavirus.txt";

// New rules one update may bring.
inline constexpr int kMaxVirusUpdateRules = 1000;
// Rules the rule grid may hold once an update is merged.
inline constexpr int kMaxFilterRules = 2000;

struct VirusUpdateMerge {
    enum class Result {
        Merged,     // `added` rules were added (perhaps none)
        TooManyNew, // the update brings more than kMaxVirusUpdateRules new rules
        GridFull,   // the grid would hold more than kMaxFilterRules rules
    };
    Result result = Result::Merged;
    int added = 0;
};

// `MergeVirusFilterUpdate`: the text is the whole update file; its lines end with CR LF, CR or
// LF. Adds a ticked virus rule for each "A" or "X" line whose value (control characters
// dropped) is not blank and not already the content (column 3) of a rule, letter case ignored;
// the words of the new rows are those of the language. New rules first fill the rows that hold
// no rule at all (field, condition, content and both indices empty), then are appended. All or
// nothing: past a bound, or when the grid refuses to grow, the grid is left as it was.
VirusUpdateMerge MergeVirusFilterUpdate(ExtGridData& rules, QStringView text, Language language);

// What the user is told when an update was refused; empty when it was merged.
QString VirusUpdateRefusedText(const VirusUpdateMerge& merge, Language language);

// Writes the rule grid to its file atomically, its hidden index columns included.
bool SaveFilterRules(ExtGridData& rules, const QString& path, QString* error = nullptr);
