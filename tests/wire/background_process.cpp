/*
 * Starts a program in a child process that leads its own process group, with standard input from
 * /dev/null and standard output and error going to a log file. Later it either reaps that child or
 * kills the whole group. pid_ carries the state: it is positive while the child may still run and
 * -1 after fork failed or the child was reaped. wait, signal and the destructor test it, so a
 * process that was already reaped is not waited on or killed again.
 */
#include "background_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

[[noreturn]] void become(const std::vector<std::string>& command, const std::filesystem::path& directory,
                         const std::filesystem::path& log_file) {
    // The child makes itself leader of a new group, so that kill(-pid_) in end_group also reaches
    // anything the program starts.
    setpgid(0, 0);
    const int input = open("/dev/null", O_RDONLY);
    const int log = open(log_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Any set-up failure, like a failed exec below, exits with 127, and wait reports that as an
    // ordinary exit status.
    if (input < 0 || log < 0 || chdir(directory.c_str()) != 0) _exit(127);
    dup2(input, STDIN_FILENO);
    dup2(log, STDOUT_FILENO);
    dup2(log, STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

}  // namespace

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& command, const std::filesystem::path& directory,
                                     const std::filesystem::path& log_file) {
    // If fork fails, pid_ stays negative, and wait, signal and the destructor then do nothing.
    pid_ = fork();
    if (pid_ == 0) become(command, directory, log_file);
    // Also here, so that the group exists before either side goes on.
    if (pid_ > 0) setpgid(pid_, pid_);
}

BackgroundProcess::~BackgroundProcess() {
    if (pid_ > 0) end_group();
}

int BackgroundProcess::wait(int seconds) {
    if (pid_ <= 0) return -1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    // Polls every 20 ms instead of blocking, so the deadline can be checked; for example, wait(5)
    // gives up after about 250 polls.
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= end) {
            end_group();
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BackgroundProcess::signal(int number) const {
    if (pid_ > 0) kill(pid_, number);
}

void BackgroundProcess::end_group() {
    // A negative pid signals the whole group; the blocking waitpid then reaps the leader so it
    // does not stay a zombie.
    kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}
