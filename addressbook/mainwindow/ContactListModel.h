#pragma once

#include "RussianCollator.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <string>
#include <vector>

namespace mainwindow {

// The contact list's items: the name as caption (column 0), the slot as the hidden decimal sub-item
// (column 1) and an empty one-pixel column 2. Kept sorted by the Russian collator, except that a bulk
// load collects its items unsorted and sorts them once at the end.
class ContactListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Item {
        std::string fio; // code page 1251, as stored
        QString caption;
        std::string sortKey;
        std::int32_t slot = 0;
    };

    enum Column { CaptionColumn = 0, SlotColumn = 1, SpacerColumn = 2, ColumnCount = 3 };

    explicit ContactListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const Item& At(int row) const { return items_[static_cast<std::size_t>(row)]; }
    int Count() const { return static_cast<int>(items_.size()); }

    void Clear();
    // Bulk load: items wait unsorted until EndLoad sorts them all at once.
    void BeginLoad();
    void LoadItem(std::string fio, std::int32_t slot);
    void EndLoad();
    // Inserts an item where the order puts it (before items of equal caption); returns its row.
    int Insert(std::string fio, std::int32_t slot);
    void Remove(int row);

private:
    Item MakeItem(std::string fio, std::int32_t slot) const;

    RussianCollator collator_;
    std::vector<Item> items_;
    std::vector<Item> pending_;
};

} // namespace mainwindow
