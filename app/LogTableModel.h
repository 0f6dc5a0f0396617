// The statistics window's log table (`SGArq`): one row per record of the filter log, read from
// the log's bytes when a row is shown, so that a log of a million records costs the table only
// an index. Columns: date "dd/mm/yyyy", time "HH:MM", kind, sender, account, size in kilobytes,
// domain, then the eight further fields (hidden by the window). Texts are shown as plain text.
#pragma once

#include "FilterLog.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

class LogTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColumns = kFilterLogFieldCount;

    explicit LogTableModel(QObject* parent = nullptr);

    // Shows the given lines of the log, in that order; the log must outlive the model or the
    // next call.
    void setRecords(const FilterLog* log, std::vector<qsizetype> lines);
    void setTitles(const QStringList& titles);

    // The texts of a row as the table shows them.
    QStringList rowTexts(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    const FilterLog* m_log = nullptr;
    std::vector<qsizetype> m_lines;
    QStringList m_titles;
};
