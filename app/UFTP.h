// The black-list exchange: uploads the user's black list to the update server, where the lists
// of all users are merged into the general list, or downloads that general list into
// "Conf/Lista.txt". The transfer runs on a worker thread; the window shows its progress and
// can be cancelled.
#pragma once

#include "FtpTransfer.h"

#include <QDialog>
#include <functional>

class MainState;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

class TFFTP : public QDialog {
    Q_OBJECT
public:
    // Uploads when FtpUploadMode is set, else downloads. generalListReplaced runs after a
    // download replaced the general list, so that the program uses it at once.
    TFFTP(MainState& state, const QString& appDir, std::function<void()> generalListReplaced,
          QWidget* parent = nullptr);
    ~TFFTP() override;

    void FormShow();
    void Button3Click(); // start
    void Button1Click(); // cancel
    void Button2Click(); // Ok
    void Button4Click(); // help

    bool transferring() const { return m_transfer.isRunning(); }

    QLabel* Label1 = nullptr; // status
    QProgressBar* ProgressBar1 = nullptr;
    QGroupBox* GroupBox1 = nullptr; // file size
    QLineEdit* Edit1 = nullptr;
    QGroupBox* GroupBox2 = nullptr; // bytes moved
    QLineEdit* Edit2 = nullptr;
    QLabel* Label2 = nullptr; // instructions
    QPushButton* Button3 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button4 = nullptr;

protected:
    void done(int result) override;

private:
    void buildWindow();
    bool uploading() const;
    void NMFTP1Connect();
    void NMFTP1Progress(qint64 done, qint64 total);
    void NMFTP1Finished(FtpTransfer::Outcome outcome, const FtpFailure& failure);

    MainState& m_state;
    QString m_appDir;
    std::function<void()> m_generalListReplaced;
    FtpTransfer m_transfer;
};

// Opens the window modally through the prompter and frees it; clears both modes after.
void ShowListExchange(MainState& state, const QString& appDir,
                      const std::function<void()>& generalListReplaced, QWidget* parent);
