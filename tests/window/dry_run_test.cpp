// The dry run is the real click over the dry session: what it prints is what
// the same click sends on a real session, the installer's refusals included.

#include "map_settings.h"
#include "procpack/package_format.h"
#include "recording_view.h"
#include "runtime/codepage.h"
#include "scripted_session.h"
#include "statements.h"
#include "temp_dir.h"
#include "upgrade/dry_session.h"
#include "upgrade/step_catalogue.h"
#include "window/click_actions.h"
#include "window/w_db_upgrade.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
using Answer = ScriptedSession::Answer;
using statements::kMarkerQuery;

const std::string kRefusal = "msgbox [Corvane商业管理软件] pr_MS_b.sql 语法错误！";

std::string script_of(const std::string& object) {
    return "drop procedure " + object + "\r\ngo\r\ncreate procedure " + object + "\r\nas\r\nbegin\r\nselect 1\r\nend";
}

// The lines that say what changes: statements, commits, auto-commit switches,
// and the messages that the operator would see; line ends and tabs shown.
Lines changes(const Lines& lines) {
    Lines kept;
    for (const std::string& line : lines) {
        const bool change = line.rfind("exec: ", 0) == 0 || line == "commit" || line.rfind("autocommit: ", 0) == 0 ||
                            line.rfind("msgbox ", 0) == 0;
        if (!change) continue;
        std::string shown;
        for (const char c : line) shown += c == '\t' ? "\\t" : c == '\r' ? "\\r" : c == '\n' ? "\\n" : std::string(1, c);
        kept.push_back(shown);
    }
    return kept;
}

struct EntryCase {
    const char* label;
    std::string script;  // of the second entry, pr_MS_b.sql
    bool refused;
};

// One run directory and script directory; each run gets its own session and view.
class DryRunTest : public ::testing::TestWithParam<EntryCase> {
protected:
    TempDir run_dir;
    TempDir install_dir;
    MapSettings settings;

    void SetUp() override {
        install_dir.write("32k/a.sql", "print 'a'\r\nGO\r\n");
        settings.values["PATH"] = to_ansi(install_dir.path().string());
        run_dir.write("db.dat", write_package({{"pr_MS_a.sql", script_of("pr_a")},
                                               {"pr_MS_b.sql", GetParam().script},
                                               {"pr_ANY5_c.sql", script_of("pr_c")}}));
    }

    // A connected session as connect_db leaves it, the marker on the last
    // step; the lock is granted to the real click and never asked for by the dry one.
    void connected(ScriptedSession& sqlca) const {
        sqlca.dbms = "MSS";
        sqlca.answer_exact(kMarkerQuery, Answer::row(std::string(shipped_catalogue().final_marker())));
        sqlca.answer_exact(statements::kLockQuery, Answer::row("0"));
    }

    void click(Session& sqlca, View& view) const {
        w_db_upgrade w(sqlca, view, settings);
        w.is_runpath = run_dir.path();
        cb_1_clicked(w);
    }
};

TEST_P(DryRunTest, PrintsWhatTheRealClickSendsAndRefusesTheSameEntries) {
    Transcript real;
    ScriptedSession real_sqlca(real);
    RecordingView real_view(real);
    connected(real_sqlca);
    click(real_sqlca, real_view);

    Transcript sent;
    ScriptedSession sqlca(sent);
    connected(sqlca);
    Transcript printed;
    RecordingView view(printed);
    DrySession dry(sqlca, [&printed](const std::string& line) { printed.add(from_ansi(line)); },
                   shipped_catalogue());
    click(dry, view);

    EXPECT_EQ(changes(printed.lines()), changes(real.lines()));
    const Lines shown = changes(printed.lines());
    EXPECT_EQ(std::count(shown.begin(), shown.end(), kRefusal), GetParam().refused ? 1 : 0);
    EXPECT_EQ(sent.lines(), (Lines{"select: " + kMarkerQuery, "select: " + kMarkerQuery}));
}

INSTANTIATE_TEST_SUITE_P(Entries, DryRunTest,
                         ::testing::Values(EntryCase{"prepared", script_of("pr_b"), false},
                                           EntryCase{"no_begin", "drop procedure pr_b\r\ngo\r\ncreate procedure pr_b as select 1", true},
                                           EntryCase{"no_create", "select 1", true}),
                         [](const auto& row) { return std::string(row.param.label); });

}  // namespace
