#include "report/store_summary_reader.h"

#include "procpack/procpack_texts.h"
#include "report/file_chunks.h"
#include "runtime/codepage.h"
#include "runtime/files.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string_view>

using json = nlohmann::json;

namespace {

// The top-level fields the summary reads; every other one is passed over.
enum class Field { other, tool, format, server, database, started, marker_before, marker_after, problem, reason,
                   exit_status, messages, checks };

Field field_named(std::string_view key) {
    static constexpr std::pair<std::string_view, Field> kFields[] = {
        {"tool", Field::tool},         {"format", Field::format},
        {"server", Field::server},     {"database", Field::database},
        {"started", Field::started},   {"marker_before", Field::marker_before},
        {"marker_after", Field::marker_after}, {"problem", Field::problem},
        {"reason", Field::reason},     {"exit_status", Field::exit_status},
        {"messages", Field::messages}, {"checks", Field::checks},
    };
    for (const auto& [name, field] : kFields)
        if (name == key) return field;
    return Field::other;
}

// The window's two notices of success: a report without `reason` shows its
// last message that is neither, since after the script-directory rebuild the
// first message is always a success, whatever failed later.
bool is_success_notice(const std::string& utf8_text) {
    static const std::string rebuilt = from_ansi(procpack_texts().rebuild_succeeded);
    static const std::string updated = from_ansi(procpack_texts().update_succeeded);
    return utf8_text == rebuilt || utf8_text == updated;
}

// What the summary keeps of one report while its events stream by. Depth 1
// is the report's own object, 2 the arrays `messages` and `checks`, 3 their
// items; nothing deeper is looked at.
class SummaryEvents {
public:
    SummaryEvents(StoreSummary& summary, FileChunks& chunks) : summary_(summary), chunks_(chunks) {}

    // The problem with what was read, empty when it is a report.
    std::string problem() const {
        if (!is_object_ || tool_ != "dbupgrade") return "is not a dbupgrade report";
        if (!exit_status_valid_)
            return "is not a dbupgrade report: its exit_status is not an integer from 0 to 255";
        if (!format_known_) return "is not a dbupgrade report: its format is not 1 or 2";
        return {};
    }

    // The reason the line shows: the report's own, else its problem, else its
    // last message of a failure.
    std::string reason() const {
        if (!reason_.empty()) return reason_;
        if (!problem_.empty()) return problem_;
        return last_failure_;
    }

    bool null() {
        if (at_top()) top_value();
        return true;
    }
    bool boolean(bool) { return null(); }
    bool number_integer(std::int64_t value) {
        if (at_top()) top_number(value >= 0, std::uint64_t(value));
        return true;
    }
    bool number_unsigned(std::uint64_t value) {
        if (at_top()) top_number(/*whole=*/true, value);
        return true;
    }
    bool number_float(double, const std::string&) { return null(); }
    bool binary(json::binary_t&) { return null(); }

    bool string(std::string& value) {
        if (at_top()) top_text(value);
        else if (in_item()) item_text(value);
        return true;
    }

    bool key(std::string& name) {
        if (depth_ == 1) field_ = field_named(name);
        else if (in_item()) item_key_ = name;
        return true;
    }

    bool start_object(std::size_t) {
        if (depth_ == 0) is_object_ = true;
        else if (at_top()) top_container();
        ++depth_;
        if (in_item()) item_title_.clear(), item_text_.clear(), item_key_.clear();
        return true;
    }
    bool end_object() {
        if (in_item()) end_item();
        --depth_;
        return true;
    }

    bool start_array(std::size_t) {
        const bool list = at_top() && (field_ == Field::messages || field_ == Field::checks);
        if (at_top()) top_container();
        ++depth_;
        if (!list) return true;
        list_ = field_;
        if (list_ == Field::checks) summary_.missing = 0;
        return true;
    }
    bool end_array() {
        if (depth_ == 2) list_ = Field::other;
        --depth_;
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    bool at_top() const { return depth_ == 1; }
    bool in_item() const { return depth_ == 3 && list_ != Field::other; }

    // A value of the report's own object other than a text or a number:
    // whatever it replaces is gone (a later duplicate key wins, as it does
    // for a parser that builds the document).
    void top_value() {
        switch (field_) {
            case Field::tool: tool_.clear(); break;
            case Field::format: format_known_ = false; break;
            case Field::server: summary_.server.clear(); break;
            case Field::database: summary_.database.clear(); break;
            case Field::started: summary_.started.clear(); break;
            case Field::marker_before: summary_.marker_before.reset(); break;
            case Field::marker_after: summary_.marker_after.reset(); break;
            case Field::problem: problem_.clear(); break;
            case Field::reason: reason_.clear(); break;
            case Field::exit_status: exit_status_valid_ = false; break;
            case Field::messages: last_failure_.clear(); break;
            case Field::checks: summary_.missing.reset(), summary_.not_checked = 0; break;
            case Field::other: break;
        }
    }

    // An array or object of the report's own: read when the summary needs
    // it, else passed over unparsed (the statements, the entries, the counts).
    void top_container() {
        top_value();
        if (field_ != Field::messages && field_ != Field::checks) chunks_.skip_nested();
    }

    void top_number(bool whole, std::uint64_t value) {
        top_value();
        if (field_ == Field::exit_status && whole && value <= 255) {
            summary_.exit_status = int(value);
            exit_status_valid_ = true;
        }
        if (field_ == Field::format) format_known_ = whole && (value == 1 || value == 2);
    }

    void top_text(std::string& value) {
        top_value();
        switch (field_) {
            case Field::tool: tool_ = std::move(value); break;
            case Field::server: summary_.server = std::move(value); break;
            case Field::database: summary_.database = std::move(value); break;
            case Field::started: summary_.started = std::move(value); break;
            case Field::marker_before: summary_.marker_before = std::move(value); break;
            case Field::marker_after: summary_.marker_after = std::move(value); break;
            case Field::problem: problem_ = std::move(value); break;
            case Field::reason: reason_ = std::move(value); break;
            default: break;
        }
    }

    void item_text(std::string& value) {
        if (item_key_ == "title") item_title_ = std::move(value);
        else if (item_key_ == "text") item_text_ = std::move(value);
        else if (item_key_ == "verdict") item_text_ = std::move(value);
    }

    void end_item() {
        if (list_ == Field::checks) {
            if (item_text_ == "missing") ++*summary_.missing;
            else if (item_text_ == "not checked") ++summary_.not_checked;
        } else if (!is_success_notice(item_text_)) {
            last_failure_ = "[" + item_title_ + "] " + item_text_;
        }
    }

    StoreSummary& summary_;
    FileChunks& chunks_;
    int depth_ = 0;
    Field field_ = Field::other;  // the key of the report's own object last read
    Field list_ = Field::other;   // messages or checks, while inside one
    std::string item_key_, item_title_, item_text_;
    bool is_object_ = false;
    std::string tool_;
    bool exit_status_valid_ = false;
    bool format_known_ = true;  // format 1 has no such field
    std::string problem_, reason_, last_failure_;
};

std::string utf8_of(const std::filesystem::path& name) {
    const std::u8string utf8 = name.u8string();
    return std::string(utf8.begin(), utf8.end());
}

}  // namespace

bool read_store_summary(const std::filesystem::path& path, StoreSummary& summary, std::string& problem) {
    const FileHandle file = open_for_reading(path);
    if (!file) {
        problem = "cannot be read";
        return false;
    }
    FileChunks chunks(file.get());
    SummaryEvents events(summary, chunks);
    const bool parsed = json::sax_parse(chunks.begin(), chunks.end(), &events);
    if (chunks.read_failed()) {
        problem = "cannot be read";
        return false;
    }
    problem = parsed ? events.problem() : "is not a dbupgrade report";
    if (!problem.empty()) return false;
    summary.store = utf8_of(path.extension() == ".json" ? path.stem() : path.filename());
    summary.reason = events.reason();
    return true;
}
