#pragma once

#include <compare>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Paths stay in the platform's own form from end to end (the bytes of the
// name on Linux, normally UTF-8; UTF-16 on Windows), so that a folder whose
// name holds a character that GBK lacks works like any other. Only what the
// operator reads and the package's entry names are GBK.

// A path as the GBK text of a message; a character that GBK lacks becomes '?'.
std::string path_text(const std::filesystem::path& path);
// The same for a directory, ending in the platform's separator.
std::string directory_text(const std::filesystem::path& directory);
// The same text only when GBK holds every character: false, and `ansi`
// untouched, when it does not.
bool try_path_to_ansi(const std::filesystem::path& path, std::string& ansi);

// The file name that the GBK name `ansi_name` (a package entry) stands for,
// as the file system spells it. On Linux bytes that are not GBK are kept as
// they are.
std::filesystem::path path_from_ansi(std::string_view ansi_name);

// The process's current directory; empty when it cannot be had.
std::filesystem::path current_directory();

// A regular file (following links); a directory, a FIFO or a device is not one.
bool file_exists(const std::filesystem::path& path);

bool directory_exists(const std::filesystem::path& path);

#ifndef _WIN32
// Opens a regular file for reading: a descriptor, or -1 when the path is
// missing, unreadable or not a regular file. The type is looked at first, so
// that a FIFO or a device is never opened.
int open_regular_file(const std::filesystem::path& path);
#endif

struct FileCloser {
    void operator()(std::FILE* file) const;
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Opens a regular file for reading in binary; null when it is missing,
// unreadable or no regular file (a FIFO is never opened: it would hold the
// program until a writer came).
FileHandle open_for_reading(const std::filesystem::path& path);

// Reads the whole file as bytes. False, with `bytes` emptied, when it is not
// a regular file, cannot be opened or a read fails: a read error is never
// taken for the end of the file.
bool read_whole_file(const std::filesystem::path& path, std::string& bytes);

// Why the tool must not write a file at `path`, as words that follow the
// path's name in a message ("is a FIFO, not a regular file"); empty when it
// may: nothing stands there yet, or a regular file does, directly or through
// symbolic links. Only looks: nothing at `path` is opened. On Windows the
// device names (NUL, CON, PRN, AUX, COM1-COM9, LPT1-LPT9, also with an
// extension) and \\.\ paths are refused by their name. Every file that the
// tool writes is checked with this before anything is done.
std::string output_file_problem(const std::filesystem::path& path);

// What makes a file itself whatever the path it is reached by: device and
// inode; on Windows the volume and the file ID. A hard link or a symbolic link
// to a file has the file's identity.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t file = 0;

    auto operator<=>(const FileIdentity&) const = default;
};

// None when the file cannot be looked at.
std::optional<FileIdentity> file_identity(const std::filesystem::path& path);

// Whether `a` and `b` name the same file by its identity (device and inode;
// on Windows the volume and the file ID), not by its path: a hard link or a
// symbolic link to a file is that file. False when either cannot be looked at.
bool is_same_file(const std::filesystem::path& a, const std::filesystem::path& b);

// Replaces the file only once its new content is complete: the bytes go to a
// temporary file in the same directory, which is then renamed over the target.
// A symbolic link is followed and stays a link: the file it leads to is
// replaced. A target that output_file_problem() refuses is left alone. On
// failure the old file is untouched and the temporary file is removed.
bool replace_file(const std::filesystem::path& path, const std::string& bytes);
