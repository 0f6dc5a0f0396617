// The black list as the lists page shows it: rows read from the list itself, so a list of
// hundreds of thousands of addresses is not copied into a string per row for the view.
#pragma once

#include <QAbstractListModel>

class IndexedTextList;

class BlackListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // Shows another list (or none), from its first row.
    void show(const IndexedTextList* list);
    // The list shown has gained an entry at row, or lost the one that was there. The model keeps
    // its own row count, so the view learns of the change in the order it expects.
    void entryAdded(int row);
    void entryRemoved(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const IndexedTextList* m_list = nullptr;
    int m_rows = 0;
};
