#pragma once

#include "Automation.h"
#include "SheetModel.h"

#include <functional>
#include <memory>

namespace reports {

// Hands the finished sheet to the user; called once, when the application is made visible.
using ShowSheet = std::function<void(const SheetModel& sheet)>;

// An application object that builds one workbook of one sheet in memory from the report calls.
// Members are matched without regard to case, as automation does; anything else is refused.
// Quit discards the workbook; releasing the object without showing it does the same.
std::unique_ptr<Automation> createXlsxApplication(ShowSheet show);

} // namespace reports
