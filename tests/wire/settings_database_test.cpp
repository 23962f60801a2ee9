// A DATABASE setting that GBK cannot hold, as an administrator meets it: every
// command that connects refuses it before connecting, naming the value, with
// exit 1; the login and `use` would otherwise name another database.

#include "peer_run.h"

#include <gtest/gtest.h>

namespace {

struct CommandCase {
    const char* label;
    std::string subcommand;
    Lines args;
};

class DatabaseOutsideGbkTest : public PeerRunFixture, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(DatabaseOutsideGbkTest, IsRefusedBeforeConnectingWithStatusOne) {
    run_dir.write("settings.ini", "SERVERNAME=" + peer.server_name() + "\nDATABASE=jörg😀\n");
    Lines args = GetParam().args;
    if (GetParam().subcommand != "backup") args.insert(args.end(), {"--run-dir", run_dir.path().string()});

    const ProcessResult result = command(GetParam().subcommand, args);

    EXPECT_EQ(result.exit_status, 1) << result.out << result.err;
    EXPECT_NE(result.err.find("the database name 'jörg😀' of the settings holds a character that GBK cannot hold"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(peer.request_count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Commands, DatabaseOutsideGbkTest,
                         ::testing::Values(CommandCase{"run", "run", {}}, CommandCase{"dry_run", "run", {"--dry-run"}},
                                           CommandCase{"verify", "verify", {}},
                                           CommandCase{"backup", "backup", {"D:\\pos.bak"}}),
                         [](const auto& row) { return std::string(row.param.label); });

}  // namespace
