#include "runtime/files.h"

#include "runtime/codepage.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <system_error>

#ifndef _WIN32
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
    // Without O_NONBLOCK the open itself waits for a FIFO's writer; on a
    // regular file the flag changes nothing.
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

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Only a regular file: a FIFO would hold the program until some writer came,
// and a directory or a device is no file to read whole.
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

// Reads until the end of the file, so that a file that grew since its size
// was taken is still read whole.
bool read_to_end(std::FILE* file, std::string& bytes, size_t expected) {
    bytes.resize(expected);
    size_t filled = std::fread(bytes.data(), 1, expected, file);
    while (filled == bytes.size() && !std::feof(file) && !std::ferror(file)) {
        bytes.resize(bytes.size() + 65536);
        filled += std::fread(bytes.data() + filled, 1, bytes.size() - filled, file);
    }
    bytes.resize(filled);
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

}  // namespace

bool replace_file(const fs::path& target, const std::string& bytes) {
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
