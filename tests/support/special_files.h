#pragma once

// Entries of a test's own temporary directory that are not regular files
// (Linux only). Never point a test at the machine's own /dev/null or the
// like: the tests run as root, and a fault would replace it.

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>

inline bool make_fifo(const std::filesystem::path& path) { return mkfifo(path.c_str(), 0644) == 0; }

// A bound socket's file stays behind once the socket is closed.
inline bool make_socket(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.native().size() >= sizeof(address.sun_path)) return false;
    std::strcpy(address.sun_path, path.c_str());
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return bound;
}

// A character device node (the null device's numbers), which only root may
// make: false otherwise, and the test skips.
inline bool make_device(const std::filesystem::path& path) {
    return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}

inline bool make_dangling_link(const std::filesystem::path& path) {
    std::filesystem::create_symlink("missing.sql", path);
    return true;
}

// Unreadable to a plain user only: root reads it unless the test gives up
// its override (WithoutReadOverride).
inline bool make_unreadable_file(const std::filesystem::path& path) {
    std::ofstream(path) << "create procedure p as begin end\r\n";
    std::filesystem::permissions(path, std::filesystem::perms::none);
    return true;
}

// An entry named like a script that is no file to read, as a row of a test table.
struct UnreadableEntry {
    const char* label;
    bool (*make)(const std::filesystem::path& path);  // false when this user cannot make it
};

inline void PrintTo(const UnreadableEntry& row, std::ostream* out) { *out << row.label; }

inline const UnreadableEntry kUnreadableEntries[] = {
    {"dangling_link", make_dangling_link},
    {"fifo", make_fifo},  // opened, it would hold the reader until some writer came
    {"socket", make_socket},
    {"device", make_device},
    {"no_read_permission", make_unreadable_file},
};
