#pragma once

#include "scripted_session.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

// A scripted session on which one statement takes as long as the test wants:
// when the statement `text` (ANSI, as sent) comes, it waits until the test
// releases it, for at most `at_most`, and then answers by the rules.
class HoldingSession : public ScriptedSession {
public:
    using ScriptedSession::ScriptedSession;

    void hold(std::string text, std::chrono::milliseconds at_most = std::chrono::seconds(30));
    // The same for the login: connect() waits.
    void hold_connect(std::chrono::milliseconds at_most = std::chrono::seconds(30));
    // Whether the held statement has come and waits, within `timeout`.
    bool wait_until_holding(std::chrono::milliseconds timeout);
    void release();

    void connect() override;
    void execute(const std::string& text) override;

private:
    // Waits here when `held` says so; with mutex_ held.
    void wait_if_held(std::unique_lock<std::mutex>& guard, bool held);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::string held_text_;
    std::chrono::milliseconds at_most_{};
    bool hold_connect_ = false;
    bool holding_ = false;
    bool released_ = false;
};
