#include "ContactListView.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

namespace mainwindow {
namespace {

constexpr int kRowHeight = 14; // one row of the 8-point list font
constexpr int kCaptionMargin = 2;

} // namespace

QColor rowColour(int row, bool selected) {
    if (selected) {
        return QColor(166, 202, 240);
    }
    return row % 2 == 1 ? QColor(255, 251, 240) : QColor(Qt::white);
}

void ContactRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    painter->save();
    painter->fillRect(option.rect, rowColour(index.row(), selected));
    painter->setFont(option.font);
    painter->setPen(option.palette.color(QPalette::Active, QPalette::WindowText));
    const QRect text = option.rect.adjusted(kCaptionMargin, 0, 0, 0);
    // A name wider than the list ends in "…", so the reader sees that it goes on.
    const QString caption = QFontMetrics(option.font).elidedText(index.data().toString(), Qt::ElideRight, text.width());
    painter->drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, caption);
    painter->restore();
}

ContactListView::ContactListView(QWidget* parent) : QTableView(parent) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setShowGrid(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false); // Tab moves on to the buttons, not from cell to cell
    setWordWrap(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setItemDelegate(new ContactRowDelegate(this));
}

void ContactListView::setUpColumns() {
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(std::max(kRowHeight, fontMetrics().height()));
    QHeaderView* header = horizontalHeader();
    header->setMinimumSectionSize(0);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::Fixed);
    header->setSectionResizeMode(2, QHeaderView::Fixed);
    header->resizeSection(1, 0);
    header->resizeSection(2, 1);
    setColumnHidden(1, true); // the slot number is never seen
}

void ContactListView::scrollRowToTop(int row) {
    if (row < 0 || model() == nullptr || row >= model()->rowCount()) {
        return;
    }
    // Rows inserted a moment ago are laid out lazily; the scroll range must know them first.
    executeDelayedItemsLayout();
    updateGeometries();
    scrollTo(model()->index(row, 0), QAbstractItemView::PositionAtTop);
}

int ContactListView::firstVisibleRow() const {
    return rowAt(0);
}

void ContactListView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
    emit rowDoubleClicked();
}

} // namespace mainwindow
