#pragma once

// Makes a directory unreadable for a test, even to root (Linux only).

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <utility>

// Takes every permission from a directory for the life of the object.
class NoPermissions {
public:
    explicit NoPermissions(std::filesystem::path path) : path_(std::move(path)) {
        std::filesystem::permissions(path_, std::filesystem::perms::none);
    }
    ~NoPermissions() { std::filesystem::permissions(path_, std::filesystem::perms::owner_all); }
    NoPermissions(const NoPermissions&) = delete;
    NoPermissions& operator=(const NoPermissions&) = delete;

private:
    std::filesystem::path path_;
};

// Root reads a directory whatever its mode, through two capabilities; this
// thread gives them up for the life of the object (they stay permitted, so
// they come back), so that a directory without read permission is unreadable
// to whoever runs the test. A user without them is not affected.
class WithoutReadOverride {
public:
    WithoutReadOverride() {
        syscall(SYS_capget, &header_, saved_);
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        syscall(SYS_capset, &header_, lowered);
    }
    ~WithoutReadOverride() { syscall(SYS_capset, &header_, saved_); }
    WithoutReadOverride(const WithoutReadOverride&) = delete;
    WithoutReadOverride& operator=(const WithoutReadOverride&) = delete;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
};
