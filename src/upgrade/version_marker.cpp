#include "upgrade/version_marker.h"

#include "runtime/codepage.h"
#include "runtime/session.h"

#include <string>

const std::string& marker_create_statement() {
    static const std::string statement = to_ansi(
        "insert t_sys_system values ( 'UPGRADE_DATE' , 'UPGRADE_DATE' , '00000000' , '是' , '' , null , null , null ) ");
    return statement;
}

std::string read_version_marker(Session& sqlca) {
    std::string ls_upgrade_date;
    sqlca.select_read_only(kMarkerQuery, ls_upgrade_date);
    return ls_upgrade_date;
}

void create_version_marker(Session& sqlca) {
    sqlca.execute(marker_create_statement());
    sqlca.commit();
}

void reset_version_marker(Session& sqlca) {
    sqlca.execute(kMarkerReset);
    sqlca.commit();
}
