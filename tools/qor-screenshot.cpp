// Takes the picture of Qor that the README shows: the main window on a data folder, after
// "Ler mensagens" has checked its accounts, with the first ticked message chosen so that its
// reasons show. scripts/screenshot runs it on the demo's folder and mail server.
//
//   qor-screenshot OUT.png APPDIR
#include "AppPaths.h"
#include "ExtStringGrid.h"
#include "MailCheck.h"
#include "QorApplication.h"
#include "StoredWords.h"
#include "UQor50.h"

#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QTextStream>
#include <QTimer>

namespace {

int Fail(const QString& what) {
    QTextStream(stderr) << "qor-screenshot: " << what << '\n';
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QorApplication app(argc, argv);
    QorApplication::setIdentity();
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 2)
        return Fail(QStringLiteral("usage: qor-screenshot OUT.png APPDIR"));
    AppPaths::SetAppDir(args[1]);
    QString error;
    if (!AppPaths::MakeConfDir(&error))
        return Fail(error);
    const QString out = args[0];

    TFmain window;
    window.resize(1180, 640);
    window.show();
    int status = 1;
    // The reasons of the chosen message: its header window, laid over the main window's lower
    // right corner.
    const auto takePicture = [&] {
        QWidget* reasons = QApplication::activeModalWidget();
        QPixmap picture = window.grab();
        if (reasons) {
            const QPixmap inset = reasons->grab().scaled(picture.size() * 0.62, Qt::KeepAspectRatio,
                                                         Qt::SmoothTransformation);
            QPainter painter(&picture);
            const QPoint at(picture.width() - inset.width() - 16,
                            picture.height() - inset.height() - 40);
            painter.fillRect(QRect(at - QPoint(2, 2), inset.size() + QSize(4, 4)), Qt::darkGray);
            painter.drawPixmap(at, inset);
            reasons->close();
        }
        if (picture.save(out))
            status = 0;
        else
            Fail(QStringLiteral("cannot write ") + out);
        app.quit();
    };
    QObject::connect(&window.check(), &MailCheck::checkFinished, &window, [&] {
        // The first ticked message becomes the current one, as a user's click makes it.
        const ExtGridData& inbox = window.state().Adv;
        for (int row = 1; row < inbox.RowCount(); ++row) {
            if (inbox.Cells(MessageRow::Tick, row) == QStringView(StoredWord::Ticked)) {
                window.Adv->SelectCell(MessageRow::Sender, row);
                window.state().CurrentMessageRow = row;
                break;
            }
        }
        // Painted once more after the last updates of the check, with the reasons open.
        QTimer::singleShot(800, &window, takePicture);
        QTimer::singleShot(300, &window, [&] { window.N5->trigger(); });
    });
    QTimer::singleShot(120000, &window, [&] {
        Fail(QStringLiteral("the check did not end within two minutes"));
        app.quit();
    });
    window.Bpegar->trigger();
    app.exec();
    return status;
}
