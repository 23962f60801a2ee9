/*
 * Tests two pieces of the procedure rebuild: how split_script_batches cuts a script into batches,
 * and how rebuild_from_script_dir runs every *.sql file under PATH/32k/. The splitter tests pass
 * strings and compare the batches that come back. The rebuild tests share one Transcript, so
 * executed statements, operator message boxes and progress lines inserted into lb_2 are all
 * recorded in the order they happened. The fixture points PATH at a temporary install directory
 * and writes scripts into its 32k folder. Each test then checks that order, the listing in lb_1
 * and the failure count in the outcome.
 */
#include "procpack/script_dir_rebuild.h"

#include "map_settings.h"
#include "procpack/script_batches.h"
#include "recording_operator.h"
#include "runtime/codepage.h"
#include "runtime/files.h"
#include "runtime/list_box.h"
#include "scripted_session.h"
#include "temp_dir.h"

#ifndef _WIN32
#include "no_read_access.h"
#include "special_files.h"
#endif

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// One row of the GO test: a readable name for the test, the line placed between two statements,
// and whether that line splits them.
struct GoCase {
    const char* label;
    const char* line;
    bool ends_batch;
};

class GoLineTest : public ::testing::TestWithParam<GoCase> {};

// The candidate line sits between "select 1" and "select 2". A splitting line gives two batches,
// each starting with "\n". Any other line stays inside a single batch, along with its neighbours.
TEST_P(GoLineTest, OnlyABareGoInAnyLetterCaseEndsABatch) {
    const std::string line = GetParam().line;
    const Lines batches = split_script_batches("select 1\n" + line + "\nselect 2\n");
    if (GetParam().ends_batch) EXPECT_EQ(batches, (Lines{"\nselect 1", "\nselect 2"}));
    else EXPECT_EQ(batches, (Lines{"\nselect 1\n" + line + "\nselect 2"}));
}

// Only the exact two letters, in any mix of case, split. Spaces, a tab, a semicolon, a trailing
// comment, a doubled word or a single letter all leave the line as batch text.
INSTANTIATE_TEST_SUITE_P(Lines, GoLineTest,
                         ::testing::Values(GoCase{"capitals", "GO", true}, GoCase{"small", "go", true},
                                           GoCase{"mixed", "Go", true}, GoCase{"mixed_other", "gO", true},
                                           GoCase{"trailing_space", "GO ", false}, GoCase{"leading_space", " GO", false},
                                           GoCase{"semicolon", "GO;", false}, GoCase{"comment", "GO -- x", false},
                                           GoCase{"tab_after", "GO\t", false}, GoCase{"twice", "GOGO", false},
                                           GoCase{"one_letter", "G", false}),
                         [](const auto& row) { return std::string(row.param.label); });

struct LineEndCase {
    const char* label;
    const char* script;
};

class LineEndTest : public ::testing::TestWithParam<LineEndCase> {};

// All four rows must give the same two batches. CR is dropped from CR LF ends, a last line with no
// line end is still read, and a final GO with no line end still closes the script.
TEST_P(LineEndTest, LinesAreJoinedByLfWhateverTheFileUsed) {
    EXPECT_EQ(split_script_batches(GetParam().script), (Lines{"\nselect 1\nselect 2", "\nselect 3"}));
}

INSTANTIATE_TEST_SUITE_P(
    Files, LineEndTest,
    ::testing::Values(LineEndCase{"lf", "select 1\nselect 2\nGO\nselect 3\n"},
                      LineEndCase{"cr_lf", "select 1\r\nselect 2\r\nGO\r\nselect 3\r\n"},
                      LineEndCase{"last_line_without_end", "select 1\r\nselect 2\r\nGO\r\nselect 3"},
                      LineEndCase{"last_go_without_end", "select 1\nselect 2\ngo\nselect 3\nGO"}),
    [](const auto& row) { return std::string(row.param.label); });

// Leading GO lines and a batch holding only spaces and tabs produce nothing. The empty line
// between the two selects survives, and blank lines after the last GO add no batch. An empty
// script gives no batches at all.
TEST(ScriptBatches, BlankBatchesAreDroppedButEmptyLinesInsideABatchStay) {
    EXPECT_EQ(split_script_batches("GO\nGO\n  \r\n\t\nGO\nselect 1\n\nselect 2\nGO\n\n \n"),
              (Lines{"\nselect 1\n\nselect 2"}));
    EXPECT_EQ(split_script_batches(""), Lines{});
}

// Progress lines go into the same record as the statements, to show when
// each appears; a listing can run a hook, as if the directory changed then.
struct ListRecorder : ListObserver {
    // This is the same Transcript the session and operator write to, so progress lines fall
    // between the statements in true order.
    Transcript& transcript;
    std::function<void()> on_listing;

    explicit ListRecorder(Transcript& record) : transcript(record) {}

    // Every progress line must go in at position 1, the top of the list. from_ansi turns the
    // codepage bytes back into UTF-8 so they can be compared with the literals.
    void line_inserted(const ListBox& list, int position, const std::string& text) override {
        EXPECT_EQ(position, 1);
        transcript.add(list.name() + ": " + from_ansi(text));
    }
    // The vanished-file test depends on this being called when the rebuild lists the directory,
    // before any file is read.
    void list_reset(const ListBox&) override {
        if (on_listing) on_listing();
    }
};

// transcript is declared first because sqlca, ops and recorder keep references to it, and members
// are built in declaration order.
struct RebuildFixture : ::testing::Test {
    Transcript transcript;
    ScriptedSession sqlca{transcript};
    RecordingOperator ops{transcript};
    MapSettings settings;
    TempDir install_dir;
    ListBox lb_1{"lb_1"};
    ListBox lb_2{"lb_2"};
    ListRecorder recorder{transcript};

    RebuildFixture() {
        // PATH holds the install directory as codepage bytes. The rebuild looks for scripts under
        // PATH/32k/.
        settings.values["PATH"] = to_ansi(install_dir.path().string());
        lb_1.set_observer(&recorder);
        lb_2.set_observer(&recorder);
    }

    void script(const std::string& name, const std::string& bytes) { install_dir.write("32k/" + name, bytes); }
    // Any run that is supposed to find the directory and keep its connection checks both here. The
    // test then only needs to look at the count of failed batches.
    int rebuild() {
        const RebuildOutcome outcome = rebuild_from_script_dir(sqlca, ops, settings, lb_1, lb_2);
        EXPECT_TRUE(outcome.directory_found);
        EXPECT_FALSE(outcome.connection_lost);
        return outcome.failed_batches;
    }
};

// B.sql runs between a.sql and c.sql, so names are ordered without regard to case. notes.txt is
// never run. The last batch of a.sql has no GO after it, yet it still runs when the file ends.
TEST_F(RebuildFixture, RunsEachFileInNameOrderAndEndsItsLastBatchWithTheFile) {
    script("B.sql", "print 'b'\nGO\n");
    script("c.sql", "print 'c'\nGO\n");
    script("a.sql", "print 'a1'\r\nGO\r\nprint 'a2'");  // no GO after the last batch
    script("notes.txt", "print 'not a script'\nGO\n");

    EXPECT_EQ(rebuild(), 0);

    // For each file the record shows its name, one exec per batch, then the name with a completion
    // suffix. A single success message closes the run.
    EXPECT_EQ(transcript.lines(),
              (Lines{"lb_2: a.sql", "exec: \nprint 'a1'", "exec: \nprint 'a2'", "lb_2: a.sql完成", "lb_2: B.sql",
                     "exec: \nprint 'b'", "lb_2: B.sql完成", "lb_2: c.sql", "exec: \nprint 'c'", "lb_2: c.sql完成",
                     "msgbox [提示] 存储过程重建成功"}));
    // lb_1 keeps the directory listing itself, in name order, and holds only the .sql files.
    EXPECT_EQ(lb_1.items(), (Lines{"a.sql", "B.sql", "c.sql"}));
    Lines shown;
    for (const std::string& item : lb_2.items()) shown.push_back(from_ansi(item));
    // Each line goes in at the top, so lb_2 shows the transcript's progress lines newest first.
    EXPECT_EQ(shown, (Lines{"c.sql完成", "c.sql", "B.sql完成", "B.sql", "a.sql完成", "a.sql"}));
}

TEST_F(RebuildFixture, FailedBatchIsListedTheRunGoesOnAndTheClosingMessageSaysSo) {
    script("a.sql", "bad\nGO\nprint 'after'\nGO\n");
    script("b.sql", "print 'b'\nGO\n");
    // Only the exact batch "\nbad" gets the server error. The next batch in the same file still
    // runs, and the failure line is the file name followed by the server's text.
    sqlca.answer_exact("\nbad", ScriptedSession::Answer::error("[FreeTDS][SQL Server]Incorrect syntax near 'bad'."));

    EXPECT_EQ(rebuild(), 1);

    EXPECT_EQ(transcript.lines(),
              (Lines{"lb_2: a.sql", "exec: \nbad", "lb_2: a.sql 失败：[FreeTDS][SQL Server]Incorrect syntax near 'bad'.",
                     "exec: \nprint 'after'", "lb_2: a.sql完成", "lb_2: b.sql", "exec: \nprint 'b'", "lb_2: b.sql完成",
                     "msgbox [提示] 存储过程重建完成，1 个批处理失败"}));
}

TEST_F(RebuildFixture, FileThatVanishedAfterTheListingCountsAsAFailure) {
    script("a.sql", "print 'a'\nGO\n");
    script("b.sql", "print 'b'\nGO\n");
    // The hook deletes b.sql at the moment of listing. The file is therefore listed but cannot be
    // read: it gets its name line, a failure line and a completion line, and nothing is executed.
    recorder.on_listing = [&] { std::filesystem::remove(install_dir.path() / "32k" / "b.sql"); };

    EXPECT_EQ(rebuild(), 1);

    EXPECT_EQ(transcript.lines(),
              (Lines{"lb_2: a.sql", "exec: \nprint 'a'", "lb_2: a.sql完成", "lb_2: b.sql", "lb_2: b.sql 失败：无法读取文件",
                     "lb_2: b.sql完成", "msgbox [提示] 存储过程重建完成，1 个批处理失败"}));
}

// ö has no GBK form: the folder still works, and a script named with it is
// listed as failed rather than left out unseen.
TEST_F(RebuildFixture, PathOutsideGbkIsFoundAndAScriptNameOutsideGbkFails) {
    const std::filesystem::path folder = install_dir.path() / u8"Jörg";
    // The folder is given through settings.paths as a path object. Because a.sql inside Jörg runs,
    // the rebuild clearly finds the folder there.
    settings.paths["PATH"] = folder;
    std::filesystem::create_directories(folder / "32k");
    install_dir.write("Jörg/32k/a.sql", "print 'a'\nGO\n");
    install_dir.write("Jörg/32k/ö.sql", "print 'o'\nGO\n");

    const RebuildOutcome outcome = rebuild_from_script_dir(sqlca, ops, settings, lb_1, lb_2);

    EXPECT_EQ(outcome.failed_batches, 1);
    // The failure line for ö.sql, with the letter shown as "?", comes before any file runs. After
    // it, only a.sql is executed.
    EXPECT_EQ(transcript.lines(), (Lines{"lb_2: ?.sql 失败：文件名无法用 GBK 表示", "lb_2: a.sql", "exec: \nprint 'a'",
                                         "lb_2: a.sql完成", "msgbox [提示] 存储过程重建完成，1 个批处理失败"}));
}

#ifndef _WIN32
// Permissions and capabilities as Linux has them.
TEST_F(RebuildFixture, ScriptDirectoryThatCannotBeListedFailsTheRebuild) {
    script("a.sql", "print 'a'\nGO\n");
    // NoPermissions locks the 32k folder and WithoutReadOverride takes away the power to read past
    // that lock. The listing itself then fails, and no statement runs.
    const NoPermissions locked(install_dir.path() / "32k");
    const WithoutReadOverride as_a_user;

    const RebuildOutcome outcome = rebuild_from_script_dir(sqlca, ops, settings, lb_1, lb_2);

    EXPECT_FALSE(outcome.all_rebuilt());
    // The message names the script directory with its trailing separator, and the closing message
    // reports failure.
    EXPECT_EQ(transcript.lines(), (Lines{"lb_2: 无法读取脚本目录：" + (install_dir.path() / "32k/").string(),
                                         "msgbox [提示] 存储过程重建失败：无法读取脚本目录"}));
}

// A "*.sql" entry that cannot be read is listed and counted like any
// unreadable script, and the next script still runs; a directory so named is
// no script at all.
class UnreadableScriptTest : public RebuildFixture, public ::testing::WithParamInterface<UnreadableEntry> {};

// c.sql is a directory, so it is neither listed in lb_1 nor counted. a.sql is turned into the
// unreadable entry this row describes; if that cannot be done as the current user, the test is
// skipped. It then counts as a single failure, and b.sql still runs.
TEST_P(UnreadableScriptTest, IsListedAsAFailureAndTheNextScriptRuns) {
    script("b.sql", "print 'b'\nGO\n");
    std::filesystem::create_directories(install_dir.path() / "32k" / "c.sql");
    if (!GetParam().make(install_dir.path() / "32k" / "a.sql")) GTEST_SKIP() << "cannot make it as this user";
    const WithoutReadOverride as_a_user;

    EXPECT_EQ(rebuild(), 1);

    EXPECT_EQ(lb_1.items(), (Lines{"a.sql", "b.sql"}));
    EXPECT_EQ(transcript.lines(),
              (Lines{"lb_2: a.sql", "lb_2: a.sql 失败：无法读取文件", "lb_2: a.sql完成", "lb_2: b.sql",
                     "exec: \nprint 'b'", "lb_2: b.sql完成", "msgbox [提示] 存储过程重建完成，1 个批处理失败"}));
}

// The rows come from kUnreadableEntries, and each label becomes the test name.
INSTANTIATE_TEST_SUITE_P(Kinds, UnreadableScriptTest, ::testing::ValuesIn(kUnreadableEntries),
                         [](const auto& row) { return std::string(row.param.label); });
#endif

// A directory with no .sql files ends with the success message alone and zero failures.
TEST_F(RebuildFixture, DirectoryWithoutScriptsEndsWithTheSuccessMessage) {
    script("notes.txt", "print 'not a script'\nGO\n");

    EXPECT_EQ(rebuild(), 0);

    EXPECT_EQ(transcript.lines(), (Lines{"msgbox [提示] 存储过程重建成功"}));
}

// arrange changes the fixture before the run so that the script directory is missing in a
// particular way.
struct MissingDirCase {
    const char* label;
    void (*arrange)(RebuildFixture&);
    std::string shown_directory;  // after "找不到脚本目录：", in the install directory; empty: none
};

class MissingScriptDirTest : public RebuildFixture, public ::testing::WithParamInterface<MissingDirCase> {};

// elsewhere.sql sits in the install directory, and lb_1 starts out holding it. The run must
// neither fall back to that directory nor keep the stale listing: lb_1 has to end up empty.
TEST_P(MissingScriptDirTest, IsNamedInTheProgressListAndTheRebuildFails) {
    GetParam().arrange(*this);
    install_dir.write("elsewhere.sql", "print 'x'\nGO\n");  // beside where 32k would be
    lb_1.fill_from_directory(install_dir.path(), "*.sql");  // a listing left from before
    ASSERT_EQ(lb_1.count(), 1);

    const RebuildOutcome outcome = rebuild_from_script_dir(sqlca, ops, settings, lb_1, lb_2);

    EXPECT_FALSE(outcome.directory_found);
    EXPECT_FALSE(outcome.all_rebuilt());
    // An empty shown_directory means PATH is unset, which gets its own message. Otherwise the
    // shown path is the install directory plus "32k/" with native separators.
    const std::string shown = GetParam().shown_directory.empty()
                                  ? "未设置 PATH"
                                  : (install_dir.path() / GetParam().shown_directory).make_preferred().string();
    EXPECT_EQ(transcript.lines(), (Lines{"lb_2: 找不到脚本目录：" + shown, "msgbox [提示] 存储过程重建失败：找不到脚本目录"}));
    EXPECT_EQ(lb_1.count(), 0);
}

// A missing folder and a file named 32k must give the same message. On non-Windows systems,
// removing PATH does too.
const MissingDirCase kMissingDirCases[] = {
    {"no_32k_folder", [](RebuildFixture&) {}, "32k/"},
    {"32k_is_a_file", [](RebuildFixture& f) { f.install_dir.write("32k", "print 'x'\nGO\n"); }, "32k/"},
#ifndef _WIN32
    // Windows falls back to its built-in directory instead.
    {"no_path_setting", [](RebuildFixture& f) { f.settings.values.erase("PATH"); }, ""},
#endif
};

INSTANTIATE_TEST_SUITE_P(Settings, MissingScriptDirTest, ::testing::ValuesIn(kMissingDirCases),
                         [](const auto& row) { return std::string(row.param.label); });

// The trailing empty element gives the path a final separator: "shop" becomes shop/32k/.
TEST(ScriptDirectory, IsPathThenThe32kFolder) {
    MapSettings settings;
    settings.values["PATH"] = "shop";
    EXPECT_EQ(script_directory(settings), std::filesystem::path("shop") / "32k" / "");
}

}  // namespace
