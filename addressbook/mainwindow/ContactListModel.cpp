#include "ContactListModel.h"

#include "Cp1251.h"

#include <algorithm>

namespace mainwindow {
namespace {

bool KeyLess(const ContactListModel::Item& a, const ContactListModel::Item& b) {
    return a.sortKey < b.sortKey;
}

} // namespace

ContactListModel::ContactListModel(QObject* parent) : QAbstractTableModel(parent) {}

int ContactListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Count();
}

int ContactListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ContactListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= Count() || role != Qt::DisplayRole) {
        return {};
    }
    switch (index.column()) {
    case CaptionColumn: return At(index.row()).caption;
    case SlotColumn: return QString::number(At(index.row()).slot);
    default: return QString();
    }
}

ContactListModel::Item ContactListModel::MakeItem(std::string fio, std::int32_t slot) const {
    Item item;
    item.caption = QString::fromStdU16String(contacts::FromCp1251(fio));
    item.sortKey = collator_.SortKey(item.caption);
    item.fio = std::move(fio);
    item.slot = slot;
    return item;
}

void ContactListModel::Clear() {
    beginResetModel();
    items_.clear();
    endResetModel();
}

void ContactListModel::BeginLoad() {
    pending_.clear();
}

void ContactListModel::LoadItem(std::string fio, std::int32_t slot) {
    pending_.push_back(MakeItem(std::move(fio), slot));
}

void ContactListModel::EndLoad() {
    // Each loaded item went in at the top, so among equal captions the later record comes first.
    std::reverse(pending_.begin(), pending_.end());
    std::stable_sort(pending_.begin(), pending_.end(), KeyLess);
    beginResetModel();
    for (Item& item : pending_) {
        items_.push_back(std::move(item));
    }
    std::stable_sort(items_.begin(), items_.end(), KeyLess);
    pending_.clear();
    endResetModel();
}

int ContactListModel::Insert(std::string fio, std::int32_t slot) {
    Item item = MakeItem(std::move(fio), slot);
    const auto place = std::lower_bound(items_.begin(), items_.end(), item, KeyLess);
    const int row = static_cast<int>(place - items_.begin());
    beginInsertRows(QModelIndex(), row, row);
    items_.insert(place, std::move(item));
    endInsertRows();
    return row;
}

void ContactListModel::Remove(int row) {
    if (row < 0 || row >= Count()) {
        return;
    }
    beginRemoveRows(QModelIndex(), row, row);
    items_.erase(items_.begin() + row);
    endRemoveRows();
}

} // namespace mainwindow
