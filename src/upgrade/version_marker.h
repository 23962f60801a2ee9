#pragma once

#include <optional>
#include <string>

class OperatorServices;
class Session;

// The version marker: the t_sys_system row UPGRADE_DATE, whose value names the
// upgrade step a database has to start from. Known values are only ever
// compared for equality, never by order.
inline constexpr const char* kMarkerNothingApplied = "00000000";

// A missing row reads "00000000"; several rows read as the greatest value.
inline constexpr const char* kMarkerQuery =
    "select isnull ( max ( sys_var_value ) , '00000000' ) from t_sys_system where sys_var_id ='UPGRADE_DATE' ";
inline constexpr const char* kMarkerReset =
    "update t_sys_system set sys_var_value ='00000000' where sys_var_id ='UPGRADE_DATE' ";

// The insert of the marker row; it fills the eight columns of t_sys_system by
// position, whatever they are called. ANSI (GBK).
const std::string& marker_create_statement();

// The marker as the query returns it; none when the query fails. Nothing is
// shown: for a look at the marker that the upgrade does not act on.
std::optional<std::string> query_version_marker(Session& sqlca);

// The marker as the query returns it. None when the query fails (the server
// refuses it, or the connection drops there), after telling the operator with
// the server's text: a marker that cannot be read is not an unrecognised one,
// and resetting it would replay every step on the next run.
std::optional<std::string> read_version_marker(Session& sqlca, OperatorServices& ops);

// Inserts the marker row with "00000000" and commits. The insert's outcome is
// not examined: a row that is already there makes it fail harmlessly. False
// when the connection was lost (see runtime/lost_connection.h).
bool create_version_marker(Session& sqlca, OperatorServices& ops);

// Sets the marker back to "00000000" and commits, so that the next run
// replays every step. False when the connection was lost.
bool reset_version_marker(Session& sqlca, OperatorServices& ops);
