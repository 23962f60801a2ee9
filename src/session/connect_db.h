#pragma once

#include <filesystem>
#include <optional>
#include <string>

class OperatorServices;
class Session;
class Settings;

// Fills `sqlca` from the fixed login and the settings, logs in, records in
// `is_kelvoran` and `ib_kelvoran` whether the server holds a database named
// kelvoran, and leaves the session in the configured database. False (after
// one beep and the detailed message) when the login or the switch into that
// database fails, or when the settings cannot name them as meant
// (connection_settings_problem(), or a DATABASE setting that GBK cannot
// hold): then nothing is sent.
bool connect_db(Session& sqlca, OperatorServices& ops, const Settings& settings, std::string& is_kelvoran,
                bool& ib_kelvoran);

// The DATABASE setting as the store holds it (see Settings::read_path), when
// GBK cannot hold it exactly: the login and `use` would name another
// database than the one meant. None when GBK holds it or it is not set.
std::optional<std::filesystem::path> database_outside_gbk(const Settings& settings);
