#pragma once

#include "RussianCollator.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mainwindow {

// The contact list's items: the name as caption (column 0), the slot as the hidden decimal sub-item
// (column 1) and an empty one-pixel column 2. Kept sorted by the Russian collator, except that a bulk
// load collects its items unsorted and sorts them once at the end.
class ContactListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The search fields are derived from the stored name once, when the item is made; items are only
    // ever replaced whole, so they cannot disagree with the caption. The item's three texts lie one after
    // another in the model's text store: the stored name, its search key, its sort key.
    struct Item {
        std::uint64_t searchHead = 0;     // the first 8 bytes of the search key, zero-padded: rejects most rows
        std::uint32_t normalizedSize = 0; // the search key's size without the characters a name check ignores
        std::int32_t slot = 0;
        std::size_t textOffset = 0;
        std::uint32_t nameSize = 0;   // the name as stored (code page 1251)
        std::uint32_t searchSize = 0; // the name trimmed and lower-cased
        std::uint32_t sortSize = 0;   // the collator's key of the caption
    };

    enum Column { CaptionColumn = 0, SlotColumn = 1, SpacerColumn = 2, ColumnCount = 3 };

    explicit ContactListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const Item& at(int row) const { return items_[order_[static_cast<std::size_t>(row)]]; }
    // The row's name as shown, decoded when asked: a load then makes no text per contact but its keys.
    QString caption(int row) const;
    int count() const { return static_cast<int>(order_.size()); }

    void clear();
    // Bulk load: items wait unsorted until endLoad sorts them all at once. Room for `expected` items
    // is made at once, so a large book is not copied again each time the waiting list grows.
    void beginLoad(std::size_t expected = 0);
    void loadItem(std::string_view fio, std::int32_t slot);
    void endLoad();
    // Inserts an item where the order puts it (before items of equal caption); returns its row.
    int insert(std::string_view fio, std::int32_t slot);
    void remove(int row);

    // The first row whose search key starts with `prefix` (trimmed, lower-cased 1251 bytes), or -1.
    // Only rows up to `lastRow` are looked at when it is given, for a caller that knows a match there.
    int findPrefix(std::string_view prefix, int lastRow = -1) const;
    // Whether a row's name normalizes to `normalized` (a normalizeFIO result).
    bool hasNormalizedName(std::string_view normalized) const;

private:
    Item makeItem(std::string_view fio, std::int32_t slot);
    std::string_view searchKey(const Item& item) const;
    std::string_view sortKey(const Item& item) const;
    bool keyLess(const Item& a, const Item& b) const { return sortKey(a) < sortKey(b); }
    std::vector<std::uint32_t> sortedOrder(const std::vector<Item>& items) const;

    std::uint32_t store(Item item);

    RussianCollator collator_;
    // Items stay where they were stored; the rows are indices into them in sorted order. An insert or
    // removal then moves four bytes per later row, not a whole item with its three strings.
    std::vector<Item> items_;
    std::vector<std::uint32_t> order_;
    std::vector<std::uint32_t> freeItems_; // entries of removed rows, reused by the next insert
    std::vector<Item> pending_;
    // Every item's texts, appended as items are made; a removed item's stay until the next clear.
    std::string texts_;
    std::u16string decoded_; // reused while making items
};

} // namespace mainwindow
