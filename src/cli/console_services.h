#pragma once

#include "runtime/operator_services.h"

#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>

class ProgressLine;

// The operator services of the command: every message box becomes one line
// "[title] text" on the output, as UTF-8, its line breaks shown as \n and its
// other control characters escaped (line_for_terminal); a beep and the
// pointer show nothing; each unit started goes to `progress`, when there is
// one.
class ConsoleServices : public OperatorServices {
public:
    explicit ConsoleServices(std::ostream& out, ProgressLine* progress = nullptr) : out_(out), progress_(progress) {}

    void message_box(const std::string& title, const std::string& text) override;
    void beep(int) override {}
    void unit_started(UnitKind kind, int number, int total, const std::string& text) override;

protected:
    void push_busy_pointer() override {}
    void restore_pointer() override {}

private:
    std::ostream& out_;
    ProgressLine* progress_;
};

// An ANSI (GBK) text as the terminal shows it.
std::string for_terminal(const std::string& ansi);

// A path as the terminal shows it: as it is on Linux, whatever its
// characters; in the console's code page on Windows.
std::string path_for_terminal(const std::filesystem::path& path);

// `exit_status` once standard output is flushed; when it could not all be
// written (a full disk, a closed pipe) says so on standard error, once, and
// turns success into the usage status: a script that reads the list or the
// messages would otherwise take a truncated one for the whole. With the
// `command` named, that line is the command's reason line.
int status_with_output_checked(int exit_status, std::string_view command = {});
