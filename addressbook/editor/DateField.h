#pragma once

#include <QDateEdit>

namespace editor {

// The birth date field: "dd.MM.yyyy", a calendar popup, whole dates only. Tab leaves the field at once
// instead of walking through day, month and year, so the tab order runs from field to field.
class DateField : public QDateEdit {
public:
    explicit DateField(QWidget* parent = nullptr);

protected:
    bool focusNextPrevChild(bool next) override;
};

} // namespace editor
