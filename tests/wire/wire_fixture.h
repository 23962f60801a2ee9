#pragma once

#include "map_settings.h"
#include "recording_view.h"
#include "runtime/codepage.h"
#include "runtime/odbc_session.h"
#include "tds_peer.h"
#include "window/w_db_upgrade.h"
#include "window/window_functions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Lines = std::vector<std::string>;

// The real client path against the test peer: OdbcSession over unixODBC and
// FreeTDS, the window logic with recording operator services, settings that
// name the peer. The peer outlives the session, which disconnects first.
struct WireFixture : ::testing::Test {
    TdsPeer peer;
    Transcript transcript;
    OdbcSession sqlca{"FreeTDS"};
    RecordingView view{transcript};
    MapSettings settings;
    w_db_upgrade w{sqlca, view, settings};

    WireFixture() { settings.values = {{"SERVERNAME", peer.server_name()}, {"DATABASE", "pos"}}; }
    ~WireFixture() override { sqlca.disconnect(); }

    // Connects through wf_connect_db and forgets the connection's requests,
    // so that a test sees only its own.
    void connect_and_clear() {
        ASSERT_TRUE(wf_connect_db(w)) << from_ansi(sqlca.sql_error_text);
        peer.clear_record();
        transcript.clear();
    }
};

// The statements the connection sends before anything else.
Lines connection_requests(const std::string& database);
