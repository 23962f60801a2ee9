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

// The lock that keeps a second upgrade of the database out, and its release.
inline const std::string kLockQuery =
    "declare @r int exec @r = sp_getapplock @Resource = N'db_upgrade_pos', @LockMode = 'Exclusive', "
    "@LockOwner = 'Session', @LockTimeout = 0 select @r";
inline const std::string kLockRelease = "exec sp_releaseapplock @Resource = N'db_upgrade_pos', @LockOwner = 'Session'";
// The same lock in shared mode, which a verification takes and never releases.
inline const std::string kVerifyLockQuery =
    "declare @r int exec @r = sp_getapplock @Resource = N'db_upgrade_pos', @LockMode = 'Shared', "
    "@LockOwner = 'Session', @LockTimeout = 0 select @r";

inline const std::string kProductVersionQuery = "select convert(nvarchar(128), SERVERPROPERTY('ProductVersion'))";

}  // namespace statements
