#include "cli/signal_stop.h"

#include <atomic>
#include <iterator>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <thread>
#include <time.h>
#include <unistd.h>
#endif

namespace {

// Read by the handlers; set while a SignalStop lives.
std::atomic<SignalStop*> active{nullptr};

// A sender may deliver one request more than once within microseconds
// (coreutils' timeout signals the command and then its process group): a
// repeat within this grace is that same request. Only a person asking again,
// because the stop seems to hang, comes later.
constexpr long long kRepeatGraceMs = 2000;

#ifdef _WIN32

// Every console event stops the command alike, as Ctrl+C does in a shell.
constexpr int kConsoleEventStatus = 130;
std::atomic<DWORD> first_event{0};
std::atomic<ULONGLONG> first_event_at{0};  // 0: the first is being recorded right now

// The first event is recorded and true comes back; a repeat of it within
// the grace is the same request (false); anything else ends the process.
bool first_request(DWORD event) {
    const ULONGLONG now = GetTickCount64();
    DWORD none = 0;
    if (first_event.compare_exchange_strong(none, event + 1)) {
        first_event_at = now;
        return true;
    }
    const ULONGLONG at = first_event_at.load();
    if (none == event + 1 && (at == 0 || now - at < static_cast<ULONGLONG>(kRepeatGraceMs))) return false;
    TerminateProcess(GetCurrentProcess(), kConsoleEventStatus);
    return false;
}

std::string event_name(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT: return "Ctrl+C";
        case CTRL_BREAK_EVENT: return "Ctrl+Break";
        case CTRL_CLOSE_EVENT: return "closing the console";
        case CTRL_LOGOFF_EVENT: return "the user logging off";
        default: return "the system shutting down";
    }
}

void install() {
    first_event = 0;
    first_event_at = 0;
    SetConsoleCtrlHandler(console_event_handler, TRUE);
}

void uninstall() { SetConsoleCtrlHandler(console_event_handler, FALSE); }

#else

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous[std::size(kSignals)];
std::atomic<int> first_signal{0};
std::atomic<long long> first_signal_at{0};  // 0: the first is being recorded right now
int wake_pipe[2] = {-1, -1};
std::thread watcher;
static_assert(std::atomic<int>::is_always_lock_free, "the handler may touch only lock-free atomics");
static_assert(std::atomic<long long>::is_always_lock_free, "the handler may touch only lock-free atomics");

// clock_gettime is safe in a signal handler; never 0, which marks "not yet".
long long monotonic_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000 + 1;
}

bool is_repeat_within_grace(int first, int signal, long long now) {
    const long long at = first_signal_at.load();
    return first == signal && (at == 0 || now - at < kRepeatGraceMs);
}

const char* signal_name(int signal) {
    switch (signal) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        default: return "SIGHUP";
    }
}

// Only what is safe in a signal handler: the watcher does the rest.
extern "C" void on_signal(int signal) {
    const long long now = monotonic_ms();
    int first = 0;
    if (!first_signal.compare_exchange_strong(first, signal)) {
        if (is_repeat_within_grace(first, signal, now)) return;
        _exit(128 + signal);
    }
    first_signal_at = now;
    const int saved_errno = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = write(wake_pipe[1], &byte, 1);
    errno = saved_errno;
}

// A zero byte is the destructor's: time to go.
void watch() {
    unsigned char byte = 0;
    for (;;) {
        const ssize_t got = read(wake_pipe[0], &byte, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0 || byte == 0) return;
        if (SignalStop* stop = active.load())
            stop->stop(128 + byte, std::string("dbupgrade was stopped by ") + signal_name(byte));
    }
}

void install() {
    first_signal = 0;
    first_signal_at = 0;
    if (pipe(wake_pipe) != 0) return;  // then the signals keep their default: the process ends at once
    watcher = std::thread(watch);
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    // Restarted calls: the driver's reads go on until the cancel ends them.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &previous[i]);
}

void uninstall() {
    if (!watcher.joinable()) return;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &previous[i], nullptr);
    const unsigned char done = 0;
    [[maybe_unused]] const ssize_t written = write(wake_pipe[1], &done, 1);
    watcher.join();
    close(wake_pipe[0]);
    close(wake_pipe[1]);
}

#endif

}  // namespace

SignalStop::SignalStop() {
    active = this;
    install();
}

SignalStop::~SignalStop() {
    uninstall();
    active = nullptr;
}

std::optional<int> SignalStop::exit_status() const {
    const std::lock_guard lock(mutex_);
    return exit_status_;
}

void SignalStop::stop(int exit_status, const std::string& reason) {
    const std::lock_guard lock(mutex_);
    if (exit_status_) return;
    exit_status_ = exit_status;
    reason_ = reason;
    if (cancel_) cancel_(reason_);
}

void SignalStop::set_target(Cancel cancel) {
    const std::lock_guard lock(mutex_);
    cancel_ = std::move(cancel);
    if (cancel_ && exit_status_) cancel_(reason_);
}

SignalStop::Target::Target(SignalStop& stop, Cancel cancel) : stop_(stop) { stop_.set_target(std::move(cancel)); }

SignalStop::Target::~Target() { stop_.set_target({}); }

int status_after(const SignalStop& stop, int exit_status) { return stop.exit_status().value_or(exit_status); }

#ifdef _WIN32
// On a thread of its own, so it may do what a signal handler may not.
BOOL WINAPI console_event_handler(DWORD event) {
    SignalStop* stop = active.load();
    if (!stop) return FALSE;
    if (first_request(event)) stop->stop(kConsoleEventStatus, "dbupgrade was stopped by " + event_name(event));
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
    // Windows ends the process as soon as this returns, and at the latest
    // about 5 s after the console closed: wait for the command to cancel,
    // write its report and exit.
    Sleep(INFINITE);
    return TRUE;
}
#endif
