#pragma once

#include "ContactRecord.h"

#include <string>
#include <vector>

namespace bench {

// The full report's sheet written straight with libxlsxwriter: the same title rows, column heads,
// record blocks, merges, alignments, frames and page setup, one pass over the records, no layers.
// Raises std::runtime_error when the file cannot be written.
void writePlainReport(const std::vector<contacts::ContactRecord>& book, const std::string& path,
                      const std::string& reportDate);

} // namespace bench
