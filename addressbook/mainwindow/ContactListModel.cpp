/*
 * Holds the contact list as a sorted, two-column Qt table model. Each item's cp1251 name, its
 * trimmed lower-case search key and its collator sort key sit back to back in the shared texts_
 * buffer, and the item keeps their offset and three sizes. A row number indexes order_, which
 * gives the item's index in items_; removed indexes wait in freeItems_ for store to reuse. Bulk
 * loading runs beginLoad, then loadItem for each record, then endLoad, which merges the new items
 * with the existing rows; insert and remove change one row at a time.
 */
#include "ContactListModel.h"

#include "SearchKey.h"

#include "Cp1251.h"
#include "TextRules.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <numeric>

namespace mainwindow {
namespace {

// Eight key bytes from `from` as one number, most significant first: most comparisons end within the
// first sixteen bytes, without following the pointers to the whole keys.
std::uint64_t keyPrefix(std::string_view key, std::size_t from) {
    // Bytes past the key's end count as zero, so "ab" read from 0 gives 0x6162000000000000 and
    // comparing the numbers compares the bytes as unsigned values.
    std::uint64_t prefix = 0;
    for (std::size_t i = from; i < from + 8; ++i) {
        prefix = prefix << 8 | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
    }
    return prefix;
}

// Row numbers in sorted order, equal keys kept in their given order. Sorting small entries instead of
// whole items keeps a load of 100,000 contacts fast. Names in a book often share their first twenty
// key bytes (one surname, one first name), so each entry carries the first 32 and points at the rest.
} // namespace

std::vector<std::uint32_t> ContactListModel::sortedOrder(const std::vector<Item>& items) const {
    constexpr std::size_t kWords = 4;
    struct Entry {
        std::array<std::uint64_t, kWords> words;
        std::string_view rest;
        std::uint32_t index;
    };
    std::vector<Entry> entries(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string_view key = sortKey(items[i]);
        Entry& entry = entries[i];
        for (std::size_t word = 0; word < kWords; ++word) {
            entry.words[word] = keyPrefix(key, word * 8);
        }
        entry.rest = key.substr(std::min(key.size(), kWords * 8));
        entry.index = static_cast<std::uint32_t>(i);
    }
    // The four words compare in order; only when all 32 leading bytes are equal is the rest
    // compared, and the index breaks full ties, so equal keys keep their given order.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.words != b.words) {
            return a.words < b.words;
        }
        const int order = a.rest.compare(b.rest);
        return order != 0 ? order < 0 : a.index < b.index;
    });
    std::vector<std::uint32_t> order(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        order[i] = entries[i].index;
    }
    return order;
}

ContactListModel::ContactListModel(QObject* parent) : QAbstractTableModel(parent) {}

int ContactListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

int ContactListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ContactListModel::data(const QModelIndex& index, int role) const {
    // A row past the end or a role other than display gives an empty variant.
    if (!index.isValid() || index.row() >= count() || role != Qt::DisplayRole) {
        return {};
    }
    switch (index.column()) {
    case CaptionColumn:
        return caption(index.row());
    case SlotColumn:
        return QString::number(at(index.row()).slot);
    default:
        return QString();
    }
}

QString ContactListModel::caption(int row) const {
    const Item& item = at(row);
    const std::string_view name(texts_.data() + item.textOffset, item.nameSize);
    // Code page 1251 has one character per byte, so the string is sized to the byte count and
    // decoded straight into it.
    QString text(static_cast<qsizetype>(name.size()), Qt::Uninitialized);
    contacts::fromCp1251(name, reinterpret_cast<char16_t*>(text.data()));
    return text;
}

std::string_view ContactListModel::searchKey(const Item& item) const {
    return std::string_view(texts_.data() + item.textOffset + item.nameSize, item.searchSize);
}

std::string_view ContactListModel::sortKey(const Item& item) const {
    return std::string_view(texts_.data() + item.textOffset + item.nameSize + item.searchSize, item.sortSize);
}

ContactListModel::Item ContactListModel::makeItem(std::string_view fio, std::int32_t slot) {
    Item item;
    item.slot = slot;
    item.textOffset = texts_.size();
    // The search and sort keys must follow the name directly: searchKey and sortKey find them by
    // adding the earlier sizes to textOffset, and each size is measured as the growth of texts_.
    texts_.append(fio);
    item.nameSize = static_cast<std::uint32_t>(fio.size());
    contacts::appendTrimLower1251(fio, texts_);
    item.searchSize = static_cast<std::uint32_t>(texts_.size() - item.textOffset - item.nameSize);
    // decoded_ is scratch space reused from item to item.
    decoded_.resize(fio.size());
    contacts::fromCp1251(fio, decoded_.data());
    collator_.appendSortKey(decoded_, texts_);
    item.sortSize = static_cast<std::uint32_t>(texts_.size() - item.textOffset - item.nameSize - item.searchSize);
    const std::string_view key = searchKey(item);
    // Worked out once here, so findPrefix and hasNormalizedName can reject most rows without
    // reading the whole key.
    item.searchHead = keyHead(key);
    item.normalizedSize = normalizedSize(key);
    return item;
}

void ContactListModel::clear() {
    beginResetModel();
    items_.clear();
    order_.clear();
    freeItems_.clear();
    texts_.clear();
    // Clearing keeps the capacity; this gives the memory of a large book back.
    texts_.shrink_to_fit();
    endResetModel();
}

void ContactListModel::beginLoad(std::size_t expected) {
    pending_.clear();
    pending_.reserve(expected);
    // A name with its two keys takes about this much; reserving once keeps a large book from being copied
    // again each time the store grows.
    texts_.reserve(texts_.size() + expected * 160);
}

void ContactListModel::loadItem(std::string_view fio, std::int32_t slot) {
    pending_.push_back(makeItem(fio, slot));
}

void ContactListModel::endLoad() {
    // Each loaded item went in at the top, so among equal captions the later record comes first.
    std::reverse(pending_.begin(), pending_.end());
    const std::vector<std::uint32_t> order = sortedOrder(pending_);
    beginResetModel();
    std::vector<Item> sorted;
    sorted.reserve(order_.size() + pending_.size());
    auto old = order_.begin();
    for (std::uint32_t index : order) {
        Item& item = pending_[index];
        // Both lists are already sorted. Old rows strictly less than the new item go first, so an
        // old row with an equal key ends up after the new one, matching the order that insert
        // gives.
        for (; old != order_.end() && keyLess(items_[*old], item); ++old) {
            sorted.push_back(std::move(items_[*old]));
        }
        sorted.push_back(std::move(item));
    }
    for (; old != order_.end(); ++old) {
        sorted.push_back(std::move(items_[*old]));
    }
    // Stored in row order again, so that passes over all rows read memory front to back.
    items_ = std::move(sorted);
    order_.resize(items_.size());
    // The merge takes only indexes still in order_, so freed items are dropped, row i is now item
    // i, and freeItems_ has nothing left to point at.
    std::iota(order_.begin(), order_.end(), 0U);
    freeItems_.clear();
    pending_.clear();
    endResetModel();
}

std::uint32_t ContactListModel::store(Item item) {
    if (freeItems_.empty()) {
        items_.push_back(std::move(item));
        return static_cast<std::uint32_t>(items_.size() - 1);
    }
    // A freed index is filled again, so items_ does not grow after removals.
    const std::uint32_t index = freeItems_.back();
    freeItems_.pop_back();
    items_[index] = std::move(item);
    return index;
}

int ContactListModel::insert(std::string_view fio, std::int32_t slot) {
    Item item = makeItem(fio, slot);
    const auto place =
        std::lower_bound(order_.begin(), order_.end(), item,
                         [this](std::uint32_t index, const Item& key) { return keyLess(items_[index], key); });
    const int row = static_cast<int>(place - order_.begin());
    beginInsertRows(QModelIndex(), row, row);
    order_.insert(place, store(std::move(item)));
    endInsertRows();
    return row;
}

void ContactListModel::remove(int row) {
    if (row < 0 || row >= count()) {
        return;
    }
    beginRemoveRows(QModelIndex(), row, row);
    const auto place = order_.begin() + row;
    // The index stays in items_ for store to reuse; only its row is removed.
    freeItems_.push_back(*place);
    order_.erase(place);
    endRemoveRows();
}

int ContactListModel::findPrefix(std::string_view prefix, int lastRow) const {
    const std::uint64_t head = keyHead(prefix);
    // A negative lastRow searches every row; otherwise rows 0 through lastRow are searched, so
    // with 100 rows and lastRow 9, ten rows are scanned.
    const std::size_t end =
        lastRow >= 0 ? std::min(order_.size(), static_cast<std::size_t>(lastRow) + 1) : order_.size();
    for (std::size_t row = 0; row < end; ++row) {
        const Item& item = items_[order_[row]];
        // The precomputed head is a cheap first test before the full prefix comparison. The first
        // matching row in sorted order wins, and -1 means none.
        if (headMayMatch(item.searchHead, head, prefix.size()) && searchKey(item).starts_with(prefix)) {
            return static_cast<int>(row);
        }
    }
    return -1;
}

bool ContactListModel::hasNormalizedName(std::string_view normalized) const {
    return std::any_of(order_.begin(), order_.end(), [this, normalized](std::uint32_t index) {
        const Item& item = items_[index];
        // The length test comes first, so only keys of the right size are normalized and compared.
        return item.normalizedSize == normalized.size() && normalizesTo(searchKey(item), normalized);
    });
}

} // namespace mainwindow
