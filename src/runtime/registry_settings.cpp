/*
 * Reads string values from a key under HKEY_LOCAL_MACHINE through its 32-bit view. Every read
 * opens the key anew through OpenKey, which closes it on each path out, then asks for the value's
 * size before fetching it through the wide API. read converts the result to GBK, while read_path
 * keeps it as a path.
 */
#include "runtime/registry_settings.h"

#include "runtime/codepage.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {

// Closes the key on every path out.
class OpenKey {
public:
    explicit OpenKey(const std::wstring& path) {
        // Only query access is requested, and KEY_WOW64_32KEY selects the 32-bit view on 64-bit
        // Windows.
        opened_ = RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, &key_) ==
                  ERROR_SUCCESS;
    }
    ~OpenKey() {
        if (opened_) RegCloseKey(key_);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;

    bool opened() const { return opened_; }
    HKEY key() const { return key_; }

private:
    HKEY key_ = nullptr;
    bool opened_ = false;
};

std::wstring wide(const std::string& ansi) {
    const std::u16string utf16 = ansi_to_utf16(ansi);
    return std::wstring(utf16.begin(), utf16.end());
}

// The string value `name` of the key at `key_path`, as Windows holds it.
bool read_value(const std::string& key_path, const std::string& name, std::wstring& value) {
    const OpenKey key(wide(key_path));
    if (!key.opened()) return false;
    const std::wstring value_name = wide(name);
    DWORD size = 0;
    // This first call passes no buffer and only learns the size in bytes. A missing value, or one
    // that is not REG_SZ, returns false.
    if (RegGetValueW(key.key(), nullptr, value_name.c_str(), RRF_RT_REG_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS)
        return false;
    // The value may grow between the two calls; ERROR_MORE_DATA then asks again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // One extra wchar_t beyond the reported size leaves room for a terminator, so a size of 10
        // bytes gives a 6-unit buffer.
        std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
        DWORD length = DWORD(buffer.size() * sizeof(wchar_t));
        const LSTATUS status =
            RegGetValueW(key.key(), nullptr, value_name.c_str(), RRF_RT_REG_SZ, nullptr, buffer.data(), &length);
        if (status == ERROR_MORE_DATA) {
            // On ERROR_MORE_DATA the length holds the size now needed, and the next buffer is
            // built from it. After three such attempts the read gives up.
            size = length;
            continue;
        }
        if (status != ERROR_SUCCESS) return false;
        value.assign(buffer.data());  // the length counts the terminating zero
        return true;
    }
    return false;
}

}  // namespace

RegistrySettings::RegistrySettings(std::string key_path) : key_path_(std::move(key_path)) {}

bool RegistrySettings::read(const std::string& name, std::string& target) const {
    std::wstring value;
    if (!read_value(key_path_, name, value)) return false;
    target = utf16_to_ansi(std::u16string(value.begin(), value.end()));
    return true;
}

bool RegistrySettings::read_path(const std::string& name, std::filesystem::path& target) const {
    std::wstring value;
    if (!read_value(key_path_, name, value)) return false;
    target = std::filesystem::path(value);
    return true;
}

std::string RegistrySettings::problem() const {
    // A temporary OpenKey opens the key and closes it at once, and if the key opens there is no
    // problem.
    if (OpenKey(wide(key_path_)).opened()) return {};
    return origin({}) + ": not found or cannot be read";
}

std::string RegistrySettings::origin(const std::string&) const {
    return "registry key HKEY_LOCAL_MACHINE\\" + key_path_ + " (32-bit view)";
}
