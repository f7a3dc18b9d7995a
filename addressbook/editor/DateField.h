#pragma once

#include <QDateEdit>

namespace editor {

// The birth date field: "dd.MM.yyyy", a calendar popup, whole dates only. Tab leaves the field at once
// instead of walking through day, month and year, so the tab order runs from field to field.
//
// Typing works as people type dates: "21.07.1990" and "21071990" both give 21 July 1990. A separator
// typed right after a part was filled (the field has moved on by itself) only confirms the move. A
// click into the day, month or year selects that part, so the digits typed next replace it.
//
// The field can also hold no date: it then shows a text of its own (unknown, or a stored date it cannot
// hold as a date) until the user types a date or picks one in the calendar.
class DateField : public QDateEdit {
public:
    explicit DateField(QWidget* parent = nullptr);

    // Shows `text` instead of a date until the user sets one.
    void showNoDate(const QString& text);
    // False while the field shows its no-date text.
    bool hasDate() const;

protected:
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool wholePartSelected() const;
    void typeSeparator();
    void startDateForTyping();
};

} // namespace editor
