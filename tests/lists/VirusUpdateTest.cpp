// The virus-filter update merged into the rule grid: the user's rules are never written over,
// whatever empty row the grid holds; lines end at CR LF, CR or LF; and an update past its
// bounds changes nothing.
#include "AppPaths.h"
#include "FilterRules.h"
#include "MainState.h"
#include "RuleEditing.h"
#include "VirusFilterUpdate.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

class VirusUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(dir.filePath(QStringLiteral("Conf")));
    }
    QTemporaryDir dir;
    AppPaths::ScopedAppDir scope{dir.path()};
};

RuleValues SubjectRule(const QString& content) {
    return {QStringLiteral("Assunto"), QStringLiteral("Igual a"), content, 0, 0};
}

// The contents of the rule rows, an empty row as "".
QStringList Contents(const ExtGridData& rules) {
    QStringList out;
    for (int row = 1; row < rules.RowCount(); ++row)
        out << rules.Cells(FilterRule::Content, row);
    return out;
}

// An update of n lines, each a new virus file name.
QString UpdateOf(int n) {
    QString text;
    for (int i = 0; i < n; ++i)
        text += QStringLiteral("X;virus%1.exe\r\n").arg(i);
    return text;
}

// Every way a rule grid comes to hold an empty row; the user's rules are there before the
// update and after it, and the empty row takes the first virus rule.
TEST_F(VirusUpdate, TheUsersRulesSurviveEveryEmptyRow) {
    struct Case {
        const char* name;
        std::function<void(MainState&)> make;
        QStringList rulesBefore;
        QStringList after;
    };
    const Case cases[] = {
        {"at rest", [](MainState&) {}, {}, {"phrase", "virus.exe"}},
        {"after the last rule was removed",
         [](MainState& s) {
             InsertFilterRow(s, SubjectRule("gone"));
             DeleteFilterRow(s, 1);
         },
         {},
         {"phrase", "virus.exe"}},
        // The menu appends after the empty row of a grid at rest.
        {"after the subject action",
         [](MainState& s) { ASSERT_TRUE(AddSubjectRule(s, QStringLiteral("!!!"))); },
         {"!!!"},
         {"phrase", "!!!", "virus.exe"}},
        {"after a load of a file holding one",
         [](MainState& s) {
             InsertFilterRow(s, SubjectRule("first"));
             InsertFilterRow(s, SubjectRule("middle"));
             InsertFilterRow(s, SubjectRule("last"));
             DeleteFilterRow(s, 2);
             s.AdvFiltros.InsertRows(2, 1);
             ASSERT_TRUE(SaveFilters(s).ok);
             MainState::resetGrid(s.AdvFiltros);
             ASSERT_TRUE(LoadFilters(s));
             ASSERT_EQ(Contents(s.AdvFiltros), QStringList({"first", "", "last"}));
         },
         {"first", "last"},
         {"first", "phrase", "last", "virus.exe"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainState state;
        c.make(state);
        ExtGridData& rules = state.AdvFiltros;
        for (const QString& rule : c.rulesBefore)
            ASSERT_TRUE(Contents(rules).contains(rule));
        const VirusUpdateMerge merge =
            MergeVirusFilterUpdate(rules, u"A;phrase\r\nX;virus.exe\r\n", Language::Portuguese);
        EXPECT_EQ(merge.result, VirusUpdateMerge::Result::Merged);
        EXPECT_EQ(merge.added, 2);
        EXPECT_EQ(Contents(rules), c.after);
        // Each virus rule is whole, and the grid keeps its seven columns.
        const int virus = int(Contents(rules).indexOf(QStringLiteral("virus.exe"))) + 1;
        EXPECT_EQ(rules.RowTexts(virus).mid(1),
                  QStringList({"Anexo", QString::fromUtf8("Arquivo com Vírus igual a"), "virus.exe",
                               "T", "4", "5"}));
        EXPECT_EQ(rules.RealColCount(), int(FilterRule::Count));
    }
}

// Lines end as the transport's body lines do: a lone CR ends one as CR LF and LF do, so no rule
// holds a line break.
TEST_F(VirusUpdate, LinesEndAtCrLfCrAndLf) {
    MainState state;
    const VirusUpdateMerge merge = MergeVirusFilterUpdate(
        state.AdvFiltros, u"A;one\rA;two\r\nX;three.exe\n\rA;four\x01!\r\rX;five.exe",
        Language::English);
    EXPECT_EQ(merge.added, 5);
    EXPECT_EQ(Contents(state.AdvFiltros),
              QStringList({"one", "two", "three.exe", "four!", "five.exe"}));
    EXPECT_EQ(state.AdvFiltros.Cells(FilterRule::ConditionWord, 1),
              QStringLiteral("Virus header equal to"));
}

// The bounds: what one update may bring and what the grid may hold after it. Past either,
// nothing changes; rules already present count for neither.
TEST_F(VirusUpdate, AnUpdatePastItsBoundsChangesNothing) {
    {
        MainState state;
        const VirusUpdateMerge merge = MergeVirusFilterUpdate(
            state.AdvFiltros, UpdateOf(kMaxVirusUpdateRules + 1), Language::Portuguese);
        EXPECT_EQ(merge.result, VirusUpdateMerge::Result::TooManyNew);
        EXPECT_EQ(merge.added, 0);
        EXPECT_EQ(Contents(state.AdvFiltros), QStringList({""}));
        EXPECT_EQ(VirusUpdateRefusedText(merge, Language::Portuguese),
                  QString::fromUtf8("A atualização do filtro foi recusada: ela incluiria mais de "
                                    "1000 filtros novos. Nenhum filtro foi alterado."));
        EXPECT_EQ(VirusUpdateRefusedText(merge, Language::English),
                  QStringLiteral("The filter update was refused: it would add more than 1000 "
                                 "new filters. No filter was changed."));
    }
    {
        // At the bound, with one line the grid already holds.
        MainState state;
        InsertFilterRow(state, SubjectRule(QStringLiteral("VIRUS0.EXE")));
        const VirusUpdateMerge merge = MergeVirusFilterUpdate(
            state.AdvFiltros, UpdateOf(kMaxVirusUpdateRules + 1), Language::Portuguese);
        EXPECT_EQ(merge.result, VirusUpdateMerge::Result::Merged);
        EXPECT_EQ(merge.added, kMaxVirusUpdateRules);
        EXPECT_EQ(state.AdvFiltros.RowCount(), kMaxVirusUpdateRules + 2);
        EXPECT_TRUE(VirusUpdateRefusedText(merge, Language::Portuguese).isEmpty());
    }
    {
        // A grid near its bound takes a small update only while it fits.
        MainState state;
        ExtGridData& rules = state.AdvFiltros;
        ASSERT_EQ(
            MergeVirusFilterUpdate(rules, UpdateOf(kMaxVirusUpdateRules), Language::Portuguese)
                .added,
            kMaxVirusUpdateRules);
        QString more;
        for (int i = 0; i < kMaxFilterRules - kMaxVirusUpdateRules - 1; ++i)
            more += QStringLiteral("A;phrase %1\n").arg(i);
        ASSERT_EQ(MergeVirusFilterUpdate(rules, more, Language::Portuguese).added,
                  kMaxFilterRules - kMaxVirusUpdateRules - 1);
        const QStringList before = Contents(rules);
        const VirusUpdateMerge full =
            MergeVirusFilterUpdate(rules, u"A;one\nA;two\n", Language::Portuguese);
        EXPECT_EQ(full.result, VirusUpdateMerge::Result::GridFull);
        EXPECT_EQ(Contents(rules), before);
        EXPECT_EQ(VirusUpdateRefusedText(full, Language::English),
                  QStringLiteral("The filter update was refused: the filter table would hold "
                                 "more than 2000 filters. No filter was changed."));
        EXPECT_EQ(MergeVirusFilterUpdate(rules, u"A;one\nA;ONE\n", Language::Portuguese).added, 1);
        EXPECT_EQ(rules.RowCount(), kMaxFilterRules + 1);
    }
}

} // namespace
