/*
 * Runs one upgrade click against scripted doubles on the calling thread and returns the lines they
 * recorded, after answering the lock and marker queries so that the click goes ahead.
 */
#include "windowless_click.h"

#include "map_settings.h"
#include "recording_view.h"
#include "scripted_session.h"
#include "statements.h"
#include "temp_dir.h"
#include "upgrade/step_catalogue.h"
#include "window/click_actions.h"
#include "window/w_db_upgrade.h"

void answer_upgrade(ScriptedSession& session) {
    session.answer_exact(statements::kLockQuery, ScriptedSession::Answer::row("0"));
    session.answer_exact(statements::kMarkerQuery,
                         ScriptedSession::Answer::row(std::string(shipped_catalogue().final_marker())));
}

std::vector<std::string> transcript_without_a_window() {
    Transcript transcript;
    ScriptedSession sqlca(transcript);
    RecordingView view(transcript);
    MapSettings settings;
    TempDir run_dir;
    w_db_upgrade w(sqlca, view, settings);
    // The click's files go to a fresh directory that is removed on return.
    w.is_runpath = run_dir.path();
    answer_upgrade(sqlca);
    cb_1_clicked(w);
    return transcript.lines();
}
