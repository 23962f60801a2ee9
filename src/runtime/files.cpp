#include "runtime/files.h"

#include "runtime/codepage.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

std::filesystem::path native_path(const std::string& ansi_path) {
#ifdef _WIN32
    // Not the narrow constructor: it would read the bytes in another code page.
    return fs::path(ansi_to_utf16(ansi_path));
#else
    std::string utf8;
    if (!try_from_ansi(ansi_path, utf8)) utf8 = ansi_path;  // not GBK: use the bytes as they are
    return fs::path(utf8);
#endif
}

char path_separator() {
#ifdef _WIN32
    return '\\';
#else
    return '/';
#endif
}

std::string current_directory() {
    std::error_code error;
    const fs::path here = fs::current_path(error);
    if (error) return {};
#ifdef _WIN32
    return utf16_to_ansi(here.u16string());
#else
    std::string ansi;
    if (!try_to_ansi(here.string(), ansi)) ansi = here.string();
    return ansi;
#endif
}

bool file_exists(const std::string& ansi_path) {
    std::error_code error;
    return fs::is_regular_file(native_path(ansi_path), error);
}

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

FileHandle open_for_reading(const fs::path& path) {
#ifdef _WIN32
    return FileHandle(_wfopen(path.c_str(), L"rb"));
#else
    return FileHandle(std::fopen(path.c_str(), "rb"));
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

bool read_whole_file(const std::string& ansi_path, std::string& bytes) {
    bytes.clear();
    const fs::path path = native_path(ansi_path);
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

bool replace_file(const std::string& ansi_path, const std::string& bytes) {
    const fs::path target = native_path(ansi_path);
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
