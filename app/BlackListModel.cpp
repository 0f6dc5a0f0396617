/*
 * Presents an IndexedTextList as a flat list model that reads rows straight from the list. The row
 * count is kept apart from the list so that insert and remove notices can bracket each change of
 * the count.
 */
#include "BlackListModel.h"

#include "IndexedTextList.h"

void BlackListModel::show(const IndexedTextList* list) {
    beginResetModel();
    m_list = list;
    m_rows = list ? int(list->size()) : 0;
    endResetModel();
}

void BlackListModel::entryAdded(int row) {
    beginInsertRows({}, row, row);
    ++m_rows;
    endInsertRows();
}

void BlackListModel::entryRemoved(int row) {
    beginRemoveRows({}, row, row);
    --m_rows;
    endRemoveRows();
}

int BlackListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

QVariant BlackListModel::data(const QModelIndex& index, int role) const {
    // Both counts are checked, because the model's count and the list's size can differ until
    // entryAdded or entryRemoved is called.
    if (!m_list || !index.isValid() || index.row() >= m_rows || index.row() >= m_list->size())
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    return m_list->at(index.row());
}
