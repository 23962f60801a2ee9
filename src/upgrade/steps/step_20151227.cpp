// Step 20151227: the mother-and-baby menu renumbered, and columns for baby
// records, application items and supplier items. Its first seven statements
// are committed together, after the seventh.
#include "upgrade/steps/upgrade_step.h"

// The six renames are written Commit::later and the seventh statement Commit::after, so all seven
// commit together. Each rename is checked only by its old id being gone from t_sys_menu; no row
// asserts the new id. The flag update comes after the renames because its like '67%' must already
// see the new ids. It lists no expected object and gives a reason instead, which is why it has no
// check. A column added with a default expects both the column and a default; baby_birthday_date1
// has no default, so only its column is checked.
UpgradeStep step_20151227() {
    using enum ExpectedKind;
    // clang-format off
    return {"20151227", {
        {"update t_sys_menu set menu_id ='6701' where menu_id ='F101' ",
         Commit::later, {{menu_row_gone, "t_sys_menu", "F101"}}},
        {"update t_sys_menu set menu_id ='6702' where menu_id ='F102' ",
         Commit::later, {{menu_row_gone, "t_sys_menu", "F102"}}},
        {"update t_sys_menu set menu_id ='6703' where menu_id ='F103' ",
         Commit::later, {{menu_row_gone, "t_sys_menu", "F103"}}},
        {"update t_sys_menu set menu_id ='6704' where menu_id ='F104' ",
         Commit::later, {{menu_row_gone, "t_sys_menu", "F104"}}},
        {"update t_sys_menu set menu_id ='6705' where menu_id ='F105' ",
         Commit::later, {{menu_row_gone, "t_sys_menu", "F105"}}},
        {"update t_sys_menu set menu_id ='6706' where menu_id ='F106' ",
         Commit::later, {{menu_row_gone, "t_sys_menu", "F106"}}},
        {"update t_sys_menu set normal_flag ='0' where menu_id like '67%' ",
         Commit::after, {}, "Sets flags on whatever menu rows the database holds; the retail software edits these flags itself, so their values later prove nothing about the upgrade."},
        {"alter table t_rm_vip_motherhood_identity add baby_name1 varchar(20) default('') null",
         Commit::after, {{column, "t_rm_vip_motherhood_identity", "baby_name1"}, {column_default, "t_rm_vip_motherhood_identity", "baby_name1"}}},
        {"alter table t_rm_vip_motherhood_identity add baby_rem1 varchar(20) default('') null",
         Commit::after, {{column, "t_rm_vip_motherhood_identity", "baby_rem1"}, {column_default, "t_rm_vip_motherhood_identity", "baby_rem1"}}},
        {"alter table t_rm_vip_motherhood_identity add baby_sex1 varchar(2) default('') null",
         Commit::after, {{column, "t_rm_vip_motherhood_identity", "baby_sex1"}, {column_default, "t_rm_vip_motherhood_identity", "baby_sex1"}}},
        {"alter table t_rm_vip_motherhood_identity add baby_birthday_date1 datetime  null",
         Commit::after, {{column, "t_rm_vip_motherhood_identity", "baby_birthday_date1"}}},
        {"alter table t_bd_appitem_info add measure_flag char(1) default('0') null",
         Commit::after, {{column, "t_bd_appitem_info", "measure_flag"}, {column_default, "t_bd_appitem_info", "measure_flag"}}},
        {"alter table t_bd_supcust_item add num numeric(16,4) default(0) null",
         Commit::after, {{column, "t_bd_supcust_item", "num"}, {column_default, "t_bd_supcust_item", "num"}}},
    }};
    // clang-format on
}
