// A step after every shipped one, built only into the test build that appends
// it (option DBUP_TEST_STEP, preset appended-step). With it the shipped last
// step is no longer the last, so a test that writes out the shipped last key,
// the rebuild's place or the last step's size, where it means "the last
// step", fails in that build. Its statements are of the kinds a release adds:
// a table with its primary key, a column with a default, a menu row.
#include "upgrade/steps/upgrade_step.h"

UpgradeStep step_20991231() {
    using enum ExpectedKind;
    // clang-format off
    return {"20991231", {
        {"create table t_test_appended_step ( id int not null primary key )",
         Commit::after, {{table, "t_test_appended_step"}, {primary_key, "t_test_appended_step"}}},
        {"alter table t_test_appended_step add state varchar(1) default('0') not null",
         Commit::after, {{column, "t_test_appended_step", "state"}, {column_default, "t_test_appended_step", "state"}}},
        {"insert into t_sys_menu ( menu_id , menu_name , menu_code , menu_type , open_type , branch_flag , normal_flag , flag1 , flag2 , flag3 ) values ( '9999' , '测试步骤' , 'w_test_appended_step' , 'OTHR' , 'R' , '110000' , '0' , '0' , '0' , '0' ) ",
         Commit::after, {{menu_row, "t_sys_menu", "9999"}}},
    }};
    // clang-format on
}
