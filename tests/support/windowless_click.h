#pragma once

#include <string>
#include <vector>

class ScriptedSession;

// The answers of an upgrade click from the final marker: the lock granted and
// the marker at the last step, so the click runs that step, the rebuild and
// the installer.
void answer_upgrade(ScriptedSession& session);

// What that click sends and shows without a window, on one thread: the
// record a windowed run, whose calls cross threads, must equal.
std::vector<std::string> transcript_without_a_window();
