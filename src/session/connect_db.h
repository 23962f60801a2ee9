#pragma once

#include <string>

class OperatorServices;
class Session;
class Settings;

// Fills `sqlca` from the fixed login and the settings, logs in, records in
// `is_kelvoran` and `ib_kelvoran` whether the server holds a database named
// kelvoran, and leaves the session in the configured database. False (after
// one beep and the detailed message) when the login or the switch into that
// database fails.
bool connect_db(Session& sqlca, OperatorServices& ops, const Settings& settings, std::string& is_kelvoran,
                bool& ib_kelvoran);
