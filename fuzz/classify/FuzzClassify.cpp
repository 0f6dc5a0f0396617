// Arbitrary bytes read into the inbox as a check would, with every switch on, both black lists,
// favourites and a rule of every field and condition, attachments written to a temporary folder.
#include "Classifier.h"
#include "MainState.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

void AddRule(MainState& state, int field, int condition, const QString& content) {
    ExtGridData& g = state.AdvFiltros;
    // The rule goes into the grid's current last row, and the grid then grows by one row, so each
    // call fills a new row.
    const int row = g.RowCount() - 1;
    g.SetCells(FilterRule::Content, row, content);
    g.SetCells(FilterRule::Active, row, QStringLiteral("T"));
    g.SetCellAsInteger(FilterRule::FieldIndex, row, field);
    g.SetCellAsInteger(FilterRule::ConditionIndex, row, condition);
    g.SetRowCount(row + 2);
}

struct Setting {
    QTemporaryDir dir;
    MainState state;
    Classifier classifier{state, dir.path() + QStringLiteral("/Attachs")};

    Setting() {
        state.Switches = AllSystemSwitches(true);
        state.MyList.assign({QStringLiteral("a@b.c")});
        state.NationalList.assign({QStringLiteral("x@y.z")});
        state.Favourites.assign({QStringLiteral("E= f@b.c"), QStringLiteral("A= hello")});
        // Fields 0 to 6 crossed with conditions 0 to 7 give 56 rules, each with the content "a".
        for (int field = 0; field <= 6; ++field)
            for (int condition = 0; condition <= 7; ++condition)
                AddRule(state, field, condition, QStringLiteral("a"));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built on the first input and reused by every later one, so resetForCheck runs first on each
    // input.
    static Setting setting;
    MainState& state = setting.state;
    state.resetForCheck();
    const QByteArrayView raw(reinterpret_cast<const char*>(data), qsizetype(size));
    InboxAccount account{QStringLiteral("acct"), QStringLiteral("u"),      QStringLiteral("p"),
                         QStringLiteral("pop"),  QStringLiteral("me@b.c"), QStringLiteral("N")};
    // An even size passes the whole message. An odd size passes only HeaderPartOf(raw), and whole
    // tells the call which of the two it got.
    const bool whole = size % 2 == 0;
    const int row = AddMessageToInbox(state, setting.classifier, whole ? raw : HeaderPartOf(raw),
                                      qint64(size) * 97, 1, account, whole);
    setting.classifier.ApplyBodyRules(row, row);
    // Removes the attachments this input wrote, so the folder does not grow from one run to the
    // next.
    QDir(setting.dir.path() + QStringLiteral("/Attachs")).removeRecursively();
    return 0;
}
