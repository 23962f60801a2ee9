#pragma once

#include "runtime/codepage.h"

#include <QString>

#include <string>

// An ANSI (GBK) text of the engine as the screen shows it.
inline QString to_qstring(const std::string& ansi) { return QString::fromStdString(from_ansi(ansi)); }
