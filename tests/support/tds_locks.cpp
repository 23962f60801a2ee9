#include "tds_locks.h"

namespace {

// The resource named by "@Resource = N'<name>'"; none when the text names none.
std::optional<std::string> resource_of(const std::string& text) {
    const std::string head = "@Resource = N'";
    const std::size_t start = text.find(head);
    if (start == std::string::npos) return std::nullopt;
    const std::size_t end = text.find('\'', start + head.size());
    if (end == std::string::npos) return std::nullopt;
    return text.substr(start + head.size(), end - start - head.size());
}

}  // namespace

std::optional<PeerAnswer> AppLocks::answer(int connection, const std::string& text) {
    const bool takes = text.find("sp_getapplock") != std::string::npos;
    const bool releases = text.find("sp_releaseapplock") != std::string::npos;
    if (!takes && !releases) return std::nullopt;
    const std::optional<std::string> resource = resource_of(text);
    if (!resource) return PeerAnswer::fail(201, "Procedure expects parameter '@Resource', which was not supplied.");
    return takes ? take(connection, *resource) : release(connection, *resource);
}

PeerAnswer AppLocks::take(int connection, const std::string& resource) {
    const auto it = held_.find(resource);
    if (it == held_.end()) {
        held_.emplace(resource, Held{connection, 1});
        return PeerAnswer::row("0");
    }
    if (it->second.connection == connection) {
        ++it->second.count;
        return PeerAnswer::row("0");
    }
    if (refusal_error) return PeerAnswer::row_after_error("-1", refusal_error->number, refusal_error->message);
    return PeerAnswer::row("-1");
}

PeerAnswer AppLocks::release(int connection, const std::string& resource) {
    const auto it = held_.find(resource);
    if (it == held_.end() || it->second.connection != connection)
        return PeerAnswer::fail(1223, "Cannot release the application lock (Database Principal: 'public', Resource: '" +
                                          resource + "') because it is not currently held.");
    if (--it->second.count == 0) held_.erase(it);
    return PeerAnswer::uncounted();
}

void AppLocks::release_all(int connection) {
    std::erase_if(held_, [connection](const auto& entry) { return entry.second.connection == connection; });
}

std::optional<int> AppLocks::holder(const std::string& resource) const {
    const auto it = held_.find(resource);
    if (it == held_.end()) return std::nullopt;
    return it->second.connection;
}
