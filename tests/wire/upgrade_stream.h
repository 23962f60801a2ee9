#pragma once

#include "upgrade/step_catalogue.h"

#include <initializer_list>
#include <string>
#include <vector>

// What the server receives of an upgrade through FreeTDS, as the peer
// records it: the lines that the wire tests of the upgrade expect, shared by
// the Linux client and dbupgrade.exe under Wine.

using Lines = std::vector<std::string>;

extern const std::string kMarkerQuery;
extern const std::string kMarkerInsert;
extern const std::string kMarkerReset;
extern const std::string kLock;
extern const std::string kRelease;

// FreeTDS turns a commit in auto-commit mode into nothing on the wire: there
// is no transaction to end. Checked here so that a change shows.
extern const Lines kCommitInAutoCommit;

// The end of every click: auto-commit off opens a transaction, the closing
// commit ends it and opens the next; then the lock taken first goes.
extern const Lines kClosing;

// Two installed scripts (UTF-8 here; GBK on disk), CR LF line ends, batches
// ended by GO lines, and the batches that their rebuild sends.
extern const char* const kScriptA;
extern const char* const kScriptB;
extern const Lines kScriptBatches;

// Every statement of `catalogue` from `step` on, the script-directory rebuild
// as kScriptBatches.
Lines catalogue_from(const std::string& step, const StepCatalogue& catalogue = shipped_catalogue());

Lines join(std::initializer_list<Lines> parts);
