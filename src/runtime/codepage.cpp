#include "runtime/codepage.h"

#include "runtime/ascii_text.h"

#ifdef _WIN32
#include <windows.h>

#include <algorithm>
#else
#include <bit>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#endif

namespace {

constexpr unsigned kAnsiCodePage = 936;

#ifdef _WIN32
constexpr wchar_t kReplacementCharacter = 0xFFFD;

// Both exact conversions leave `out` untouched when they fail.
bool widen_exact(std::string_view text, unsigned code_page, std::wstring& out) {
    if (text.empty()) {
        out.clear();
        return true;
    }
    const int size = MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), nullptr, 0);
    if (size <= 0) return false;
    std::wstring wide(size_t(size), L'\0');
    MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), wide.data(), size);
    out = std::move(wide);
    return true;
}

// Without best-fit mapping: a character GBK lacks is a loss, not a look-alike.
bool narrow_exact(std::wstring_view wide, unsigned code_page, std::string& out) {
    if (wide.empty()) {
        out.clear();
        return true;
    }
    const bool utf8 = code_page == CP_UTF8;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL lossy = FALSE;
    BOOL* lossy_flag = utf8 ? nullptr : &lossy;
    const int size = WideCharToMultiByte(code_page, flags, wide.data(), int(wide.size()), nullptr, 0, nullptr, lossy_flag);
    if (size <= 0 || lossy) return false;
    std::string narrow(size_t(size), '\0');
    WideCharToMultiByte(code_page, flags, wide.data(), int(wide.size()), narrow.data(), size, nullptr, nullptr);
    out = std::move(narrow);
    return true;
}

// UTF-8 to UTF-16 with each malformed sequence as U+FFFD.
std::wstring widen_utf8(std::string_view text) {
    if (text.empty()) return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    if (size <= 0) return {};
    std::wstring wide(size_t(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), size);
    return wide;
}

bool is_private_use(wchar_t c) { return c >= 0xE000 && c <= 0xF8FF; }

// Code page 936 maps GBK's user-defined areas and a few pairs that GBK
// leaves open (0xA1 0x5D among them) to private-use characters; GBK assigns
// none of them, and iconv's GBK refuses them. So that a text reads the same
// on both systems, they are no characters here either.
bool widen_assigned(std::string_view text, std::wstring& out) {
    std::wstring wide;
    if (!widen_exact(text, kAnsiCodePage, wide) || std::any_of(wide.begin(), wide.end(), is_private_use)) return false;
    out = std::move(wide);
    return true;
}

// Windows would turn a byte that is not GBK into a private-use character;
// one U+FFFD per lost character says what happened, as iconv's path does. A
// pair that GBK does not assign is one lost character, so its trail byte (a
// ']' or a quote to the code that quoted the text) never stands alone.
std::wstring widen_gbk(std::string_view text) {
    std::wstring wide;
    if (widen_assigned(text, wide)) return wide;
    std::wstring piece;
    for (size_t at = 0; at < text.size();) {
        const size_t length = gbk_character_length(text, at);
        if (widen_assigned(text.substr(at, length), piece)) wide += piece;
        else wide += kReplacementCharacter;
        at += length;
    }
    return wide;
}

// Windows would write one '?' per UTF-16 unit; a surrogate pair is one character.
std::string narrow_gbk(std::wstring_view wide) {
    std::string out;
    if (narrow_exact(wide, kAnsiCodePage, out)) return out;
    std::string piece;
    for (size_t at = 0; at < wide.size();) {
        const bool pair = IS_HIGH_SURROGATE(wide[at]) && at + 1 < wide.size() && IS_LOW_SURROGATE(wide[at + 1]);
        const size_t length = pair ? 2 : 1;
        out += narrow_exact(wide.substr(at, length), kAnsiCodePage, piece) ? piece : std::string(1, '?');
        at += length;
    }
    return out;
}

bool convert_utf8_to_ansi(std::string_view text, bool strict, std::string& out) {
    if (!strict) {
        out = narrow_gbk(widen_utf8(text));
        return true;
    }
    std::wstring wide;
    return widen_exact(text, CP_UTF8, wide) && narrow_exact(wide, kAnsiCodePage, out);
}

bool convert_ansi_to_utf8(std::string_view text, bool strict, std::string& out) {
    std::wstring wide;
    if (!strict) wide = widen_gbk(text);
    else if (!widen_assigned(text, wide)) return false;
    return narrow_exact(wide, CP_UTF8, out);
}

bool check_utf8(std::string_view text) {
    std::wstring wide;
    return widen_exact(text, CP_UTF8, wide);
}

std::u16string convert_ansi_to_utf16(std::string_view text) {
    const std::wstring wide = widen_gbk(text);
    return std::u16string(wide.begin(), wide.end());
}
bool convert_utf16_to_ansi(std::u16string_view text, bool strict, std::string& out) {
    const std::wstring wide(text.begin(), text.end());
    if (strict) return narrow_exact(wide, kAnsiCodePage, out);
    out = narrow_gbk(wide);
    return true;
}
#else
const char* const kUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

// Bytes of the input character that starts at `lead`: a whole UTF-8
// sequence, so that one unconvertible character gives one replacement.
size_t utf8_sequence_length(const char* lead, size_t left) {
    const auto byte = static_cast<unsigned char>(*lead);
    const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    size_t valid = 1;
    while (valid < length && valid < left && (static_cast<unsigned char>(lead[valid]) & 0xC0) == 0x80) ++valid;
    return valid;
}

// Bytes of the UTF-16 character that starts at `lead`: a surrogate pair is one.
size_t utf16_sequence_length(const char* lead, size_t left) {
    if (left < 4) return left < 2 ? left : 2;
    char16_t units[2];
    std::memcpy(units, lead, sizeof units);
    const bool pair = units[0] >= 0xD800 && units[0] <= 0xDBFF && units[1] >= 0xDC00 && units[1] <= 0xDFFF;
    return pair ? 4 : 2;
}

size_t sequence_length(std::string_view from, const char* lead, size_t left) {
    if (from == "UTF-8") return utf8_sequence_length(lead, left);
    if (from == kUtf16) return utf16_sequence_length(lead, left);
    return gbk_character_length(std::string_view(lead, left), 0);
}

// One conversion; on an invalid or unconvertible sequence either stops
// (strict) or writes `replacement` and skips that input character: from GBK
// a pair that GBK does not assign is one character, its trail byte (perhaps
// a ']' or a quote) never a character of its own.
bool convert(const char* to, const char* from, std::string_view text, bool strict,
             std::string_view replacement, std::string& out) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string result;
    result.reserve(text.size() * 2);
    char* in = const_cast<char*>(text.data());
    size_t in_left = text.size();
    char buffer[4096];
    bool ok = true;
    while (in_left > 0) {
        char* out_ptr = buffer;
        size_t out_left = sizeof buffer;
        const size_t rc = iconv(cd, &in, &in_left, &out_ptr, &out_left);
        result.append(buffer, size_t(out_ptr - buffer));
        if (rc != size_t(-1) || errno == E2BIG) continue;
        if (strict) { ok = false; break; }
        result.append(replacement);
        const size_t skip = sequence_length(from, in, in_left);
        in += skip;
        in_left -= skip;
    }
    iconv_close(cd);
    if (ok) out = std::move(result);
    return ok;
}

bool convert_utf8_to_ansi(std::string_view text, bool strict, std::string& out) {
    return convert("GBK", "UTF-8", text, strict, "?", out);
}
bool convert_ansi_to_utf8(std::string_view text, bool strict, std::string& out) {
    return convert("UTF-8", "GBK", text, strict, "\xEF\xBF\xBD", out);
}
bool check_utf8(std::string_view text) {
    std::string utf16;
    return convert(kUtf16, "UTF-8", text, /*strict=*/true, {}, utf16);
}

std::u16string convert_ansi_to_utf16(std::string_view text) {
    static constexpr char16_t kReplacement = u'\uFFFD';
    std::string bytes;
    convert(kUtf16, "GBK", text, /*strict=*/false,
            std::string_view(reinterpret_cast<const char*>(&kReplacement), sizeof kReplacement), bytes);
    std::u16string wide(bytes.size() / sizeof(char16_t), u'\0');
    std::memcpy(wide.data(), bytes.data(), wide.size() * sizeof(char16_t));
    return wide;
}
bool convert_utf16_to_ansi(std::u16string_view text, bool strict, std::string& out) {
    return convert("GBK", kUtf16, std::string_view(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t)),
                   strict, "?", out);
}
#endif

}  // namespace

std::string to_ansi(std::string_view utf8) {
    std::string out;
    convert_utf8_to_ansi(utf8, /*strict=*/false, out);
    return out;
}

std::string from_ansi(std::string_view ansi) {
    std::string out;
    convert_ansi_to_utf8(ansi, /*strict=*/false, out);
    return out;
}

std::u16string ansi_to_utf16(std::string_view ansi) { return convert_ansi_to_utf16(ansi); }

std::string utf16_to_ansi(std::u16string_view utf16) {
    std::string out;
    convert_utf16_to_ansi(utf16, /*strict=*/false, out);
    return out;
}

bool try_to_ansi(std::string_view utf8, std::string& out) {
    return convert_utf8_to_ansi(utf8, /*strict=*/true, out);
}

bool try_from_ansi(std::string_view ansi, std::string& out) {
    return convert_ansi_to_utf8(ansi, /*strict=*/true, out);
}

bool try_utf16_to_ansi(std::u16string_view utf16, std::string& out) {
    return convert_utf16_to_ansi(utf16, /*strict=*/true, out);
}

bool is_utf8(std::string_view text) { return check_utf8(text); }
