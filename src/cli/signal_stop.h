#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>

// Lets `run`, `verify` and `backup` stop cleanly when they are asked to end:
// SIGINT, SIGTERM or SIGHUP (an administrator's Ctrl+C, an orchestrator's
// time-out, a dropped SSH session); on Windows Ctrl+C, Ctrl+Break and closing
// the console. The first of them cancels the session through the target set
// with Target, which then stops the command as a lost connection does, and the
// command ends with its report and the status exit_status() gives. The same
// signal again within 2 s of the first is the same request (a sender such as
// coreutils' timeout may deliver it twice) and changes nothing; another
// signal, or the same one after those 2 s, ends the process at once.
//
// One at a time per process: the handlers are the process's. Construct it on
// the command's thread; the cancel runs on another thread (a watcher of the
// signals, or the thread Windows starts for a console event).
class SignalStop {
public:
    using Cancel = std::function<void(const std::string& reason)>;

    SignalStop();
    ~SignalStop();
    SignalStop(const SignalStop&) = delete;
    SignalStop& operator=(const SignalStop&) = delete;

    // 128 + the signal (129 SIGHUP, 130 SIGINT, 143 SIGTERM; 130 for every
    // console event on Windows) once one arrived; none before.
    std::optional<int> exit_status() const;

    // While it lives, the stop cancels through `cancel` (at once when a
    // signal came before). It must end before what `cancel` reaches does.
    class Target {
    public:
        Target(SignalStop& stop, Cancel cancel);
        ~Target();
        Target(const Target&) = delete;
        Target& operator=(const Target&) = delete;

    private:
        SignalStop& stop_;
    };

    // What a signal does once it reached the program: records the status and
    // cancels through the target, with `reason` for the session's error text.
    // The first call counts; the handlers call it, and so may a test.
    void stop(int exit_status, const std::string& reason);

private:
    void set_target(Cancel cancel);

    mutable std::mutex mutex_;
    std::optional<int> exit_status_;
    std::string reason_;
    Cancel cancel_;
};

// The status of a command that a signal stopped, else its own.
int status_after(const SignalStop& stop, int exit_status);

#ifdef _WIN32
// What Windows runs, on a thread of its own, for a console event of this
// process while a SignalStop lives (a BOOL WINAPI handler of a DWORD event).
// Ctrl+C and Ctrl+Break return at once; the console closing (and a log-off
// or shutdown) waits for the command to exit, since Windows ends the process
// as soon as it returns. Declared for the tests: Wine does not deliver
// console events to a process.
int __stdcall console_event_handler(unsigned long event);
#endif
