#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// SHA-256, fed piece by piece, so that a file of any size is digested in one
// read through a small buffer.
class Sha256 {
public:
    Sha256();
    void update(std::string_view bytes);
    // The digest as 64 lower-case hex digits; the object is spent after it.
    std::string hex_digest();

private:
    void compress(const unsigned char* block);

    std::array<std::uint32_t, 8> state_;
    std::array<unsigned char, 64> block_{};
    std::size_t block_used_ = 0;
    std::uint64_t length_ = 0;
};

struct FileDigest {
    std::uint64_t size = 0;
    std::string sha256;
};

// The size and SHA-256 of the file at `path`; none when it is not a regular
// file or cannot be read.
std::optional<FileDigest> digest_file(const std::filesystem::path& path);
