#include "DateField.h"

namespace editor {

DateField::DateField(QWidget* parent) : QDateEdit(parent) {
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    setCalendarPopup(true);
    // The whole range a stored day number can hold, so no stored birth date is clamped on saving.
    setDateRange(QDate(100, 1, 1), QDate(9999, 12, 31));
}

bool DateField::focusNextPrevChild(bool next) {
    return QWidget::focusNextPrevChild(next);
}

} // namespace editor
