/*
 * Makes a uniquely named directory under the system temporary directory, writes files into it by
 * UTF-8 relative names, and deletes it with all it holds when the object is destroyed; read_bytes
 * gives back a file's bytes unchanged.
 */
#include "temp_dir.h"

#include "runtime/files.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::random_device seed;
    // A random number names each candidate, and create_directory returns false when that name is
    // taken, so a clash just tries another; 100 clashes in a row end in the exception.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = fs::temp_directory_path() / ("dbup-test-" + std::to_string(seed()));
        if (fs::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary directory");
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Owner rights on the directory are added back before removal; errors are dropped because a
    // destructor must not throw.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

namespace {

// UTF-8 names, whatever narrow strings mean to the platform's paths.
fs::path from_utf8(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

}  // namespace

std::string TempDir::ansi() const { return path_text(path_); }

fs::path TempDir::write(const std::string& name, const std::string& bytes) const {
    const fs::path target = path_ / from_utf8(name);
    fs::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + target.string());
    return target;
}

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
