/*
 * Keeps the filter log as one Windows-1252 buffer in which every line is followed by a single
 * "\n", with m_lineStarts giving where each line begins. Lines are decoded and split into fields
 * only when asked for. setText builds that buffer from file bytes: it turns any line end into
 * "\n", drops blank lines and, when given a date, drops records past the keep period. purge and
 * removeDays compact the same buffer in place. Records carry a day number counted from kDayZero
 * and a fraction of the day, written with '.' and read with '.' or ','; saving writes CR LF line
 * ends through an atomic writer.
 */
#include "FilterLog.h"

#include "AtomicFile.h"
#include "Clock.h"
#include "Cp1252.h"
#include "UnreadableFiles.h"

#include <QFile>

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Day numbers count from this date: LogDayNumber gives 0 for it and 1 for the day after.
const QDate kDayZero(1899, 12, 30);

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsBlankLine(QByteArrayView line) {
    for (char c : line)
        if (!IsBlank(c))
            return false;
    return true;
}

// The text before the first ";" of a line.
QByteArrayView FirstField(QByteArrayView line) {
    const qsizetype semicolon = line.indexOf(';');
    return semicolon < 0 ? line : line.first(semicolon);
}

// True when the record's date is readable and more than `keepDays` days before `today`.
bool IsExpired(QByteArrayView line, double today) {
    // A record whose date cannot be read is never expired, so it is kept.
    const std::optional<double> d = ReadLogNumber(FirstField(line));
    return d && today - *d > kFilterLogKeepDays;
}

// Semicolons, quotes and line ends become spaces, so a field can add neither a field nor a line to
// the record.
void AppendSanitized(QString& out, QStringView field) {
    for (QChar c : field) {
        const char16_t u = c.unicode();
        out += (u == u';' || u == u'"' || u == u'\r' || u == u'\n') ? QChar(u' ') : c;
    }
}

// Up to 15 significant digits with '.' whatever the locale; 0.25 is written as "0.25".
QString FormatTimeFraction(double fraction) {
    char buffer[64];
    const auto r =
        std::to_chars(buffer, buffer + sizeof buffer, fraction, std::chars_format::general, 15);
    return QString::fromLatin1(buffer, r.ptr - buffer);
}

} // namespace

// Blanks around the number and a leading '+' are allowed, since from_chars takes neither. ',' is
// read as '.', so "45000,5" gives 45000.5. The whole text must be the number, and infinities and
// NaN are refused.
std::optional<double> ReadLogNumber(QByteArrayView text) {
    while (!text.isEmpty() && IsBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && IsBlank(text.back()))
        text.chop(1);
    if (!text.isEmpty() && text.front() == '+')
        text = text.sliced(1);
    if (text.isEmpty() || text.size() > 64)
        return std::nullopt;
    char buffer[64];
    std::memcpy(buffer, text.data(), static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i)
        if (buffer[i] == ',')
            buffer[i] = '.';
    double value = 0;
    const auto r = std::from_chars(buffer, buffer + text.size(), value);
    if (r.ec != std::errc() || r.ptr != buffer + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Characters outside Latin-1 turn into '?', which makes the text unreadable as a number.
std::optional<double> ReadLogNumber(QStringView text) {
    if (text.size() > 64)
        return std::nullopt;
    return ReadLogNumber(QByteArrayView(text.toLatin1()));
}

qint64 LogDayNumber(QDate date) {
    return kDayZero.daysTo(date);
}

QDate LogDate(qint64 dayNumber) {
    return kDayZero.addDays(dayNumber);
}

// A sender without '@' gets a fixed placeholder; otherwise the domain is everything after the
// first '@'.
QString LogSenderDomain(QStringView sender) {
    const qsizetype at = sender.indexOf(u'@');
    if (at < 0)
        return QStringLiteral("Não encontrado");
    return sender.sliced(at + 1).toString();
}

QString FormatFilterLogRecord(QStringView kind, QStringView sender, QStringView account,
                              const QDateTime& at, qint64 kilobytes,
                              const FilterLogExtraFields& extra) {
    // The time is the fraction of the day, so 06:00 gives 0.25.
    const double fraction = at.time().msecsSinceStartOfDay() / 86400000.0;
    QString out;
    out.reserve(96 + sender.size() * 2 + account.size());
    // Fields in order: day number, quoted time, kind, sender, account, kilobytes, sender domain,
    // then each extra field; ParseFilterLogRecord reads them back in the same order.
    out += QString::number(LogDayNumber(at.date()));
    out += u";\"";
    out += FormatTimeFraction(fraction);
    out += u"\";";
    AppendSanitized(out, kind);
    out += u';';
    AppendSanitized(out, sender);
    out += u';';
    AppendSanitized(out, account);
    out += u';';
    out += QString::number(kilobytes);
    out += u';';
    QString cleanSender;
    AppendSanitized(cleanSender, sender);
    AppendSanitized(out, LogSenderDomain(cleanSender));
    for (const QString& field : extra) {
        out += u';';
        AppendSanitized(out, field);
    }
    return out;
}

FilterLogRecord ParseFilterLogRecord(QStringView line) {
    FilterLogRecord r;
    QString* fields[kFilterLogFieldCount] = {&r.date,     &r.time,      &r.kind,     &r.sender,
                                             &r.account,  &r.kilobytes, &r.domain,   &r.extra[0],
                                             &r.extra[1], &r.extra[2],  &r.extra[3], &r.extra[4],
                                             &r.extra[5], &r.extra[6],  &r.extra[7]};
    // A trailing ';' gives one more, empty field. Fields a line lacks stay empty, and text past
    // the last field's ';' is ignored.
    qsizetype start = 0;
    for (int f = 0; f < kFilterLogFieldCount && start <= line.size(); ++f) {
        qsizetype end = line.indexOf(u';', start);
        if (end < 0)
            end = line.size();
        *fields[f] = line.sliced(start, end - start).toString();
        start = end + 1;
    }
    // The quotes that FormatFilterLogRecord puts around the time are removed only when both are
    // there.
    if (r.time.size() >= 2 && r.time.startsWith(u'"') && r.time.endsWith(u'"'))
        r.time = r.time.sliced(1, r.time.size() - 2);
    return r;
}

std::optional<double> FilterLogRecord::dateValue() const {
    return ReadLogNumber(date);
}

std::optional<double> FilterLogRecord::timeValue() const {
    return ReadLogNumber(time);
}

// A date that cannot be read, or that lies beyond ±3e6, gives an invalid QDateTime.
QDateTime FilterLogRecord::when() const {
    const std::optional<double> d = dateValue();
    if (!d || std::abs(*d) > 3e6)
        return {};
    const double whole = std::floor(*d);
    QDateTime out(LogDate(static_cast<qint64>(whole)), QTime(0, 0));
    // The time field wins over the date's own fraction when it reads as a number in [0, 1);
    // "45000.25" with no readable time gives 06:00. floor keeps the fraction positive for negative
    // dates: -0.5 is day -1 at 12:00.
    double fraction = *d - whole;
    if (const std::optional<double> t = timeValue(); t && *t >= 0 && *t < 1)
        fraction = *t;
    return out.addMSecs(static_cast<qint64>(std::llround(fraction * 86400000.0)));
}

void FilterLog::clear() {
    m_text.clear();
    m_lineStarts.clear();
}

qsizetype FilterLog::lineEnd(qsizetype i) const {
    // Every line is followed by "\n".
    return (i + 1 < size() ? m_lineStarts[static_cast<size_t>(i + 1)] : m_text.size()) - 1;
}

QByteArrayView FilterLog::lineBytes(qsizetype i) const {
    const qsizetype start = m_lineStarts[static_cast<size_t>(i)];
    return QByteArrayView(m_text).sliced(start, lineEnd(i) - start);
}

QString FilterLog::line(qsizetype i) const {
    return Cp1252::Decode(lineBytes(i));
}

FilterLogRecord FilterLog::record(qsizetype i) const {
    return ParseFilterLogRecord(line(i));
}

// Line ends inside the text become spaces, so each appended line stays one line of the buffer.
void FilterLog::appendLine(QStringView line) {
    QByteArray bytes = Cp1252::Encode(line);
    bytes.replace('\r', ' ').replace('\n', ' ');
    m_lineStarts.push_back(m_text.size());
    m_text += bytes;
    m_text += '\n';
}

void FilterLog::AddFilterLogRecord(QStringView kind, QStringView sender, QStringView account,
                                   const QDateTime& at, qint64 kilobytes,
                                   const FilterLogExtraFields& extra) {
    appendLine(FormatFilterLogRecord(kind, sender, account, at, kilobytes, extra));
}

void FilterLog::setText(QByteArray text, std::optional<QDate> purgeRelativeTo) {
    clear();
    const double today =
        purgeRelativeTo ? static_cast<double>(LogDayNumber(*purgeRelativeTo)) : 0.0;
    // Lines are compacted towards the front of the same buffer: every line end shrinks to one
    // "\n" and dropped lines vanish, so the output never overtakes the input. A last line
    // without its line end gets one first, so that it has room for its "\n".
    if (!text.isEmpty() && !text.endsWith('\n') && !text.endsWith('\r'))
        text += '\n';
    char* data = text.data();
    const qsizetype size = text.size();
    qsizetype read = 0;
    qsizetype write = 0;
    qsizetype nextLf = -1; // the next LF at or after `read`, kept so no byte is scanned twice
    while (read < size) {
        // The LF search runs again only once read has passed the last LF found, so a long run of
        // CR-ended lines is not rescanned to its end each time.
        if (nextLf < read) {
            const void* lf = std::memchr(data + read, '\n', static_cast<size_t>(size - read));
            nextLf = lf ? static_cast<const char*>(lf) - data : size;
        }
        // A CR before the next LF ends the line there, and CR LF counts as one line end, so
        // "a\r\nb\rc\n" gives the lines a, b and c.
        qsizetype end = nextLf;
        qsizetype next = nextLf < size ? nextLf + 1 : size;
        // A CR alone also ends a line.
        if (const void* cr = std::memchr(data + read, '\r', static_cast<size_t>(end - read))) {
            const qsizetype crAt = static_cast<const char*>(cr) - data;
            next = (crAt + 1 < size && data[crAt + 1] == '\n') ? crAt + 2 : crAt + 1;
            end = crAt;
        }
        const QByteArrayView line(data + read, end - read);
        // Lines of only spaces or tabs are dropped; when purging, so are records past the keep
        // period.
        if (!IsBlankLine(line) && !(purgeRelativeTo && IsExpired(line, today))) {
            if (write != read)
                std::memmove(data + write, data + read, static_cast<size_t>(line.size()));
            m_lineStarts.push_back(write);
            write += line.size();
            // The "\n" lands at or before the line end just read, so nothing still to be read is
            // overwritten.
            data[write++] = '\n';
        }
        read = next;
    }
    text.truncate(write);
    m_text = std::move(text);
}

qsizetype FilterLog::purge(QDate today) {
    const qsizetype before = size();
    // setText starts with clear(), so the buffer is moved out first and then handed back to it.
    QByteArray text = std::move(m_text);
    setText(std::move(text), today);
    return before - size();
}

qsizetype FilterLog::removeDays(QDate first, QDate last) {
    // Removes day numbers in [first, last + 1), so every time of day on the last day goes too;
    // lines whose date cannot be read stay.
    const double from = static_cast<double>(LogDayNumber(first));
    const double to = static_cast<double>(LogDayNumber(last)) + 1;
    const qsizetype before = size();
    // Detaching first makes every view and pointer used in the loop refer to the one buffer being
    // rewritten.
    m_text.detach();
    // Kept lines move towards the front of the same buffer, in order.
    qsizetype write = 0;
    std::vector<qsizetype> starts;
    starts.reserve(m_lineStarts.size());
    for (qsizetype i = 0; i < before; ++i) {
        const QByteArrayView line = lineBytes(i);
        const std::optional<double> d = ReadLogNumber(FirstField(line));
        if (d && *d >= from && *d < to)
            continue;
        const qsizetype read = m_lineStarts[static_cast<size_t>(i)];
        const qsizetype length = line.size() + 1; // with its "\n"
        if (write != read)
            std::memmove(m_text.data() + write, m_text.constData() + read,
                         static_cast<size_t>(length));
        starts.push_back(write);
        write += length;
    }
    m_text.truncate(write);
    m_lineStarts = std::move(starts);
    return before - size();
}

QByteArray FilterLog::toFileBytes() const {
    QByteArray out;
    out.reserve(m_text.size() + size());
    for (qsizetype i = 0; i < size(); ++i) {
        out += lineBytes(i);
        out += "\r\n";
    }
    return out;
}

bool FilterLog::LoadFilterLog(const QString& path, QString* error) {
    clear();
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // Old records are purged as the log is read, counted back from Clock's today.
    setText(file.readAll(), Clock::Today());
    return true;
}

bool FilterLog::SaveFilterLog(const QString& path, QString* error) const {
    // An empty file is what a failed write leaves; an empty log is no file at all.
    if (isEmpty())
        return RemoveEmptiedDataFile(path, error);
    AtomicFileWriter writer(path, AtomicFileWriter::Access::Private);
    bool ok = writer.open();
    // Written in slices, so that saving a large log does not double its memory.
    QByteArray chunk;
    constexpr qsizetype kChunk = qsizetype(1) << 20;
    for (qsizetype i = 0; ok && i < size(); ++i) {
        chunk += lineBytes(i);
        chunk += "\r\n";
        // A slice is written once it reaches 1 MiB, so it exceeds that size by at most one line.
        if (chunk.size() >= kChunk) {
            ok = writer.write(chunk);
            chunk.clear();
        }
    }
    if (ok && !chunk.isEmpty())
        ok = writer.write(chunk);
    // commit runs only when opening and every write succeeded; otherwise the writer's error is
    // reported.
    ok = ok && writer.commit();
    if (!ok && error)
        *error = writer.errorString();
    return ok;
}
