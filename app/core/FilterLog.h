// The filter log "conf/Filter.log": one record per message that a run of the program saw, kept
// 90 days; the statistics are drawn from it.
//
// A record is one line of 15 fields separated by ";": the day number of the date (days since
// 30 December 1899), the time of day as a fraction of a day in double quotes, the kind ("0"
// deleted, "1" marked, "2" accepted), the sender, the account, the size in kilobytes, the
// sender's domain and eight further fields (written empty).
//
// The log is kept as the file's bytes (Windows-1252) with one offset per line, so that a log of
// a million records loads, purges and saves in one pass each and in little more memory than the
// file itself.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <vector>

inline constexpr int kFilterLogFieldCount = 15;
inline constexpr int kFilterLogKeepDays = 90;

// Record kinds as written in field 3.
inline constexpr char16_t kLogKindDeleted[] = u"0";
inline constexpr char16_t kLogKindMarked[] = u"1";
inline constexpr char16_t kLogKindAccepted[] = u"2";

using FilterLogExtraFields = std::array<QString, 8>;

// One record, its fields as text (field 2 without its double quotes).
struct FilterLogRecord {
    QString date;
    QString time;
    QString kind;
    QString sender;
    QString account;
    QString kilobytes;
    QString domain;
    FilterLogExtraFields extra;

    // Field 1 and field 2 as numbers; nothing when they cannot be read.
    std::optional<double> dateValue() const;
    std::optional<double> timeValue() const;
    // Date and time together; invalid when the date cannot be read.
    QDateTime when() const;
};

// A number as the log holds it: blanks around it, an optional sign, "." or "," as the decimal
// separator, an optional exponent. Nothing when the text is not such a number.
std::optional<double> ReadLogNumber(QStringView text);
std::optional<double> ReadLogNumber(QByteArrayView text);

// The day number of a date (days since 30 December 1899) and back.
qint64 LogDayNumber(QDate date);
QDate LogDate(qint64 dayNumber);

// Field 7: the text after the first "@" of the sender, or "Não encontrado" without one.
QString LogSenderDomain(QStringView sender);

// One record line (without line end) built from its parts in field order. ";", the double
// quote, CR and LF inside a field are written as a blank, so no field can forge or shift
// records.
QString FormatFilterLogRecord(QStringView kind, QStringView sender, QStringView account,
                              const QDateTime& at, qint64 kilobytes,
                              const FilterLogExtraFields& extra = {});

// The fields of one line; missing fields are empty, fields beyond the fifteenth are ignored.
FilterLogRecord ParseFilterLogRecord(QStringView line);

class FilterLog {
public:
    qsizetype size() const { return static_cast<qsizetype>(m_lineStarts.size()); }
    bool isEmpty() const { return m_lineStarts.empty(); }
    void clear();

    // Line i as text, its raw bytes, and its fields.
    QString line(qsizetype i) const;
    QByteArrayView lineBytes(qsizetype i) const;
    FilterLogRecord record(qsizetype i) const;

    // `AddFilterLogRecord`: appends one record (always succeeds).
    void AddFilterLogRecord(QStringView kind, QStringView sender, QStringView account,
                            const QDateTime& at, qint64 kilobytes,
                            const FilterLogExtraFields& extra = {});
    // Appends a line as it is (after line ends inside it are turned into blanks).
    void appendLine(QStringView line);

    // Takes the text of a log file: lines end at CR LF, LF or CR; blank lines are skipped. When
    // a date is given, records more than kFilterLogKeepDays days before it are dropped in the
    // same pass; a record whose date cannot be read is kept.
    void setText(QByteArray text, std::optional<QDate> purgeRelativeTo = std::nullopt);
    // Drops, in one pass, the records more than kFilterLogKeepDays days before `today` (a
    // record exactly that old is kept); returns how many were dropped.
    qsizetype purge(QDate today);
    // Drops, in one pass, every record dated on a day from `first` to `last` (both included),
    // wherever it stands in the log; a record whose date cannot be read stays. Returns how many
    // were dropped.
    qsizetype removeDays(QDate first, QDate last);

    // The file's bytes: every record followed by CR LF.
    QByteArray toFileBytes() const;

    // `LoadFilterLog`: reads the file when it exists (else the log stays empty) and drops the
    // records older than 90 days by the clock. False with a reason when it exists but cannot
    // be read.
    bool LoadFilterLog(const QString& path, QString* error = nullptr);
    // `SaveFilterLog`: replaces the file atomically; on failure the old file stays and the
    // reason is returned. An empty log removes the file instead of leaving it empty.
    bool SaveFilterLog(const QString& path, QString* error = nullptr) const;

private:
    qsizetype lineEnd(qsizetype i) const;

    QByteArray m_text;                   // every line followed by "\n"
    std::vector<qsizetype> m_lineStarts; // offset of each line in m_text
};
