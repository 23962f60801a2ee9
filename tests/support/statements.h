#pragma once

#include <string>

// The statements of the connection and the upgrade that tests look for,
// written out here apart from the engine's own, so that a change to one of
// them shows. UTF-8, as the transcripts and the peer's record hold them.
namespace statements {

inline const std::string kKelvoranQuery = "SELECT Name FROM sysdatabases WHERE Lower ( Name ) ='kelvoran'";

inline const std::string kMarkerQuery =
    "select isnull ( max ( sys_var_value ) , '00000000' ) from t_sys_system where sys_var_id ='UPGRADE_DATE' ";
inline const std::string kMarkerInsert =
    "insert t_sys_system values ( 'UPGRADE_DATE' , 'UPGRADE_DATE' , '00000000' , '是' , '' , null , null , null ) ";
inline const std::string kMarkerReset =
    "update t_sys_system set sys_var_value ='00000000' where sys_var_id ='UPGRADE_DATE' ";

// Every marker update: the new value stands between the two.
inline const std::string kMarkerUpdatePrefix = "update t_sys_system set sys_var_value ='";
inline const std::string kMarkerUpdateSuffix = "' where sys_var_id ='UPGRADE_DATE' ";

}  // namespace statements
