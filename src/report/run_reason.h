#pragma once

#include "report/run_report.h"

#include <string>

// The text that decided the report's exit status, from what the run
// recorded (UTF-8; empty for status 0): the usage or settings problem, the
// connection that failed with the server and database it tried, the entry
// or script batch that failed with the server's text, the lost connection
// with the driver's text, the missing object of verify, the signal.
std::string run_reason(const RunReport& report);
