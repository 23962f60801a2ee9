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
