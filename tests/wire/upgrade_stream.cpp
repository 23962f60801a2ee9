#include "upgrade_stream.h"

#include "runtime/codepage.h"
#include "upgrade/step_catalogue.h"

const std::string kMarkerQuery =
    "batch: select isnull ( max ( sys_var_value ) , '00000000' ) from t_sys_system where sys_var_id ='UPGRADE_DATE' ";
const std::string kMarkerInsert =
    "batch: insert t_sys_system values ( 'UPGRADE_DATE' , 'UPGRADE_DATE' , '00000000' , '是' , '' , null , null , null ) ";
const std::string kMarkerReset = "batch: update t_sys_system set sys_var_value ='00000000' where sys_var_id ='UPGRADE_DATE' ";

const Lines kCommitInAutoCommit{};
const Lines kClosing{"tm: begin", "tm: commit and begin"};

const char* const kScriptA = "create procedure p_会员 as\r\nselect '会员积分查询'\r\nGO\r\n";
const char* const kScriptB = "create procedure p_tab as\r\n\tselect 1\r\ngo\r\n";
const Lines kScriptBatches{"batch: \ncreate procedure p_会员 as\nselect '会员积分查询'",
                           "batch: \ncreate procedure p_tab as\n\tselect 1"};

Lines catalogue_from(const std::string& step) {
    Lines lines;
    bool entered = false;
    for (const CatalogueEntry& entry : step_catalogue()) {
        entered = entered || entry.step == step;
        if (!entered) continue;
        if (entry.kind == EntryKind::script_dir_rebuild) {
            lines.insert(lines.end(), kScriptBatches.begin(), kScriptBatches.end());
            continue;
        }
        lines.push_back("batch: " + from_ansi(entry.text));
        if (entry.commit_after) lines.insert(lines.end(), kCommitInAutoCommit.begin(), kCommitInAutoCommit.end());
    }
    return lines;
}

Lines join(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}
