// What the main window tests share: a program folder of their own, made at run time with the
// shipped pictures and domain table, and inbox rows as a check leaves them.
#pragma once

#include "Accounts.h"
#include "AppPaths.h"
#include "Classifier.h"
#include "GuiTestMain.h"
#include "MainState.h"
#include "ScriptedPrompter.h"
#include "UQor50.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QListWidget>
#include <QTemporaryDir>

// A temporary program folder holding the shipped data (imagens, Conf/domain.txt), made AppDir
// for the life of the object.
class ProgramFolder {
public:
    ProgramFolder() : m_appDir(m_dir.path()) {
        QDir().mkpath(path("Conf"));
        const QString shipped = qEnvironmentVariable("QOR_SOURCE_DIR") + "/data";
        AppPaths::SeedShippedData(shipped, m_dir.path());
    }

    QString path(const QString& relative) const { return m_dir.path() + '/' + relative; }

    void write(const QString& relative, const QByteArray& bytes) const {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile file(path(relative));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
    }

    QByteArray read(const QString& relative) const {
        QFile file(path(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dir;
    AppPaths::ScopedAppDir m_appDir;
};

// A test run in each language: the rows "portuguese" and "english", with the column "english"
// and, under `column`, the text the test expects in that language.
inline void AddLanguageRows(const char* column, const char* portuguese, const char* english) {
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>(column);
    QTest::newRow("portuguese") << false << portuguese;
    QTest::newRow("english") << true << english;
}

// Shows the window at the size the screenshot is taken at.
inline void ShowAtScreenshotSize(TFmain& window) {
    window.resize(1100, 560);
    window.show();
}

// Shows the window in the language of the test row, on one of its pages.
inline void ShowOnPage(TFmain& window, TFmain::Page page, bool english) {
    window.show();
    if (english)
        window.English1->trigger();
    window.Outlook1ItemClick(
        TFmain::pageCaption(page, english ? Language::English : Language::Portuguese));
}

inline QStringList ListItems(const QListView* list) {
    QStringList items;
    for (int i = 0; i < list->model()->rowCount(); ++i)
        items.append(list->model()->index(i, 0).data().toString());
    return items;
}

inline QStringList ListItems(const QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items.append(list->item(i)->text());
    return items;
}

// One message row as a check writes it: a clear tick, sender, subject, size, account, index.
inline void FillMessage(ExtGridData& grid, int row, const QString& sender, bool wholeRead) {
    if (grid.RowCount() <= row)
        grid.SetRowCount(row + 1);
    grid.AddCheckBox(MessageRow::Tick, row, false, true);
    grid.SetCells(MessageRow::Tick, row, QStringLiteral("F"));
    grid.SetCells(MessageRow::Sender, row, sender);
    grid.SetCells(MessageRow::Subject, row, QStringLiteral("Oferta %1").arg(row));
    grid.SetCells(MessageRow::SizeKb, row, QString::number(row * 3));
    grid.SetCells(MessageRow::Date, row, QStringLiteral("01/02/2024"));
    grid.SetCells(MessageRow::Recipients, row, QStringLiteral("ana@home.example"));
    grid.SetCells(MessageRow::AccountName, row, QStringLiteral("Casa"));
    grid.SetCellAsInteger(MessageRow::MessageNumber, row, row);
    grid.SetCellAsInteger(MessageRow::MessageIndex, row, row);
    grid.SetCells(MessageRow::WholeRead, row, wholeRead ? QStringLiteral("Lida") : QString());
}

// Fills inbox rows 1 .. count, as a finished check leaves them (no trailing empty row).
inline void AddMessages(MainState& state, int count) {
    state.Adv.SetRowCount(count + 1);
    for (int row = 1; row <= count; ++row)
        FillMessage(state.Adv, row, QStringLiteral("sender%1@mail.example").arg(row), row % 2);
}

// The window's one account, "Casa", chosen for the check: `userName` with the password "secret"
// on the POP3 server at host:port, its address userName@example.net.
inline void SetUpAccount(TFmain& window, const QString& userName, const QString& host,
                         quint16 port) {
    ExtGridData& accounts = window.state().AdvContas;
    AddAccountRow(accounts, Language::Portuguese);
    accounts.SetCells(AccountRow::Name, 1, QStringLiteral("Casa"));
    accounts.SetCells(AccountRow::UserName, 1, userName);
    accounts.SetCells(AccountRow::Pop3Server, 1, host + u':' + QString::number(port));
    accounts.SetCells(AccountRow::Address, 1, userName + QStringLiteral("@example.net"));
    accounts.SetCells(AccountRow::Selected, 1, QStringLiteral("T"));
    SetAccountPassword(accounts, 1, QStringLiteral("secret"), Language::Portuguese);
}

// Reads one message into the inbox through the classifier, as a check does; returns its row.
inline int ClassifyIntoInbox(TFmain& window, const QByteArray& raw, qint64 sizeBytes = -1) {
    MainState& state = window.state();
    InboxAccount account;
    account.name = QStringLiteral("Casa");
    account.userName = QStringLiteral("me");
    account.pop3Server = QStringLiteral("127.0.0.1");
    account.address = QStringLiteral("me@acct.example");
    account.webMail = QStringLiteral("N");
    return AddMessageToInbox(state, window.rules(), raw, sizeBytes < 0 ? raw.size() : sizeBytes,
                             state.Adv.RowCount() - 1, account, true);
}
