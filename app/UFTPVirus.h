// The virus-filter update: downloads the update file from the update server into
// "Attachs/listavirus.txt", merges its lines into the rule grid as virus rules and saves the
// rules. The download runs on a worker thread; nothing is merged unless it arrived whole.
#pragma once

#include "FtpTransfer.h"

#include <QDialog>
#include <functional>

class MainState;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;

class TFFTPVirus : public QDialog {
    Q_OBJECT
public:
    // rulesChanged runs after rules were added, so that the rule page shows them.
    TFFTPVirus(MainState& state, const QString& appDir, std::function<void()> rulesChanged,
               QWidget* parent = nullptr);
    ~TFFTPVirus() override;

    void FormShow();
    void Button1Click(); // download and merge
    void Button2Click(); // cancel

    bool transferring() const { return m_transfer.isRunning(); }
    QString statusText() const;

    QProgressBar* PB = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    // The status bar's one panel: it wraps, so that a failure is read whole.
    QLabel* StatusPanel = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

protected:
    void done(int result) override;

private:
    void buildWindow();
    void SimpleFTP1Work(qint64 done, qint64 total);
    void SimpleFTP1Finished(FtpTransfer::Outcome outcome, const FtpFailure& failure);
    void setStatus(const QString& text);
    // Shows a failure in the status and in a box, whole, and lets the user try again.
    void showFailure(const QString& text);

    MainState& m_state;
    QString m_appDir;
    std::function<void()> m_rulesChanged;
    FtpTransfer m_transfer;
};

// Opens the window modally through the prompter and frees it.
void ShowVirusFilterUpdate(MainState& state, const QString& appDir,
                           const std::function<void()>& rulesChanged, QWidget* parent);
