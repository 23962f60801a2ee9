/*
 * Checks how end_of_connect, end_of_upgrade, end_of_install and end_of_pack turn an outcome into
 * the status text and a failed flag, using a table of cases run as one parameterised test. Texts
 * are written in UTF-8 and compared after to_ansi. It then checks count_refused_entries on
 * packages built with write_package, including a missing file and one that is not a package.
 */
#include "window/action_end.h"

#include "procpack/package_format.h"
#include "runtime/codepage.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Steps always end completed with the given rebuild. Lock, stopped and the other fields keep the
// defaults of UpgradeOutcome.
UpgradeOutcome upgrade(std::optional<RebuildOutcome> rebuild, std::optional<InstallOutcome> install) {
    UpgradeOutcome outcome;
    outcome.steps = StepsOutcome{StepsEnd::completed, rebuild};
    outcome.install = install;
    return outcome;
}

// Starts from an upgrade that completed with a default rebuild and no install outcome, then
// changes one field, so each case shows one reason alone.
UpgradeOutcome stopped_by(const std::function<void(UpgradeOutcome&)>& change) {
    UpgradeOutcome outcome = upgrade(RebuildOutcome{}, std::nullopt);
    change(outcome);
    return outcome;
}

// Designated initializers leave the other fields at their defaults. batches_failed(3) with
// entries_rejected and a count of 1 yields a text naming both counts, batches first.
RebuildOutcome batches_failed(int count) { return {.directory_found = true, .failed_batches = count}; }

struct EndCase {
    const char* name;
    std::function<ActionEnd()> end;
    // Stored as UTF-8 and compared through to_ansi, because ActionEnd text is held in the narrow
    // code page.
    const char* text;  // UTF-8
    bool failed;
};

// The last argument of end_of_upgrade and end_of_install is the count that goes into the "not
// updated" text. It is 0 where nothing was refused.
const EndCase kEnds[] = {
    {"connected", [] { return end_of_connect(true); }, "", false},
    {"connection_refused", [] { return end_of_connect(false); }, "不能连接到数据库", true},
    {"upgrade_complete", [] { return end_of_upgrade(upgrade(RebuildOutcome{}, InstallOutcome::installed), 0); },
     "升级完成", false},
    {"upgrade_without_the_installer", [] { return end_of_upgrade(upgrade(RebuildOutcome{}, std::nullopt), 0); },
     "升级完成", false},
    {"lock_held_elsewhere",
     [] { return end_of_upgrade(stopped_by([](UpgradeOutcome& o) { o.lock = LockOutcome::held_elsewhere; }), 0); },
     "没有升级：另一台电脑正在升级此数据库", true},
    {"stopped_by_a_database_failure",
     [] { return end_of_upgrade(stopped_by([](UpgradeOutcome& o) { o.stopped = true; }), 0); },
     "升级中断：数据库出错，见前面的消息", true},
    {"stopped_before_the_steps",
     [] { return end_of_upgrade(stopped_by([](UpgradeOutcome& o) {
         // Changing nothing with no steps ends with the same text as a database failure that
         // stopped the run.
         o.changed_nothing = true;
         o.steps.reset();
     }), 0); },
     "升级中断：数据库出错，见前面的消息", true},
    {"marker_reset",
     [] { return end_of_upgrade(stopped_by([](UpgradeOutcome& o) { o.steps->end = StepsEnd::interrupted; }), 0); },
     "升级中断：数据库升级程序不全，请重新升级一次", true},
    {"entries_refused", [] { return end_of_upgrade(upgrade(RebuildOutcome{}, InstallOutcome::entries_rejected), 2); },
     "升级未全部完成：2 个存储过程或触发器没有更新", true},
    {"batches_and_entries",
     [] { return end_of_upgrade(upgrade(batches_failed(3), InstallOutcome::entries_rejected), 1); },
     "升级未全部完成：3 个脚本批处理失败，1 个存储过程或触发器没有更新", true},
    {"script_directory_missing",
     [] { return end_of_upgrade(upgrade(RebuildOutcome{.directory_found = false}, InstallOutcome::installed), 0); },
     "升级未全部完成：找不到脚本目录", true},
    {"package_missing", [] { return end_of_upgrade(upgrade(std::nullopt, InstallOutcome::package_missing), 0); },
     "升级未全部完成：没有 db.dat", true},
    {"package_damaged", [] { return end_of_upgrade(upgrade(std::nullopt, InstallOutcome::package_damaged), 0); },
     "升级未全部完成：db.dat 已损坏", true},
    {"create_failed", [] { return end_of_upgrade(upgrade(std::nullopt, InstallOutcome::create_failed), 0); },
     "升级未全部完成：一个存储过程或触发器更新失败，其后的没有更新", true},
    {"install_alone_complete", [] { return end_of_install(InstallOutcome::installed, 0); }, "更新完成", false},
    {"install_alone_refused", [] { return end_of_install(InstallOutcome::entries_rejected, 4); },
     "更新未全部完成：4 个存储过程或触发器没有更新", true},
    {"install_alone_connection_lost", [] { return end_of_install(InstallOutcome::connection_lost, 0); },
     "更新未全部完成：与数据库的连接已断开", true},
    {"packed", [] { return end_of_pack(true); }, "打包完成", false},
    {"not_packed", [] { return end_of_pack(false); }, "打包失败，见前面的消息", true},
};

class ActionEndTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(ActionEndTest, SaysHowTheActionEndedAndWhetherItFailed) {
    // The table holds functions, so each end is built when its test runs.
    const ActionEnd end = GetParam().end();
    EXPECT_EQ(end.text, to_ansi(GetParam().text));
    EXPECT_EQ(end.failed, GetParam().failed);
}

// Row names become test names, so each must be unique and contain only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Ends, ActionEndTest, ::testing::ValuesIn(kEnds),
                         [](const auto& row) { return std::string(row.param.name); });

const char* const kGood = "drop procedure pr_a\r\ngo\r\ncreate procedure pr_a\r\nas\r\nbegin\r\nselect 1\r\nend";

// Only the entries meant for the server count, each that preparation refuses once.
TEST(CountRefusedEntries, CountsTheEntriesMeantForTheServerThatPreparationRefuses) {
    TempDir dir;
    // The expected 2 are pr_MS_b and pr_MS_d, whose bodies differ from the accepted kGood shape.
    // pr_ODBC_c has the same body as pr_MS_b but does not count for MSS.
    dir.write("db.dat", write_package({{"pr_MS_a.sql", kGood},
                                       {"pr_MS_b.sql", "select 1"},
                                       {"pr_ODBC_c.sql", "select 1"},
                                       {"pr_MS_d.sql", "drop procedure pr_d\r\ngo\r\ncreate procedure pr_d\r\nas\r\nselect 1"},
                                       {"pr_MS_e.sql", kGood}}));
    EXPECT_EQ(count_refused_entries(dir.path() / "db.dat", "MSS"), 2);
}

TEST(CountRefusedEntries, AMissingOrDamagedPackageHasNone) {
    TempDir dir;
    // Four bytes that are not a package. Both a missing file and a damaged one count as zero
    // refused.
    dir.write("damaged.dat", "@@@@");
    EXPECT_EQ(count_refused_entries(dir.path() / "db.dat", "MSS"), 0);
    EXPECT_EQ(count_refused_entries(dir.path() / "damaged.dat", "MSS"), 0);
}

}  // namespace
