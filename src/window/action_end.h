#pragma once

#include "procpack/installer.h"
#include "upgrade/upgrade_driver.h"

#include <filesystem>
#include <string>

// What the status line says once an action of the window is over, the same
// in every front end: how it ended, so that a window after a failure never
// looks like one after a success. A failed end shows in red, over the bar in
// its error state.
struct ActionEnd {
    std::string text;     // ANSI (GBK); empty: nothing to say
    bool failed = false;
};

// The connection on open: nothing to say once connected.
ActionEnd end_of_connect(bool connected);

// An upgrade click. `entries_refused` counts the package entries that the
// installer refused to prepare; it is read only when the outcome says that
// some were.
ActionEnd end_of_upgrade(const UpgradeOutcome& outcome, int entries_refused);

// The procedure installer on its own (cb_put), `entries_refused` as above.
ActionEnd end_of_install(InstallOutcome outcome, int entries_refused);

// The package builder (cb_get).
ActionEnd end_of_pack(bool packed);

// How many entries of the package `package_path` meant for a server of kind
// `dbms` the installer refuses to prepare; 0 for a package that is missing
// or damaged. Reads only the file.
int count_refused_entries(const std::filesystem::path& package_path, const std::string& dbms);
