#pragma once

#include <filesystem>
#include <string>

class Settings;

// Why `run --report` must not write its report at `report`, as the rest of a
// message that names it ("... is a FIFO, not a regular file"); empty when it
// may. Refused: anything but a regular file (output_file_problem), and a file
// that the run reads, by identity, whatever path names it: the settings file
// `settings_file` (empty where there is none), the package of `run_dir`, a
// script of the installed script directory of `settings` (none when null).
// Only looks; a report written over one of them would cost the next run its
// settings, package or script.
std::string report_target_problem(const std::filesystem::path& report, const std::filesystem::path& settings_file,
                                  const Settings* settings, const std::filesystem::path& run_dir);
