// A main state with its rules, lists and switches, a private Attachs folder, and the reading of
// one fixture message into the inbox, as a check does.
#pragma once

#include "Classifier.h"
#include "MainState.h"
#include "Reasons.h"
#include "RuleWords.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// The folder comes from the QOR_CLASSIFY_FIXTURES string literal, pasted before "/" at compile
// time, so a name such as "a.eml" becomes that folder followed by "/a.eml".
inline QString FixturePath(const QString& name) {
    return QStringLiteral(QOR_CLASSIFY_FIXTURES "/") + name;
}

// A file that will not open counts as a failed expectation that names it, but the test goes on,
// and readAll then returns an empty array.
inline QByteArray ReadFixture(const QString& name) {
    QFile f(FixturePath(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

// One reason as the user sees it.
struct SeenReason {
    QString text;
    QString filter;
    int image = 0;
    bool operator==(const SeenReason&) const = default;
};

// GoogleTest finds this overload through argument-dependent lookup and uses it to print a
// SeenReason in failure messages, as text, filter and image separated by bars.
inline void PrintTo(const SeenReason& r, std::ostream* os) {
    *os << "{" << r.text.toStdString() << " | " << r.filter.toStdString() << " | " << r.image
        << "}";
}

// Collects, in grid order, the reason rows whose message index cell equals index. It starts at row
// 1 and skips rows whose index cell is empty, so a blank row never matches index 0.
inline std::vector<SeenReason> ReasonsOf(const MainState& state, int index) {
    std::vector<SeenReason> out;
    const ExtGridData& g = state.AdvMotivos;
    for (int row = 1; row < g.RowCount(); ++row) {
        if (g.CellIsEmpty(ReasonRow::MessageIndex, row) ||
            g.CellAsInteger(ReasonRow::MessageIndex, row) != index)
            continue;
        out.push_back({g.Cells(ReasonRow::Text, row), g.Cells(ReasonRow::Filter, row),
                       g.CellAsInteger(ReasonRow::Image, row)});
    }
    return out;
}

// Files under a folder, as paths relative to it, sorted.
inline QStringList FilesUnder(const QString& dir) {
    QStringList out;
    // QDir::Files lists only files, so folders never appear themselves, while Subdirectories still
    // descends into them.
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out.append(QDir(dir).relativeFilePath(it.next()));
    // Sorting makes the result independent of the order in which the file system returns entries.
    out.sort();
    return out;
}

// Each test gets a fresh MainState, a temporary folder holding an Attachs subfolder, and a
// Classifier built on both. All of it is removed when the fixture is destroyed.
class ClassifyFixture : public ::testing::Test {
protected:
    // Attachs must exist before the Classifier is built on it, and resetForCheck then clears the
    // state the way a new check does.
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        attachs = tmp.path() + QStringLiteral("/Attachs");
        ASSERT_TRUE(QDir().mkpath(attachs));
        classifier = std::make_unique<Classifier>(state, attachs);
        state.resetForCheck();
    }

    // Fills the last rule row if its field index cell is empty, and otherwise adds a row. For
    // example, with 2 rows and row 1 already holding a rule, row becomes 2 and the grid grows to 3
    // rows. The field and condition words are taken in the language set when the rule is added.
    void addRule(int field, int condition, const QString& content, bool active = true) {
        ExtGridData& g = state.AdvFiltros;
        int row = g.RowCount() - 1;
        if (!g.CellIsEmpty(FilterRule::FieldIndex, row))
            g.SetRowCount(++row + 1);
        g.SetCells(FilterRule::FieldWord, row, FilterFieldWord(field, state.LanguageFlag));
        g.SetCells(FilterRule::ConditionWord, row,
                   FilterConditionWord(field, condition, state.LanguageFlag));
        g.SetCells(FilterRule::Content, row, content);
        g.SetCells(FilterRule::Active, row, active ? QStringLiteral("T") : QStringLiteral("F"));
        g.AddCheckBox(FilterRule::Active, row, false, true);
        g.SetCellAsInteger(FilterRule::FieldIndex, row, field);
        g.SetCellAsInteger(FilterRule::ConditionIndex, row, condition);
    }

    // The size defaults to the raw length. The message is placed at row RowCount() - 1, and the
    // row that AddMessageToInbox returns is passed back.
    int read(const QByteArray& raw, qint64 size = -1, bool whole = true) {
        InboxAccount account;
        account.name = QStringLiteral("Home");
        account.userName = QStringLiteral("me");
        account.pop3Server = QStringLiteral("pop.acct.example");
        account.address = QStringLiteral("me@acct.example");
        account.webMail = QStringLiteral("N");
        // A check that fetches only the header receives only the header.
        const QByteArrayView received = whole ? QByteArrayView(raw) : HeaderPartOf(raw);
        return AddMessageToInbox(state, *classifier, received, size < 0 ? raw.size() : size,
                                 state.Adv.RowCount() - 1, account, whole);
    }

    QString cell(int col, int row) const { return state.Adv.Cells(col, row); }

    // Members are destroyed in reverse order, so classifier goes before the state and folder it
    // was built with.
    QTemporaryDir tmp;
    QString attachs;
    MainState state;
    std::unique_ptr<Classifier> classifier;
};
