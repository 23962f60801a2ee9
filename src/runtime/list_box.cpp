#include "runtime/list_box.h"

#include "runtime/ascii_text.h"
#include "runtime/codepage.h"
#include "runtime/files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Bytes compare unsigned, so that GBK lead bytes sort after ASCII.
unsigned char fold(char c) { return static_cast<unsigned char>(lower_ascii(c)); }

bool match_from(const std::string& name, size_t n, const std::string& pattern, size_t p) {
    while (p < pattern.size()) {
        if (pattern[p] == '*') {
            for (size_t rest = n; rest <= name.size(); ++rest)
                if (match_from(name, rest, pattern, p + 1)) return true;
            return false;
        }
        if (n == name.size()) return false;
        if (pattern[p] != '?' && fold(pattern[p]) != fold(name[n]))
            return false;
        ++n;
        ++p;
    }
    return n == name.size();
}

// The listing's name of a directory entry as ANSI text; false when the name
// has no GBK form (such a file cannot be named in the package or the list).
bool ansi_name(const fs::directory_entry& entry, std::string& name) {
#ifdef _WIN32
    return try_utf16_to_ansi(entry.path().filename().u16string(), name);
#else
    return try_to_ansi(entry.path().filename().string(), name);
#endif
}

}  // namespace

bool matches_pattern(const std::string& name, const std::string& pattern) {
    return match_from(name, 0, pattern, 0);
}

bool name_less_ignoring_case(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return fold(x) < fold(y);
    });
}

std::string ListBox::item(int n) const {
    if (n < 1 || n > count()) return {};
    return items_[size_t(n - 1)];
}

void ListBox::insert(int n, const std::string& text) {
    const int position = std::clamp(n, 1, count() + 1);
    items_.insert(items_.begin() + (position - 1), text);
    if (on_insert) on_insert(position, text);
}

void ListBox::fill_from_directory(const std::string& ansi_directory, const std::string& pattern) {
    items_.clear();
    std::error_code error;
    for (fs::directory_iterator it(native_path(ansi_directory), error), end; !error && it != end; it.increment(error)) {
        std::error_code entry_error;
        std::string name;
        if (!it->is_regular_file(entry_error) || !ansi_name(*it, name)) continue;
        if (matches_pattern(name, pattern)) items_.push_back(std::move(name));
    }
    std::stable_sort(items_.begin(), items_.end(), name_less_ignoring_case);
    if (on_reset) on_reset();
}
