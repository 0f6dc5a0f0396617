// The log maintenance window: removes every record of the filter log, or those of a range of
// days, and converts the log to an HTML page or a spreadsheet workbook under Conf. Opened from
// the statistics window; a removal changes the main window's log and its file at once (the file
// is replaced whole, or kept as it was when it cannot be written).
#pragma once

#include "Language.h"

#include <QDate>
#include <QDialog>

class QDateEdit;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class FilterLog;
class TFEstati;
class TFmain;

// The export files, as the program names them.
inline constexpr char16_t kLogHtmlFile[] = u"Conf\\ZereZozivo.htm";
inline constexpr char16_t kLogWorkbookFile[] = u"Conf\\ZereZozivo.xlsx";

class TFConfLog : public QDialog {
    Q_OBJECT
public:
    // `FormCreate`: both date edits start at the statistics window's first log date.
    TFConfLog(TFEstati& statistics, TFmain& main, QWidget* parent = nullptr);

    // True once a removal changed the log.
    bool logChanged() const { return m_logChanged; }
    // The dates of the two edits, as their change events keep them.
    QDate RangeStart, RangeEnd;

    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    QRadioButton* RTodos = nullptr;
    QRadioButton* RPer = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QDateEdit* DTIni = nullptr;
    QDateEdit* DTFim = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* Button1 = nullptr; // delete
    QRadioButton* RExcel = nullptr;
    QRadioButton* RHtml = nullptr;
    QPushButton* BConv = nullptr;
    QPushButton* BSair = nullptr;

public Q_SLOTS:
    void RPerClick();
    void RTodosClick();
    void Button1Click();
    void BConvClick();
    void BSairClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildWindow();
    // `FormShow`'s texts.
    void applyTexts();
    // Both date edits on the day of the log's first record.
    void startAtFirstRecord();
    // The days of the log's first and last records.
    void showLogDates();
    void deleteAll();
    void deleteRange();
    void tell(const QString& text);
    void logWasChanged();

    TFEstati& m_statistics;
    TFmain& m_main;
    Language m_language = Language::Portuguese;
    bool m_logChanged = false;
};
