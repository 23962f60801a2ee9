#pragma once

#include <string>

// How far the preparation of one package entry got. Each refusal leaves its
// own state in the two texts (see wf_get_sql_go).
enum class CreateTextOutcome {
    prepared,
    no_create,   // no "create " within the first 200 bytes: nothing changed
    text_after_go,  // more than blanks after the GO line that ends the statement: as_create holds the statement
    no_begin,    // no "begin" after "create ": as_create holds the text from "create " on
    no_as,       // no "as" in the header: as_create holds the text from "create " on
    no_go_line,  // no CR LF + "go" before "create ": as_create is prepared already
};

// Splits one entry's script into its drop statement and its create statement
// with encryption asked for in the header (from "create " to the first
// "begin"), as `encryption_clause` decides: " with ENCRYPTION " or ", ENCRYPTION "
// in front of the header's AS or of a trigger's event before it, or nothing
// when the header holds "with ... encryption" already. "create " and "begin"
// are whole words of code, letter case ignored: text in comments, strings and
// quoted names and letters inside longer names never match. "create " must
// end within the first 200 bytes of the entry (spaces trimmed); the drop
// statement is the text before the first CR LF + "go" in front of it. The
// create statement ends in front of the line end before the first line after
// "create " that is a GO line (see is_go_line), as database tools write one
// after each statement; only blanks may follow that line.
// `as_drop` changes only when the result is `prepared`.
CreateTextOutcome prepare_create_text(std::string& as_create, std::string& as_drop);

// True when both texts are ready to be executed, drop first.
bool wf_get_sql_go(std::string& as_create, std::string& as_drop);

// A short English description of an outcome, for the command's diagnostics.
const char* describe(CreateTextOutcome outcome);
