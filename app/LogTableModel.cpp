/*
 * A table model over a FilterLog that stores only the numbers of the log lines to show. Each data
 * call rebuilds the whole row's texts with rowTexts and picks one column from them. setRecords
 * replaces the log and the lines inside a model reset, while setTitles changes only the horizontal
 * header.
 */
#include "LogTableModel.h"

#include "LogStatistics.h"

LogTableModel::LogTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void LogTableModel::setRecords(const FilterLog* log, std::vector<qsizetype> lines) {
    beginResetModel();
    m_log = log;
    m_lines = std::move(lines);
    endResetModel();
}

void LogTableModel::setTitles(const QStringList& titles) {
    m_titles = titles;
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, kColumns - 1);
}

QStringList LogTableModel::rowTexts(int row) const {
    if (!m_log || row < 0 || row >= rowCount())
        return {};
    const qsizetype line = m_lines[size_t(row)];
    // A line number past the log's end yields an empty row instead of a read out of range.
    if (line >= m_log->size())
        return {};
    const FilterLogRecord r = m_log->record(line);
    StatisticsRecord figures;
    ReadStatisticsRecord(m_log->lineBytes(line), &figures);
    QStringList texts{LogDate(figures.day).toString(QStringLiteral("dd/MM/yyyy")),
                      QTime::fromMSecsSinceStartOfDay(figures.msecs).toString(u"HH:mm"),
                      r.kind,
                      r.sender,
                      r.account,
                      QString::number(figures.kilobytes),
                      r.domain};
    for (const QString& extra : r.extra)
        texts << extra;
    return texts;
}

int LogTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_lines.size());
}

int LogTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant LogTableModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    // value returns an empty string for a column beyond the row's texts, for example when a record
    // has fewer extra fields than there are hidden columns.
    return rowTexts(index.row()).value(index.column());
}

QVariant LogTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return m_titles.value(section);
}
