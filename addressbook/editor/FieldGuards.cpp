#include "FieldGuards.h"

#include <Cp1251.h>

namespace editor {

bool FitsCp1251(const QString& text) {
    return !contacts::FirstNonCp1251(text.toStdU16String()).has_value();
}

QValidator::State Cp1251Validator::validate(QString& input, int&) const {
    return FitsCp1251(input) ? Acceptable : Invalid;
}

} // namespace editor
