#pragma once

#include "dbupgrade_process.h"
#include "runtime/odbc_session.h"
#include "tds_peer.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using Lines = std::vector<std::string>;

// `dbupgrade run ARGS` as a process.
ProcessResult run_subcommand(const Lines& args);

// A procedure script as the package holds it.
std::string script_of(const std::string& object);

// The peer, a run directory holding the settings file that names it, and an
// install directory with one script; `dbupgrade` runs against them.
struct PeerRunFixture : ::testing::Test {
    TdsPeer peer;
    TempDir run_dir;
    TempDir install_dir;
    std::filesystem::path settings;

    PeerRunFixture();

    // `dbupgrade run` with the settings and run directory, then `extra`.
    ProcessResult run(const Lines& extra = {}) const;
    // `dbupgrade SUBCOMMAND ARGS --settings FILE`.
    ProcessResult command(const std::string& subcommand, const Lines& args) const;
};

// What every connection of the tool sends first, as the window connects (the
// database in the settings is "pos").
extern const Lines kConnectionBatches;

// The statement texts of the batches that came on `connection`.
Lines batches_of(const TdsPeer& peer, int connection);

// The connection of the n-th login (1-based) that the peer saw.
int connection_of_login(const TdsPeer& peer, int n);

// Another computer's session that holds the upgrade lock, as a running
// upgrade does, until it goes.
class LockHolder {
public:
    explicit LockHolder(const TdsPeer& peer);
    ~LockHolder() { session_.disconnect(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

private:
    OdbcSession session_{"FreeTDS"};
};
