#pragma once

#include "report/store_summary.h"

#include <filesystem>
#include <string>

// Reads the report at `path` (format 1 or 2) once, front to back, keeping
// only what the summary line needs: a report's statements, entries and
// checks are passed over as they stream by, never held, so that the memory
// stays that of one piece of the file whatever the report's size. False,
// with `problem` saying why ("cannot be read", "is not a dbupgrade report",
// with the field at fault where one is), when it cannot be read or is not a
// report of `dbupgrade run`.
bool read_store_summary(const std::filesystem::path& path, StoreSummary& summary, std::string& problem);
