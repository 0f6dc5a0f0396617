// The help window: every page the program opens exists in both languages and links only to
// pages that exist; only local pages of the Help folder are shown, web links go out on click.
#include "AppPaths.h"
#include "DesktopOpener.h"
#include "GuiTestMain.h"
#include "UHelp.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <vector>

namespace {

// QOR_SOURCE_DIR names the source tree. If it is unset, qEnvironmentVariable gives an empty string
// and the path becomes "/data".
QString ShippedDataDir() {
    return qEnvironmentVariable("QOR_SOURCE_DIR") + QStringLiteral("/data");
}

// Returns an empty string when the file cannot be opened, so a missing page fails the later
// "<title>" check.
QString ReadText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Makes the parent folders first, since the temporary folder starts empty. A failed open marks the
// test failed and returns from this helper only.
void WriteText(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Records the addresses handed to the outside instead of opening them.
struct RecordingOpener {
    std::vector<QUrl> opened;
    // For the object's lifetime, every outgoing address is recorded and reported as opened. The
    // lambda keeps this, so the object must stay where it was built, as the local in the test
    // does.
    RecordingOpener() {
        DesktopOpener::SetOpener([this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
    }
    ~RecordingOpener() { DesktopOpener::SetOpener({}); }
};

} // namespace

class HelpWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every topic the window knows must have a page with a <title> in both languages. The pt and
    // en folders must also hold the same file names.
    void everyTopicHasAPageInBothLanguages() {
        AppPaths::ScopedAppDir appDir(ShippedDataDir());
        for (const Language language : {Language::Portuguese, Language::English}) {
            for (const QString& topic : TFHelp::topics()) {
                const QString path = TFHelp::pagePath(topic, language);
                QVERIFY2(QFile::exists(path), qPrintable(path));
                QVERIFY2(ReadText(path).contains(QStringLiteral("<title>")), qPrintable(path));
            }
        }
        const QDir pt(AppPaths::HelpDir() + QStringLiteral("pt"));
        const QDir en(AppPaths::HelpDir() + QStringLiteral("en"));
        // entryList sorts by name by default, so the two lists compare item by item.
        QCOMPARE(pt.entryList(QDir::Files), en.entryList(QDir::Files));
    }

    void everyLocalLinkOfThePagesLeadsToAPage() {
        AppPaths::ScopedAppDir appDir(ShippedDataDir());
        static const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
        for (const QString& language : {QStringLiteral("pt"), QStringLiteral("en")}) {
            const QDir folder(AppPaths::HelpDir() + language);
            for (const QString& page : folder.entryList({QStringLiteral("*.html")})) {
                const QString text = ReadText(folder.filePath(page));
                for (const auto& match : href.globalMatch(text)) {
                    const QString target = match.captured(1);
                    if (target.startsWith(u"https://") || target.startsWith(u'#'))
                        continue;
                    QVERIFY2(QFile::exists(folder.filePath(target)),
                             qPrintable(language + QStringLiteral("/") + page +
                                        QStringLiteral(" -> ") + target));
                }
            }
        }
    }

    void aTopicOpensInTheLanguageGiven() {
        AppPaths::ScopedAppDir appDir(ShippedDataDir());
        TFHelp portuguese(Language::Portuguese);
        QVERIFY(portuguese.openTopic(QString::fromLatin1(HelpTopic::Statistics)));
        QCOMPARE(portuguese.Browser->documentTitle(), QStringLiteral("Estatísticas"));
        TFHelp english(Language::English);
        QVERIFY(english.openTopic(QString::fromLatin1(HelpTopic::Statistics)));
        QCOMPARE(english.Browser->documentTitle(), QStringLiteral("Statistics"));
        // BIndex leads to the index page, whose title is "Qor Help".
        english.BIndex->click();
        QCOMPARE(english.Browser->documentTitle(), QStringLiteral("Qor Help"));
    }

    // Rows are an empty name, a path that climbs out, a subfolder path, a name in capitals and a
    // topic with no page.
    void onlyPlainTopicNamesArePages_data() {
        QTest::addColumn<QString>("topic");
        QTest::newRow("empty") << "";
        QTest::newRow("parent") << "../Conf/domain";
        QTest::newRow("slash") << "pt/index";
        QTest::newRow("capitals") << "INDEX";
        QTest::newRow("missing") << "nada";
    }

    void onlyPlainTopicNamesArePages() {
        QFETCH(QString, topic);
        AppPaths::ScopedAppDir appDir(ShippedDataDir());
        TFHelp window(Language::Portuguese);
        // Each name is refused, and the browser shows the Portuguese not-found text instead of a
        // page.
        QVERIFY(!window.openTopic(topic));
        QVERIFY(window.Browser->toPlainText().contains(QStringLiteral("não foi encontrada")));
    }

    void linkClicksStayInsideTheHelpOrGoOutOnlyToTheWeb() {
        QTemporaryDir dir;
        AppPaths::ScopedAppDir appDir(dir.path());
        WriteText(dir.filePath(QStringLiteral("Help/en/index.html")),
                  "<html><head><title>Start</title></head><body>x</body></html>");
        WriteText(dir.filePath(QStringLiteral("Help/en/contas.html")),
                  "<html><head><title>Accounts</title></head><body>y</body></html>");
        WriteText(dir.filePath(QStringLiteral("Conf/secret.html")),
                  "<html><head><title>Secret</title></head></html>");
        RecordingOpener opener;
        TFHelp window(Language::English);
        QVERIFY(window.openTopic(QStringLiteral("index")));

        // Followed: a page beside this one.
        Q_EMIT window.Browser->anchorClicked(QUrl(QStringLiteral("contas.html")));
        QCOMPARE(window.Browser->documentTitle(), QStringLiteral("Accounts"));

        // Ignored: files outside the Help folder and every other kind of address.
        for (const char* link :
             {"../../Conf/secret.html", "file:///etc/passwd", "ftp://h/x", "javascript:alert(1)",
              "mailto:a@b.example", "data:text/html,x", "http://"}) {
            Q_EMIT window.Browser->anchorClicked(QUrl(QString::fromLatin1(link)));
            QCOMPARE(window.Browser->documentTitle(), QStringLiteral("Accounts"));
        }
        QVERIFY(opener.opened.empty());

        // Web addresses go out, and the page stays.
        Q_EMIT window.Browser->anchorClicked(QUrl(QStringLiteral("https://example.org/qor")));
        Q_EMIT window.Browser->anchorClicked(QUrl(QStringLiteral("HTTP://example.org/")));
        // Both web addresses reach the opener, the capitalised HTTP scheme included, and the shown
        // page does not change.
        QCOMPARE(opener.opened.size(), size_t(2));
        QCOMPARE(opener.opened[0], QUrl(QStringLiteral("https://example.org/qor")));
        QCOMPARE(window.Browser->documentTitle(), QStringLiteral("Accounts"));
    }

    // loadResource must return only files inside the page's Help folder.
    void theBrowserLoadsNothingFromOutsideTheHelpFolder() {
        QTemporaryDir dir;
        AppPaths::ScopedAppDir appDir(dir.path());
        WriteText(dir.filePath(QStringLiteral("Help/pt/index.html")), "<p>ok</p>");
        WriteText(dir.filePath(QStringLiteral("Help/pt/logo.png")), "PNG");
        WriteText(dir.filePath(QStringLiteral("Conf/Sistema.ini")), "[Sistema]");
        // link.png lies inside Help/pt but points at Conf/Sistema.ini. It must still be refused,
        // as the climbing path and the web address are, each giving a null variant.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("Conf/Sistema.ini")),
                            dir.filePath(QStringLiteral("Help/pt/link.png"))));
        TFHelp window(Language::Portuguese);
        QVERIFY(window.openTopic(QStringLiteral("index")));
        const auto load = [&](const char* name) {
            return window.Browser->loadResource(QTextDocument::ImageResource,
                                                QUrl(QString::fromLatin1(name)));
        };
        QCOMPARE(load("logo.png").toByteArray(), QByteArray("PNG"));
        QVERIFY(load("../../Conf/Sistema.ini").isNull());
        QVERIFY(load("link.png").isNull());
        QVERIFY(load("http://example.org/tracker.png").isNull());
    }
};

QOR_GUI_TEST_MAIN(HelpWindowTest)
#include "HelpWindowTest.moc"
