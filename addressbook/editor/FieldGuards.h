#pragma once

#include <QValidator>

namespace editor {

// Refuses any text holding a character that code page 1251 cannot store, so nothing typed or
// pasted is later replaced by a substitute in the contact file.
class Cp1251Validator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// True when every character of the text has a byte in code page 1251.
bool fitsCp1251(const QString& text);

} // namespace editor
