/*
 * Defines the expected upgrade lines shared by the wire tests. Every marker and lock statement
 * carries the "batch: " prefix that the peer's transcript gives a batch. catalogue_from expands a
 * catalogue from a step into such lines, with the script rebuild as kScriptBatches, and join
 * concatenates the parts of one expected transcript.
 */
#include "upgrade_stream.h"

#include "catalogue_lines.h"
#include "statements.h"

const std::string kMarkerQuery = "batch: " + statements::kMarkerQuery;
const std::string kMarkerInsert = "batch: " + statements::kMarkerInsert;
const std::string kMarkerReset = "batch: " + statements::kMarkerReset;
const std::string kLock = "batch: " + statements::kLockQuery;
const std::string kRelease = "batch: " + statements::kLockRelease;

const Lines kCommitInAutoCommit{};
const Lines kClosing{"tm: begin", "tm: commit and begin", kRelease};

const char* const kScriptA = "create procedure p_会员 as\r\nselect '会员积分查询'\r\nGO\r\n";
const char* const kScriptB = "create procedure p_tab as\r\n\tselect 1\r\ngo\r\n";
// Each CR LF arrives as LF, each batch opens with a newline, and neither the GO line nor the go
// line is sent.
const Lines kScriptBatches{"batch: \ncreate procedure p_会员 as\nselect '会员积分查询'",
                           "batch: \ncreate procedure p_tab as\n\tselect 1"};

Lines catalogue_from(const std::string& step, const StepCatalogue& catalogue) {
    return catalogue_lines(catalogue, step, {.statement = [](const std::string& text) { return "batch: " + text; },
                                  .after_commit = kCommitInAutoCommit,
                                  .rebuild = kScriptBatches});
}

Lines join(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}
