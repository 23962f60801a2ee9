#pragma once

#include <filesystem>
#include <string>

// The program holds paths as ANSI (GBK) text, as it holds every other text;
// these functions turn them into names of the real file system.

std::filesystem::path native_path(const std::string& ansi_path);

// The directory separator of the platform: '\' on Windows, '/' elsewhere.
char path_separator();

// The process's current directory as ANSI text, without a trailing separator
// added (a root directory keeps its own).
std::string current_directory();

// A regular file (following links); a directory, a FIFO or a device is not one.
bool file_exists(const std::string& ansi_path);

bool directory_exists(const std::string& ansi_path);

#ifndef _WIN32
// Opens a regular file for reading without waiting on a FIFO: a descriptor,
// or -1 when the path is missing, unreadable or not a regular file.
int open_regular_file(const std::filesystem::path& path);
#endif

// Reads the whole file as bytes. False, with `bytes` emptied, when it is not
// a regular file, cannot be opened or a read fails: a read error is never
// taken for the end of the file.
bool read_whole_file(const std::string& ansi_path, std::string& bytes);

// Replaces the file only once its new content is complete: the bytes go to a
// temporary file in the same directory, which is then renamed over the target.
// On failure the old file is untouched and the temporary file is removed.
bool replace_file(const std::string& ansi_path, const std::string& bytes);
