#pragma once

#include "runtime/text_settings.h"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

// Settings from an INI file that says one thing per value. Each line is
// blank, a comment (its first non-blank character ';' or '#'), or NAME=value
// at the start of the line, the value being the rest of the line without the
// blanks around it (a ';' inside it is part of it). Anything else (a name
// given twice, a section header, an indented line, a line without '=') makes
// the whole file unusable: problem() names the file and the line, and every
// value reads as missing, so that no value is taken from a file that may
// mean another one. Names match without regard to ASCII letter case, as
// registry value names do. The file is UTF-8 (a leading byte-order mark is
// passed over), its lines end in LF or CR LF; it is read once, on
// construction.
class IniSettings : public TextSettings {
public:
    explicit IniSettings(std::filesystem::path file);

    std::string problem() const override { return problem_; }
    // The file, and the line when the file holds the value.
    std::string origin(const std::string& name) const override;

protected:
    const std::string* text(const std::string& name) const override;

private:
    struct Value {
        std::string text;  // as written in the file
        int line = 0;
    };

    void parse(std::string_view bytes);
    // Takes one line; false, with the problem set, when it is none of the three kinds.
    bool take_line(std::string_view line, int number);
    std::string file_text() const;
    const Value* find(const std::string& name) const;

    std::filesystem::path file_;
    std::map<std::string, Value> values_;  // by upper-case name
    std::string problem_;
};
