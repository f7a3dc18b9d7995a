/*
 * Builds the not-written error's message from the system's text for its error number.
 */
#include "ReportWriter.h"

#include <cstring>

namespace reports {

ReportNotWritten::ReportNotWritten(int errorNumber)
    : ReportWriterError(std::strerror(errorNumber)), errorNumber_(errorNumber) {}

} // namespace reports
