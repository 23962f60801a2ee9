#include "runtime/files.h"

#include "runtime/codepage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string_view>
#include <system_error>

#ifdef _WIN32
#include <windows.h>

#include <cwctype>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

std::string path_text(const fs::path& path) {
#ifdef _WIN32
    return utf16_to_ansi(path.u16string());
#else
    return to_ansi(path.string());
#endif
}

std::string directory_text(const fs::path& directory) { return path_text(directory / ""); }

bool try_path_to_ansi(const fs::path& path, std::string& ansi) {
#ifdef _WIN32
    return try_utf16_to_ansi(path.u16string(), ansi);
#else
    return try_to_ansi(path.string(), ansi);
#endif
}

fs::path path_from_ansi(std::string_view ansi_name) {
#ifdef _WIN32
    return fs::path(ansi_to_utf16(ansi_name));
#else
    std::string utf8;
    if (!try_from_ansi(ansi_name, utf8)) return fs::path(std::string(ansi_name));
    return fs::path(utf8);
#endif
}

fs::path current_directory() {
    std::error_code error;
    fs::path here = fs::current_path(error);
    if (error) return {};
    return here;
}

#ifndef _WIN32
int open_regular_file(const fs::path& path) {
    // Opening a device may act on it (a tape rewinds), so only a regular
    // file is opened. O_NONBLOCK covers one swapped in since the look: the
    // open then does not wait for a FIFO's writer, and the fstat refuses it.
    struct stat before {};
    if (::stat(path.c_str(), &before) != 0 || !S_ISREG(before.st_mode)) return -1;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) return fd;
    ::close(fd);
    return -1;
}
#endif

bool file_exists(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

bool directory_exists(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

void FileCloser::operator()(std::FILE* file) const { std::fclose(file); }

// Only a regular file: a FIFO would hold the program until some writer came,
// and a directory or a device is no file to read.
FileHandle open_for_reading(const fs::path& path) {
#ifdef _WIN32
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return nullptr;
    return FileHandle(_wfopen(path.c_str(), L"rb"));
#else
    const int fd = open_regular_file(path);
    if (fd < 0) return nullptr;
    std::FILE* file = fdopen(fd, "rb");
    if (file == nullptr) ::close(fd);
    return FileHandle(file);
#endif
}

namespace {

// Reads the file into a buffer of its size, and on until its end, so that a
// file that grew since its size was taken is still read whole. No spare
// capacity stays behind: thousands of scripts are held at once when a
// package is built.
bool read_to_end(std::FILE* file, std::string& bytes, size_t expected) {
    bytes.resize(expected);
    const size_t filled = std::fread(bytes.data(), 1, expected, file);
    if (filled < expected) {
        bytes.resize(filled);
        return !std::ferror(file);
    }
    std::array<char, 8192> more;
    for (size_t got; (got = std::fread(more.data(), 1, more.size(), file)) > 0;) bytes.append(more.data(), got);
    if (bytes.size() > expected) bytes.shrink_to_fit();
    return !std::ferror(file);
}

}  // namespace

bool read_whole_file(const fs::path& path, std::string& bytes) {
    bytes.clear();
    const FileHandle file = open_for_reading(path);
    if (!file) return false;
    std::error_code error;
    const auto size = fs::file_size(path, error);
    if (error || !read_to_end(file.get(), bytes, size_t(size))) {
        bytes.clear();
        return false;
    }
    return true;
}

namespace {

fs::path temporary_beside(const fs::path& target) {
    std::random_device seed;
    // A hidden name beside the target, so that the rename stays in one file
    // system; joined as paths, so that the name keeps its native form.
    fs::path name(".");
    name += target.filename();
    name += ".";
    name += std::to_string(seed());
    name += ".tmp";
    return target.parent_path() / name;
}

bool write_bytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.flush();
    return bool(out);
}

#ifdef _WIN32
bool equal_ignoring_case(std::wstring_view a, std::wstring_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towupper(x) == std::towupper(y);
           });
}

// Windows opens a device for these names in any directory, with any
// extension, and whatever spaces end the name before its extension.
bool is_device_name(const fs::path& path) {
    static const std::array<std::wstring_view, 6> plain{L"NUL", L"CON", L"PRN", L"AUX", L"CONIN$", L"CONOUT$"};
    const fs::path file_name = path.filename();
    std::wstring_view name(file_name.native());
    name = name.substr(0, name.find(L'.'));
    while (!name.empty() && name.back() == L' ') name.remove_suffix(1);
    for (const std::wstring_view device : plain)
        if (equal_ignoring_case(name, device)) return true;
    const bool numbered_port = name.size() == 4 && (equal_ignoring_case(name.substr(0, 3), L"COM") ||
                                                    equal_ignoring_case(name.substr(0, 3), L"LPT"));
    return numbered_port && ((name[3] >= L'1' && name[3] <= L'9') || name[3] == L'\u00B9' ||
                              name[3] == L'\u00B2' || name[3] == L'\u00B3');
}

// \\.\ names a device or a pipe, never a file of a drive.
bool is_device_path(const fs::path& path) {
    const std::wstring_view native(path.native());
    return native.size() >= 4 && (native[0] == L'\\' || native[0] == L'/') &&
           (native[1] == L'\\' || native[1] == L'/') && native[2] == L'.' && (native[3] == L'\\' || native[3] == L'/');
}
#endif

std::string type_problem(fs::file_type type) {
    switch (type) {
        case fs::file_type::not_found:
        case fs::file_type::regular: return {};
        case fs::file_type::directory: return "is a directory, not a regular file";
        case fs::file_type::fifo: return "is a FIFO, not a regular file";
        case fs::file_type::socket: return "is a socket, not a regular file";
        case fs::file_type::block:
        case fs::file_type::character: return "is a device, not a regular file";
        case fs::file_type::none: return "cannot be looked at (a loop of links, or no permission)";
        default: return "is not a regular file";
    }
}

// The file that writing `path` replaces: `path` itself, or the file that its
// chain of symbolic links leads to, so that the links stay links.
fs::path file_behind_links(fs::path path) {
    // As many hops as Linux follows; a longer chain is a loop, which the
    // type check then refuses.
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(path, error))) return path;
        const fs::path target = fs::read_symlink(path, error);
        if (error) return path;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path;
}

}  // namespace

std::optional<FileIdentity> file_identity(const fs::path& path) {
#ifdef _WIN32
    // No access asked: only the handle's information is read, and a
    // directory opens with the backup flag.
    const HANDLE handle = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(handle, &info) != 0;
    CloseHandle(handle);
    if (!known) return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber, (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
#else
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileIdentity{std::uint64_t(info.st_dev), std::uint64_t(info.st_ino)};
#endif
}

std::string output_file_problem(const fs::path& path) {
#ifdef _WIN32
    if (is_device_path(path)) return "is a device path, not a file";
    if (is_device_name(path)) return "is the name of a Windows device, not of a file";
#endif
    std::error_code error;
    return type_problem(fs::status(path, error).type());
}

bool is_same_file(const fs::path& a, const fs::path& b) {
    const std::optional<FileIdentity> first = file_identity(a);
    return first && first == file_identity(b);
}

bool replace_file(const fs::path& path, const std::string& bytes) {
    if (!output_file_problem(path).empty()) return false;
    const fs::path target = file_behind_links(path);
    const fs::path temporary = temporary_beside(target);
    std::error_code error;
    if (!write_bytes(temporary, bytes)) {
        fs::remove(temporary, error);
        return false;
    }
    fs::rename(temporary, target, error);
    if (error) {
        fs::remove(temporary, error);
        return false;
    }
    return true;
}
