#pragma once

#include <string>
#include <vector>

enum class EntryKind {
    statement,           // a statement text to execute
    script_dir_rebuild,  // the rebuild from the installed script directory (wf_exec_sql), in the last step
};

// One entry of an upgrade step.
struct CatalogueEntry {
    std::string step;  // the marker value that makes the upgrade start with this step
    EntryKind kind;
    std::string text;  // the statement as sent, ANSI (GBK); empty for the rebuild call
    bool commit_after;
};

// Every entry of the three upgrade steps 00000000, 20151227 and 20170521, in
// the order in which they run. A step is entered at its first entry and runs
// on to the end of the catalogue.
const std::vector<CatalogueEntry>& step_catalogue();
