#pragma once

#include "report/run_report.h"

#include <filesystem>
#include <string>

// The report as one JSON document (the README documents its fields).
std::string report_json(const RunReport& report);

// Writes the document to `path` through a temporary file of the same
// directory and a rename, so that a half-written report never stands. False
// when it cannot be written.
bool write_report(const std::filesystem::path& path, const RunReport& report);
