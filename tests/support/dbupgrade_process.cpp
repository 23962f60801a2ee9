/*
 * Runs a command through the shell under timeout, with standard input empty and standard output
 * and error sent to files, then reads those files back. run_dbupgrade puts DBUPGRADE_PATH in front
 * of its arguments, and lines_of splits captured output into lines.
 */
#include "dbupgrade_process.h"

#include "temp_dir.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace {

// Wraps text in single quotes and writes each quote as '\'' so the shell passes every byte
// unchanged; it's becomes 'it'\''s'.
std::string shell_quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

ProcessResult run_process(const std::vector<std::string>& command, const ProcessSetup& setup,
                          std::chrono::seconds limit) {
    // The output goes to files of a directory of its own, so that it neither
    // mixes standard output with error nor shows in the test's directory.
    const TempDir capture;
    const std::filesystem::path output = setup.output.empty() ? capture.path() / "out" : setup.output;
    std::string line = "timeout " + std::to_string(limit.count());
    // Only when running as root, setpriv removes the read-override capabilities so file
    // permissions still apply to the child.
    if (setup.without_read_override && geteuid() == 0)
        line += " setpriv --inh-caps=-dac_override,-dac_read_search --bounding-set=-dac_override,-dac_read_search";
    for (const std::string& word : command) line += " " + shell_quoted(word);
    line += " </dev/null >" + shell_quoted(output.string()) + " 2>" + shell_quoted((capture.path() / "err").string());
    // Each variable is put at the front, so they end up in reverse order, and env is then placed
    // before them all.
    for (const std::string& variable : setup.environment) line = shell_quoted(variable) + " " + line;
    if (!setup.environment.empty()) line = "env " + line;
    if (!setup.directory.empty()) line = "cd " + shell_quoted(setup.directory.string()) + " && " + line;
    // exit_status is -1 when the shell could not run or the child did not exit normally; timeout's
    // own exit code passes through unchanged.
    const int raw = std::system(line.c_str());
    ProcessResult result;
    result.exit_status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    // When the caller names an output file, out stays empty and the output stays in that file.
    if (setup.output.empty()) result.out = read_bytes(output);
    result.err = read_bytes(capture.path() / "err");
    return result;
}

ProcessResult run_dbupgrade(const std::vector<std::string>& args, const ProcessSetup& setup) {
    std::vector<std::string> command{DBUPGRADE_PATH};
    command.insert(command.end(), args.begin(), args.end());
    return run_process(command, setup);
}

ProcessResult run_dbupgrade(const std::vector<std::string>& args, const std::filesystem::path& directory) {
    return run_dbupgrade(args, ProcessSetup{.directory = directory, .environment = {}, .output = {}});
}

std::vector<std::string> lines_of(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream stream(output);
    // getline drops each newline, so a trailing newline adds no empty line, while a last line
    // without one still counts.
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}
