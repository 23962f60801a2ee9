#pragma once

#include "tds_peer.h"
#include "temp_dir.h"
#include "upgrade_stream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// The peer and what a store computer holds for the Windows programs under
// Wine: the installed scripts kScriptA and kScriptB in a folder named in
// Chinese, db.dat with one procedure in the run directory, and the settings
// in the Wine registry, naming the peer, a Chinese-named database (its login
// goes through the wide entry points) and FreeTDS.
class WineFixture : public ::testing::Test {
protected:
    TdsPeer peer;
    TempDir dir;

    static const std::string kDatabase;  // "门店"

    // What the peer receives from a program that connects, upgrades from no
    // marker row, installs the package and disconnects at exit.
    static Lines whole_run();

    void SetUp() override;
    std::filesystem::path run_directory() const { return dir.path() / "run"; }
};
