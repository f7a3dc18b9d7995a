#pragma once

#include <cstdint>
#include <string>

class QProgressBar;

namespace platform {
class Clock;
class MessageService;
} // namespace platform

namespace reports {

// What the main window lends a report run. None of it is owned; every pointer must be set and outlive the run.
struct ReportContext {
    std::string programFolder;                    // where "Base.dat" lives
    platform::MessageService* messages = nullptr; // information and error boxes
    QProgressBar* progressBar = nullptr;          // shown while the contact file is read, hidden at rest
    const platform::Clock* clock = nullptr;       // the report date
    bool hasSelection = false;                    // an entry of the contact list is selected
    std::int32_t selectedSlot = -1;               // Nomer carried by the selected entry
};

} // namespace reports
