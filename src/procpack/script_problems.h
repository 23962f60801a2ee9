#pragma once

#include <string>
#include <vector>

// What the installer will refuse or garble in one script, found before the
// script leaves the developer.
enum class ScriptProblem {
    // The preparation refuses the entry (see prepare_create_text).
    no_create,
    no_begin,
    no_as,
    no_go_line,
    text_after_go,
    // Sent as it is, the text reaches the server garbled: a UTF-8 byte-order
    // mark, a byte sequence that is no GBK character, or text that reads as
    // UTF-8 (every byte above 0x7F in UTF-8 sequences, one of three bytes among
    // them, as a Chinese character takes).
    not_gbk,
    // No line end is CR LF: the "go" after the drop statement is not found.
    lf_only,
};

// The problems of one script, in the order of the list above but for the
// preparation's refusal, which comes last. A script whose lines end in LF only
// lacks the CR LF + "go" for that reason alone, so that refusal is left out.
// Taken by value and prepared in place: a script may be hundreds of megabytes.
std::vector<ScriptProblem> script_problems(std::string script);

// The problem and what to do about it, in English, for the command line:
// "the lines end in LF only; the installer needs CR LF".
const char* problem_and_remedy(ScriptProblem problem);
