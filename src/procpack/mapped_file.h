#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

// A file's bytes for reading whole, without copying them: mapped read-only
// into memory where the platform allows, else read into a buffer. Listing a
// package of hundreds of megabytes then costs about what reading it through
// the page cache costs. The file must not be truncated while it is mapped;
// the builder never does that, as it replaces "db.dat" by renaming.
class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // False when the file cannot be opened or read.
    bool open(const std::filesystem::path& path);
    std::string_view bytes() const { return bytes_; }

private:
    void unmap();

    void* mapping_ = nullptr;
    std::size_t mapped_size_ = 0;
    std::string buffer_;  // when not mapped
    std::string_view bytes_;
};
