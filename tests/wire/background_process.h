#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

// A program running beside the test, in a process group of its own. The
// destructor ends the group if it still runs.
class BackgroundProcess {
public:
    // Runs `command` (a program, then its arguments) in `directory`;
    // standard input empty, standard output and error to `log_file`.
    BackgroundProcess(const std::vector<std::string>& command, const std::filesystem::path& directory,
                      const std::filesystem::path& log_file);
    ~BackgroundProcess();
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;

    // Waits at most `seconds` for the program to exit and returns its exit
    // status; -1 when it did not exit in time (the group is then ended) or
    // was ended by a signal.
    int wait(int seconds);

    // Sends `number` to the program (not its group), as a terminal or an
    // orchestrator would.
    void signal(int number) const;

private:
    void end_group();

    pid_t pid_ = -1;  // -1 once reaped
};
