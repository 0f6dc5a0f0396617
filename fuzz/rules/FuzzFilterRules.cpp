// Arbitrary bytes as the rule file "Conf/QorFiltro.ini": after the grid-file layer, the load
// gives every row its active check box and keeps the hidden field and condition indices hidden;
// then every active rule, whatever its field, condition and text, is applied to a message.
#include "Classifier.h"
#include "FilterRules.h"
#include "FuzzCheck.h"
#include "MainState.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

using Fuzz::Check;

namespace {

constexpr char kMessage[] = "From: Ana <ana@example.com>\r\n"
                            "To: me@b.c\r\n"
                            "Subject: Oferta imperdivel\r\n"
                            "Content-Type: multipart/mixed; boundary=\"b\"\r\n"
                            "\r\n"
                            "--b\r\n"
                            "Content-Type: text/plain\r\n"
                            "\r\n"
                            "Compre agora, oferta valida hoje.\r\n"
                            "--b\r\n"
                            "Content-Type: application/octet-stream\r\n"
                            "Content-Disposition: attachment; filename=\"fatura.exe\"\r\n"
                            "\r\n"
                            "MZ\r\n"
                            "--b--\r\n";

struct Fixture {
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("QorFiltro.ini"));
    QString attachs = dir.filePath(QStringLiteral("Attachs"));
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fixture fixture;
    MainState state;
    Classifier classifier(state, fixture.attachs);
    Fuzz::WriteFile(fixture.file,
                    QByteArrayView(reinterpret_cast<const char*>(data), qint64(size)));
    LoadFilters(state, fixture.file);

    ExtGridData& rules = state.AdvFiltros;
    Check(rules.RealColCount() >= FilterRule::Count);
    Check(!rules.IsColumnVisible(FilterRule::FieldIndex) &&
          !rules.IsColumnVisible(FilterRule::ConditionIndex));
    for (int row = 1; row < rules.RowCount(); ++row) {
        const QString active = rules.Cells(FilterRule::Active, row);
        Check(active == u"T" || active == u"F");
        const TCellGraphic* box = rules.Objects(FilterRule::Active, row);
        Check(box && box->Kind == ctDataCheckBox);
    }
    if (int64_t(rules.RowCount()) * rules.RealColCount() > 100000)
        return 0; // a large grid only costs time in the rules below

    state.resetForCheck();
    InboxAccount account{QStringLiteral("acct"), QStringLiteral("u"),      QStringLiteral("p"),
                         QStringLiteral("pop"),  QStringLiteral("me@b.c"), QStringLiteral("N")};
    const int row = AddMessageToInbox(state, classifier, QByteArrayView(kMessage),
                                      qint64(sizeof kMessage), 1, account, true);
    classifier.ApplyBodyRules(row, row);
    QDir(fixture.attachs).removeRecursively();
    return 0;
}
