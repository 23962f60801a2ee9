#pragma once

#include <filesystem>
#include <string>

// A fresh directory under the system's temporary directory, removed with its
// contents when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The directory as a setting holds it (ANSI text, PATH=...).
    std::string ansi() const;
    // Writes `bytes` to `name` (a UTF-8 relative path) and returns its full path.
    std::filesystem::path write(const std::string& name, const std::string& bytes) const;

private:
    std::filesystem::path path_;
};

std::string read_bytes(const std::filesystem::path& path);
