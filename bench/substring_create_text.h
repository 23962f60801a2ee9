#pragma once

#include "procpack/create_text.h"

#include <string>

// The create-text preparation as it was before it knew words, comments and
// strings: plain substring searches of lower-cased copies, the clause before
// the rightmost "for", else the rightmost "as". Kept only as the baseline
// that the benchmark measures the scanner against.
CreateTextOutcome substring_prepare_create_text(std::string& as_create, std::string& as_drop);
