#include "DateField.h"

#include "ContactValues.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>

namespace editor {
namespace {

bool isSeparator(const QKeyEvent* event) {
    const QString text = event->text();
    return text.size() == 1 && (text.at(0).isPunct() || text.at(0).isSpace());
}

bool isDigit(const QKeyEvent* event) {
    const QString text = event->text();
    return text.size() == 1 && text.at(0).isDigit();
}

} // namespace

DateField::DateField(QWidget* parent) : QDateEdit(parent) {
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    setCalendarPopup(true);
    // The lowest day the widget can hold stands for "no date"; real dates start the day after, and a
    // stored date earlier than that is kept as stored instead of being clamped on saving.
    setDateRange(store::firstShownDate().addDays(-1), QDate(9999, 12, 31));
    lineEdit()->installEventFilter(this);
}

void DateField::showNoDate(const QString& text) {
    setSpecialValueText(text);
    setDate(minimumDate());
}

bool DateField::hasDate() const {
    return date() != minimumDate();
}

bool DateField::focusNextPrevChild(bool next) {
    return QWidget::focusNextPrevChild(next);
}

bool DateField::wholePartSelected() const {
    const QLineEdit* edit = lineEdit();
    return edit->hasSelectedText() && edit->selectedText() == sectionText(currentSection());
}

void DateField::startDateForTyping() {
    // The digits typed replace the parts one after the other; parts not typed keep today's.
    setDate(QDate::currentDate());
    setSelectedSection(QDateTimeEdit::DaySection);
}

void DateField::keyPressEvent(QKeyEvent* event) {
    if (isReadOnly()) {
        QDateEdit::keyPressEvent(event);
        return;
    }
    if (isSeparator(event)) {
        typeSeparator();
        event->accept();
        return;
    }
    if (!hasDate() && isDigit(event)) {
        startDateForTyping();
    }
    QDateEdit::keyPressEvent(event);
}

void DateField::typeSeparator() {
    // After a part typed in full the field has moved on by itself, and the separator only confirms
    // that; after a shorter part ("1" for the 1st) it moves on to the next part.
    if (!hasDate() || wholePartSelected() || currentSectionIndex() + 1 >= sectionCount()) {
        return;
    }
    setCurrentSectionIndex(currentSectionIndex() + 1);
    setSelectedSection(currentSection());
}

void DateField::mousePressEvent(QMouseEvent* event) {
    QDateEdit::mousePressEvent(event);
    // Without a date the calendar would open at the field's lowest day, in the year 100.
    if (!hasDate() && calendarWidget()->isVisible()) {
        const QDate today = QDate::currentDate();
        calendarWidget()->setCurrentPage(today.year(), today.month());
    }
}

bool DateField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease && !isReadOnly() && hasDate()) {
        // The press has put the caret into a part; selecting it lets typed digits replace it.
        setSelectedSection(currentSection());
    }
    return QDateEdit::eventFilter(watched, event);
}

} // namespace editor
