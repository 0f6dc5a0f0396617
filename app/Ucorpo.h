// The body viewer: sender, date, recipients, subject and saved parts of the inbox message
// CurrentMessageRow, the reasons the rules gave, and the message itself. What it shows came from
// the sender: nothing remote is ever fetched, links open only after the user has seen their
// full address, and attachments open only when no rule blocked them, never as programs.
#pragma once

#include <QDialog>
#include <QTextBrowser>

#include <functional>

class MainState;
class QLabel;
class QPlainTextEdit;
class QUrl;
class TExtStringGrid;
class ImageList;

// A browser that answers resources only from one message's folder under Attachs.
class MessageBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit MessageBrowser(QWidget* parent = nullptr);
    // The folder of the message shown ("<Attachs>/<index>") and its index.
    void setMessageFolder(const QString& attachsDir, int index);
    QVariant loadResource(int type, const QUrl& name) override;
    // Resources asked for that were not answered (for the curious user and the tests).
    int refusedResources() const { return m_refused; }

private:
    QString m_attachsDir;
    int m_index = -1;
    int m_refused = 0;
};

class TFcorpo : public QDialog {
    Q_OBJECT
public:
    TFcorpo(MainState& state, ImageList* images, QWidget* parent = nullptr);

    QLabel* RxGradientCaption1 = nullptr;
    // Sender, date, recipients, subject and, in its last row, the saved parts in the grid's
    // combo-list editor.
    TExtStringGrid* AdvCorpo = nullptr;
    QPlainTextEdit* Rcorpo = nullptr;
    TExtStringGrid* AdvCorpoM = nullptr;
    MessageBrowser* WebBrowser1 = nullptr;

    // `AdvCorpoComboChange`: the user chose a saved part in the attachment row; it opens when
    // that is safe and the user agrees.
    void AdvCorpoComboChange(const QString& relativePath);
    // A link clicked in the message.
    void linkClicked(const QUrl& url);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void showFirstPart(const QString& relativePath);

    MainState& m_state;
    int m_index = 0;
    bool m_filled = false;
};
