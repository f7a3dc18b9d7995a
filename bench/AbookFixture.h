#pragma once

#include "ContactRecord.h"

#include <string>
#include <vector>

namespace bench {

// The live records of the book in abook's own address-book format (UTF-8), in file order, so abook
// converts the same contacts that the address book loads.
void writeAbookFile(const std::string& path, const std::vector<contacts::ContactRecord>& book);

} // namespace bench
