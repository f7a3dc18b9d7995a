#pragma once

#include "XlsxObject.h"

namespace reports {

// The worksheet object and everything reached from it: columns, ranges, rows, fonts, borders, page setup.
std::unique_ptr<Automation> createSheetObject(const std::shared_ptr<XlsxState>& state);

} // namespace reports
