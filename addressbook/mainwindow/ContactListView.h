#pragma once

#include <QColor>
#include <QStyledItemDelegate>
#include <QTableView>

namespace mainwindow {

// Row colours by position: white and cream stripes from a white top row; the selected row sky blue,
// whether or not the list has the focus.
QColor rowColour(int row, bool selected);

// Paints each row itself: the stripe or selection colour under the caption,
// drawn at the top left in the list's font and text colour.
class ContactRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The contact list: report view without headers, grid lines, one selected whole row, no editing.
class ContactListView : public QTableView {
    Q_OBJECT
public:
    explicit ContactListView(QWidget* parent = nullptr);

    // Call after the model and the font are set: sizes the three columns (caption, hidden sub-item, 1-pixel spacer).
    void setUpColumns();
    // Scrolls so that the row is the first visible one, or as far as the list goes.
    void scrollRowToTop(int row);
    int firstVisibleRow() const;

signals:
    // A double-click anywhere on the list, on a row or on its empty part.
    void rowDoubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

} // namespace mainwindow
