/*
 * Reads the settings file once, at construction: a leading byte-order mark is skipped, the text is
 * split into lines, and take_line checks each line in order. The first bad line records problem_
 * and empties values_, so every later lookup finds nothing. Lookups upper-case the name to match
 * the map's keys, and origin() adds the line a value came from.
 */
#include "runtime/ini_settings.h"

#include "runtime/ascii_text.h"
#include "runtime/files.h"

#include <algorithm>
#include <system_error>

namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view trim_blanks(std::string_view text) {
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    // first was found, so find_last_not_of cannot be npos: "  ab \t" gives first 2, last 3, "ab".
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool is_name(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == '.';
    });
}

// Why a line that is neither blank nor a comment is not NAME=value; empty when it is.
std::string_view shape_problem(std::string_view line) {
    // Only called for a line with content, so the trimmed line and line.front() are never empty.
    if (trim_blanks(line).front() == '[') return "a section header; the settings take no sections";
    // Some readers take an indented line as more of the value above it.
    if (kBlanks.find(line.front()) != std::string_view::npos)
        return "an indented line, which could be read as continuing the value before it";
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) return "neither NAME=value, a comment nor a blank line";
    if (!is_name(trim_blanks(line.substr(0, equals)))) return "no name before '=' (letters, digits, '_', '-', '.')";
    return {};
}

}  // namespace

IniSettings::IniSettings(std::filesystem::path file) : file_(std::move(file)) {
    std::string bytes;
    if (read_whole_file(file_, bytes)) {
        parse(bytes);
        return;
    }
    std::error_code error;
    // The error_code form of exists never throws; an error reads as "not found".
    problem_ = file_text() + ": " + (std::filesystem::exists(file_, error) ? "cannot be read" : "not found");
}

void IniSettings::parse(std::string_view bytes) {
    if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
    for (int number = 1; !bytes.empty(); ++number) {
        // With no newline left, find gives npos and min clamps it, so a last line without LF is
        // still taken.
        const size_t end = std::min(bytes.find('\n'), bytes.size());
        std::string_view line = bytes.substr(0, end);
        // end + 1 may pass the end: "A=1" has end 3, size 3, and all three bytes go.
        bytes.remove_prefix(std::min(end + 1, bytes.size()));
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (!take_line(line, number)) {
            // Drops the lines already taken, so a bad file gives no values at all.
            values_.clear();
            return;
        }
    }
}

bool IniSettings::take_line(std::string_view line, int number) {
    const std::string_view content = trim_blanks(line);
    if (content.empty() || content.front() == ';' || content.front() == '#') return true;
    std::string why(shape_problem(line));
    const size_t equals = line.find('=');
    // Without '=', substr(0, npos) is the whole line, but why is then set and nothing is stored.
    const std::string name = upper_ascii(trim_blanks(line.substr(0, equals)));
    if (const auto it = values_.find(name); why.empty() && it != values_.end())
        why = name + " given twice (first on line " + std::to_string(it->second.line) + ")";
    if (why.empty()) {
        // why is empty only when '=' was found, so equals + 1 is in range.
        values_.emplace(name, Value{std::string(trim_blanks(line.substr(equals + 1))), number});
        return true;
    }
    problem_ = file_text() + ", line " + std::to_string(number) + ": " + why;
    return false;
}

std::string IniSettings::file_text() const { return "settings file '" + path_text(file_) + "'"; }

const IniSettings::Value* IniSettings::find(const std::string& name) const {
    const auto it = values_.find(upper_ascii(name));
    return it == values_.end() ? nullptr : &it->second;
}

const std::string* IniSettings::text(const std::string& name) const {
    const Value* value = find(name);
    return value == nullptr ? nullptr : &value->text;
}

std::string IniSettings::origin(const std::string& name) const {
    const Value* value = find(name);
    return value == nullptr ? file_text() : file_text() + ", line " + std::to_string(value->line);
}
