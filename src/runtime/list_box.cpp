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
bool ansi_name(const fs::path& file_name, std::string& name) { return try_path_to_ansi(file_name, name); }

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
    return items_[size_t(n - 1)].text;
}

std::vector<std::string> ListBox::items() const {
    std::vector<std::string> texts;
    texts.reserve(items_.size());
    for (const Item& item : items_) texts.push_back(item.text);
    return texts;
}

fs::path ListBox::file_name(int n) const {
    if (n < 1 || n > count()) return {};
    return items_[size_t(n - 1)].file;
}

void ListBox::insert(int n, const std::string& text) {
    const int position = std::clamp(n, 1, count() + 1);
    items_.insert(items_.begin() + (position - 1), Item{text, {}});
    if (observer_ != nullptr) observer_->line_inserted(*this, position, text);
}

ListingReport ListBox::fill_from_directory(const fs::path& directory, const std::string& pattern) {
    items_.clear();
    ListingReport report;
    std::error_code error;
    for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        // Only directories stay out. A FIFO, a device or a link that leads
        // nowhere, named like a script, is a script that cannot be read: its
        // readers must say so, not pass over it.
        std::error_code entry_error;
        if (it->is_directory(entry_error)) continue;
        const fs::path file = it->path().filename();
        std::string name;
        if (ansi_name(file, name)) {
            if (matches_pattern(name, pattern)) items_.push_back(Item{std::move(name), file});
        } else if (const std::string shown = path_text(file); matches_pattern(shown, pattern)) {
            report.names_without_gbk.push_back(shown);
        }
    }
    report.listed = !error;
    std::stable_sort(items_.begin(), items_.end(),
                     [](const Item& a, const Item& b) { return name_less_ignoring_case(a.text, b.text); });
    if (observer_ != nullptr) observer_->list_reset(*this);
    return report;
}
