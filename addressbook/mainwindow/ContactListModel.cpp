#include "ContactListModel.h"

#include "Cp1251.h"

#include <algorithm>
#include <iterator>

namespace mainwindow {
namespace {

bool KeyLess(const ContactListModel::Item& a, const ContactListModel::Item& b) {
    return a.sortKey < b.sortKey;
}

// The first key bytes as one number, most significant first: most comparisons end there, without
// following the pointers to the whole keys.
std::uint64_t KeyPrefix(const std::string& key) {
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        prefix = prefix << 8 | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
    }
    return prefix;
}

// Row numbers in sorted order, equal keys kept in their given order. Sorting small entries instead of
// whole items keeps a load of 100,000 contacts fast.
std::vector<std::uint32_t> SortedOrder(const std::vector<ContactListModel::Item>& items) {
    struct Entry {
        std::uint64_t prefix;
        std::uint32_t index;
    };
    std::vector<Entry> entries(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        entries[i] = Entry{KeyPrefix(items[i].sortKey), static_cast<std::uint32_t>(i)};
    }
    std::sort(entries.begin(), entries.end(), [&items](const Entry& a, const Entry& b) {
        if (a.prefix != b.prefix) {
            return a.prefix < b.prefix;
        }
        const int order = items[a.index].sortKey.compare(items[b.index].sortKey);
        return order != 0 ? order < 0 : a.index < b.index;
    });
    std::vector<std::uint32_t> order(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        order[i] = entries[i].index;
    }
    return order;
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
    case CaptionColumn:
        return At(index.row()).caption;
    case SlotColumn:
        return QString::number(At(index.row()).slot);
    default:
        return QString();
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
    const std::vector<std::uint32_t> order = SortedOrder(pending_);
    beginResetModel();
    std::vector<Item> sorted;
    sorted.reserve(items_.size() + pending_.size());
    auto old = items_.begin();
    for (std::uint32_t index : order) {
        Item& item = pending_[index];
        for (; old != items_.end() && KeyLess(*old, item); ++old) {
            sorted.push_back(std::move(*old));
        }
        sorted.push_back(std::move(item));
    }
    std::move(old, items_.end(), std::back_inserter(sorted));
    items_ = std::move(sorted);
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
