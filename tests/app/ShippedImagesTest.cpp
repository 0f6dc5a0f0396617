// The animations the main window loads from imagens: each name of both languages is shipped
// and is an animated GIF that QMovie can play.
#include "AppPaths.h"
#include "GuiTestMain.h"

#include <QFile>
#include <QMovie>

class ShippedImagesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One row per file, named after the file so a failure names it: the eleven Portuguese names,
    // then the ten English ones, 21 rows in all.
    void everyAnimationIsShippedAndPlays_data() {
        QTest::addColumn<QString>("name");
        for (const char* name :
             {"conectando.gif",       "lendomens.gif",          "excluindo.gif",
              "lendocabecalho.gif",   "FCaixadeEntrada.gif",    "Fcontasdocorreio.gif",
              "FFiltros.gif",         "FMensagensapagadas.gif", "FListaNegra.gif",
              "Fvirus.gif",           "Favoritos.gif",          "connecting.gif",
              "readingbody.gif",      "deletingmessages.gif",   "readingheader.gif",
              "Finbox.gif",           "Fmailaccounting.gif",    "FFilters.gif",
              "Fdeletedmessages.gif", "FBlacklist.gif",         "FFavorite.gif"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void everyAnimationIsShippedAndPlays() {
        QFETCH(QString, name);
        AppPaths::ScopedAppDir appDir(qEnvironmentVariable("QOR_SOURCE_DIR") +
                                      QStringLiteral("/data"));
        // The name is joined with a backslash, as the program stores it, and the check below needs
        // a file at whatever path DataPath returns for it.
        const QString path = AppPaths::DataPath(QStringLiteral("imagens\\") + name);
        QVERIFY2(QFile::exists(path), qPrintable(path));
        QMovie movie(path);
        QVERIFY(movie.isValid());
        // A single frame would load but would not animate, so two frames is the least that passes.
        QVERIFY(movie.frameCount() >= 2);
        QVERIFY(movie.jumpToFrame(0));
        // Decoding frame 0 shows that the file's image data reads, not only its header.
        QVERIFY(!movie.currentImage().isNull());
    }
};

QOR_GUI_TEST_MAIN(ShippedImagesTest)
#include "ShippedImagesTest.moc"
