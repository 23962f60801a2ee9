#include "cli/command_arguments.h"
#include "cli/commands.h"
#include "procpack/create_text.h"
#include "runtime/files.h"

#include <cstdio>
#include <initializer_list>
#include <iostream>
#include <string_view>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

// The statements go out byte for byte, GBK as in the script, with CR LF
// line ends of their own: no newline translation on the way. Piece by piece:
// joined first, they would take two more copies of a script that may be
// hundreds of megabytes. A write error is found at the end, as for every
// command's output.
void write_binary(std::initializer_list<std::string_view> pieces) {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    for (const std::string_view piece : pieces) std::cout.write(piece.data(), static_cast<std::streamsize>(piece.size()));
}

}  // namespace

int prepare_command(const Arguments& args) {
    ParsedArguments parsed;
    int status = kExitDone;
    if (!parse_arguments(args, "prepare SCRIPT", 1, {}, parsed, status)) return status;
    const std::string& script = parsed.positional[0];
    std::string ls_create;
    if (!read_whole_file(path_argument(script), ls_create)) return report_unreadable_file("prepare", script);
    std::string ls_drop;
    const CreateTextOutcome outcome = prepare_create_text(ls_create, ls_drop);
    if (outcome != CreateTextOutcome::prepared)
        return command_failed("prepare", reason_argument(script) + ": " + describe(outcome), kExitUsage);
    write_binary({ls_drop, "\r\nGO\r\n", ls_create, "\r\nGO\r\n"});
    return kExitDone;
}
