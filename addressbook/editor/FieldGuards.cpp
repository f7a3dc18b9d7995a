/*
 * Accepts a field's text only if code page 1251 can hold all of it, otherwise Invalid, never
 * Intermediate.
 */
#include "FieldGuards.h"

#include <Cp1251.h>

namespace editor {

bool fitsCp1251(const QString& text) {
    return !contacts::firstNonCp1251(text.toStdU16String()).has_value();
}

QValidator::State Cp1251Validator::validate(QString& input, int&) const {
    return fitsCp1251(input) ? Acceptable : Invalid;
}

} // namespace editor
