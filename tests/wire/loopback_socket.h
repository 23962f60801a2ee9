#pragma once

#include <cstdint>
#include <string>

// A TCP socket bound to a free port of 127.0.0.1, for a port that refuses
// (closed at once) or one that takes connections and never answers.
class LoopbackSocket {
public:
    LoopbackSocket();  // throws when no port can be bound
    ~LoopbackSocket() { close(); }
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;

    std::string port() const { return std::to_string(port_); }
    void listen();
    void close();
    // Whether a client has connected; the socket never accepts.
    bool was_reached() const;

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};
