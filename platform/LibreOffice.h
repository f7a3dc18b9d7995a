#pragma once

#include "DesktopEntry.h"

namespace platform {

// The entry starts LibreOffice: its program is soffice or libreoffice (also a versioned libreoffice7.4),
// or its id is LibreOffice Calc's own (the Flatpak one starts "flatpak").
bool isLibreOffice(const DesktopEntry& entry);

// The entry is LibreOffice's spreadsheet: Calc's id, or LibreOffice started with --calc.
bool isLibreOfficeCalc(const DesktopEntry& entry);

} // namespace platform
