#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The byte layout of the procedure package "db.dat": entries written back to
// back, then the end marker. An entry is
//     "$$$$$$" name "^^^^" body "####"
// where the body is the script with its bytes in reverse order. Nothing else
// is in the file: no header, no counts, no line ends, no conversion of bytes.
inline constexpr std::string_view kNameHead = "$$$$$$";
inline constexpr std::string_view kBodyHead = "^^^^";
inline constexpr std::string_view kBodyEnd = "####";
inline constexpr std::string_view kPackageEnd = "@@@@";

struct PackageEntry {
    std::string name;    // the script file's name as listed (ANSI)
    std::string script;  // the script's bytes, in reading order

    bool operator==(const PackageEntry&) const = default;
};

// One entry as it lies inside the package bytes; valid while they live.
struct EntryView {
    std::string_view name;
    std::string_view reversed_body;
};

struct PackageSplit {
    // Every entry of a whole package; of a damaged one, those before the damage.
    std::vector<EntryView> entries;
    bool damaged = false;
    std::size_t damage_offset = 0;  // where the part that does not split starts
};

// Plain byte reversal: its own inverse, so double-byte characters come back
// whole after the second reversal.
std::string reverse_bytes(std::string_view bytes);

void append_entry(std::string& package, std::string_view name, std::string_view script);
std::string write_package(const std::vector<PackageEntry>& entries);

// Where `package`, written from `entries`, fails to split back into them:
// the index of the first entry that does not come back exactly as it went in
// (a marker inside its name or script, or one formed at their edges, such as
// a script that begins with '#' or a name that ends with '^'); entries.size()
// when every entry comes back whole.
std::size_t first_entry_lost(std::string_view package, const std::vector<PackageEntry>& entries);

// Splits the whole package in one pass over its bytes; entries view into
// `package`. Damaged: what remains is neither "@@@@" nor holds a "####"
// (empty, truncated, anything after "@@@@"), or an entry has no "^^^^" after
// its six-byte name head. The head's bytes themselves are not compared.
PackageSplit split_package(std::string_view package);
