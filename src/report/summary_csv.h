#pragma once

#include "report/store_summary.h"

#include <string>
#include <vector>

// The summary as a CSV document for a spreadsheet: UTF-8 with a byte-order
// mark (without it a spreadsheet on a Chinese Windows reads the file as GBK),
// a header row, one row per store, CR LF line ends.
std::string summary_csv(const std::vector<StoreSummary>& stores);
